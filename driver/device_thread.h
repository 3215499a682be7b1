#pragma once
#include "driver/state/sequencer_state.h"

// The library's device thread, at ordinary priority: it serves the MIDI setup's requests
// and watches the chosen devices come and go, so that the engine never waits for a device
// being listed, opened or closed.
// changesSeen: midi::deviceChanges() before the devices were listed and opened, so that a
// change announced meanwhile is looked at.
void startDeviceThread(SequencerState& state, uint64_t changesSeen);
// Returns once the thread has ended; nothing of it runs afterwards.
void stopDeviceThread();

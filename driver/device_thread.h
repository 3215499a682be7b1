#pragma once
#include "state/sequencer_state.h"

// The library's device thread, at ordinary priority: it serves the MIDI setup's requests
// and watches the chosen devices come and go, so that the engine never waits for a device
// being listed, opened or closed. The device code hands in its work, which the thread serves
// every turn and watches when a sound system announces a change (and now and then), and closes
// what it served as it ends.
// changesSeen: midi::deviceChanges() before the devices were listed and opened, so that a
// change announced meanwhile is looked at.
struct DeviceThreadWork {
    void (*serve)(SequencerState& state);
    void (*watch)(SequencerState& state);
    void (*close)(SequencerState& state);
};
void startDeviceThread(SequencerState& state, DeviceThreadWork work, uint64_t changesSeen);
// Returns once the thread has ended; nothing of it runs afterwards.
void stopDeviceThread();

#pragma once
#include "platform/midi/backend.h"

// ALSA sequencer: one client "Tavelo" with the readable ports "Port A" and "Port B" and the
// writable port "Input". The devices are the other clients' ports ("Client:Port"). Opening
// an output connects the first free one of Port A, Port B to the device, and messages go
// out through a sequencer queue at their stamp in real time; opening the input connects the
// device to Input. Without a sequencer (no /dev/snd/seq) the lists are empty and nothing is
// printed.

namespace midi::alsa {

MidiBackend& backend();

}  // namespace midi::alsa

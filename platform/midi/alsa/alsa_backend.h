#pragma once
#include "platform/midi/backend.h"

// ALSA sequencer: one client "Tavelo" with the readable ports "Port A" and "Port B" and the
// writable port "Input". The devices are the other clients' ports ("Client:Port"). Opening
// an output for port A connects Port A to the device, for port B Port B, whatever the other
// has; while the device is away the port plays on to its other subscribers and connects to
// the device again when asked. Messages go out through a sequencer queue at their stamp in real time, from a client that never blocks;
// opening the input connects the device to Input, whose events the sequencer stamps with the
// queue's time at arrival. Without a sequencer (no /dev/snd/seq) the lists are empty and
// nothing is printed.

namespace midi::alsa {

MidiBackend& backend();
// Messages dropped because the sequencer's output pool was full (the client never waits).
uint64_t droppedMessages();

}  // namespace midi::alsa

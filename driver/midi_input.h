#pragma once
#include <cstdint>

#include "state/sequencer_state.h"

// MIDI input: one queue for what arrives at the input device and one for the library's own
// bytes, each with a single producer, and the parser that the engine runs to empty them.

constexpr int kByteQueueSize = 512;
constexpr int kSysexRingSize = 2048;
// Arrival times are microseconds on the msClock time line, as the device front stamps them.
// The arrival of a byte the library queues itself (thru of its own output, mixer values
// while recording): such events are stamped with the play position when parsed.
constexpr uint64_t kQueuedByLibrary = UINT64_MAX;

// Appends one of the library's own bytes to the byte queue; dropped when the queue is full
// (511 bytes fit). Engine thread only.
void queueByte(SequencerState& state, uint8_t byte);
// What arrives at the input, one whole message at a time (the input's thread): a short
// message packed as status | data1 << 8 | data2 << 16, or a returned input buffer.
void queueInputMessage(uint32_t packed, uint64_t arrivalUs);
void queueReturnedBuffer(MidiHeader* header, uint64_t arrivalUs);
// Drains both queues, neither splitting a system-exclusive message of the other, then
// queues at the input the buffers the program has answered (engine thread only).
void parseInput(SequencerState& state);
// Forgets queued bytes and the parser's state (library start).
void resetInput();

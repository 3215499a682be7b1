#pragma once
#include <cstdint>

#include "driver/state/sequencer_state.h"

// MIDI input: the byte queue and system-exclusive ring that MIDIINFUNC fills, and the parser
// that the engine runs to empty them.

constexpr int kByteQueueSize = 512;
constexpr int kSysexRingSize = 2048;
// Arrival time of a byte the library queues itself (thru of its own output, mixer values
// while recording): such events are stamped with the play position when parsed.
constexpr uint32_t kQueuedByLibrary = 0xFFFFFFFF;

// Appends to the byte queue; the byte is dropped when the queue is full (511 bytes fit).
// Safe from the input thread and the engine at once.
void queueByte(SequencerState& state, uint8_t byte, uint32_t arrivalMs = kQueuedByLibrary);
// Hands a returned input buffer to the engine (input thread).
void queueReturnedBuffer(SequencerState& state, MidiHeader* header, uint32_t arrivalMs);
// Drains the byte queue and the returned input buffers (engine thread only).
void parseInput(SequencerState& state);
// Forgets queued bytes and the parser's state (library start).
void resetInput();

#pragma once
#include <cstdint>

#include "driver/state/sequencer_state.h"

// The input parser's parts (engine thread only).

// One byte from the byte queue; arrivalMs as queued.
void parseByte(SequencerState& state, uint8_t byte, uint32_t arrivalMs);
// The bytes of a returned input buffer, then the buffer goes back to the program.
void takeInputBuffer(SequencerState& state, MidiHeader& header, uint32_t arrivalMs);
// Sets the buffer's bit in returnedInputBuffers and posts kInputBufferMessage.
void inputBufferReturned(SequencerState& state, int index);
// Queues at the input every returned buffer whose bit the program has cleared.
void requeueAnsweredBuffers(SequencerState& state);
void resetInputBuffers();
void resetParser();

// A complete channel event from the input: filters, step input, recording and thru.
void dispatchEvent(SequencerState& state, EventRecord event, uint32_t arrivalMs);
// Sends the event through thru with the current track's settings.
void sendThru(SequencerState& state, uint8_t status, uint8_t data1, uint8_t data2, uint32_t arrivalMs);
void stepInputEvent(SequencerState& state, const EventRecord& event);

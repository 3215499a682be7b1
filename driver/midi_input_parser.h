#pragma once
#include <cstdint>

#include "state/sequencer_state.h"

// The input parser's parts (engine thread only).

// Each producer of input has a parser of its own, so that their messages never mix.
enum class InputSource { device, library };

// One byte of a source; arrivalUs as queued.
void parseByte(SequencerState& state, InputSource source, uint8_t byte, uint64_t arrivalUs);
// The library's own system-exclusive message has begun and not yet ended.
bool librarySysexOpen();
// A dump from the input buffers has begun and not yet ended.
bool deviceDumpOpen();
// Ends a dump from the input buffers that a status byte cut off: its records are closed
// with 0xF7 as a message of their own, and the input goes on.
void endOpenDump(SequencerState& state);
// The bytes of a returned input buffer, then the buffer goes back to the program.
void takeInputBuffer(SequencerState& state, MidiHeader& header, uint64_t arrivalUs);
// Sets the buffer's bit in returnedInputBuffers and posts kInputBufferMessage.
void inputBufferReturned(SequencerState& state, int index);
// Queues at the input every returned buffer whose bit the program has cleared.
void requeueAnsweredBuffers(SequencerState& state);
void resetInputBuffers();
void resetDeviceDump();
void resetParser();

// A complete channel event from the input: filters, step input, recording and thru.
void dispatchEvent(SequencerState& state, EventRecord event);
// Sends the event through thru with the current track's settings.
void sendThru(SequencerState& state, uint8_t status, uint8_t data1, uint8_t data2);
void stepInputEvent(SequencerState& state, const EventRecord& event);

#pragma once
#include <cstdint>

#include "state/sequencer_state.h"

// Recording into the free blocks of the event pool from recordWrite on.

// Writes one record at recordWrite; nullptr (and recording off, memoryAvailable 0) when
// the pool has no room left.
EventRecord* writeRecord(SequencerState& state, const EventRecord& record);

// The take being written keeps account of the notes it holds: those whose note-on it has and
// whose note-off it has not. A note-off of any other note (a key held when the take began,
// over a cycle's jump back, or pressed while it did not listen) stays out of it.

// Writes a channel event of the input into the take; false when nothing was written.
bool recordTakeEvent(SequencerState& state, const EventRecord& event);
// Every note the take holds gets its note-off at tick (never before the note itself), while
// the take listens.
void endTakeNotes(SequencerState& state, uint32_t tick);
// Housekeeping: closeTakeNotesRequest, and keys held on an input that closed or was lost
// since the last turn, which will never be let go, end now.
void serveTakeNotes(SequencerState& state, uint32_t nowMs);

// A system-exclusive message being written: the 0xF0 head record, then continuation records
// of six bytes each, up to the 0xF7.
struct SysexWriter {
    EventRecord* current = nullptr;  // record being filled; nullptr = not writing
    int nextByte = 0;
    bool head = false;

    void start(SequencerState& state, uint32_t tick);
    void store(SequencerState& state, uint8_t byte);
};

// Time stamp of an event whose first byte arrived at arrivalUs: the song position then,
// less recordOffset, never below 0.
uint32_t eventTick(const SequencerState& state, uint64_t arrivalUs);

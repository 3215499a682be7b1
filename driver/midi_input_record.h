#pragma once
#include <cstdint>

#include "state/sequencer_state.h"

// Recording into the free blocks of the event pool from recordWrite on.

// Writes one record at recordWrite; nullptr (and recording off, memoryAvailable 0) when
// the pool has no room left.
EventRecord* writeRecord(SequencerState& state, const EventRecord& record);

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

#pragma once
#include <cstdint>

#include "driver/sequencer_state.h"

// Track chains: walking, classifying, searching, editing in place, rebuilding and
// releasing. Positions are record addresses inside state.poolMemory.

// Walking
EventRecord* nextSlot(const SequencerState& state, EventRecord* p);
EventRecord* prevSlot(const SequencerState& state, EventRecord* p);
EventRecord* nextEvent(const SequencerState& state, EventRecord* p);
EventRecord* prevEvent(const SequencerState& state, EventRecord* p);
EventRecord* nextBlockStart(const SequencerState& state, EventRecord* p);

// Classifying
bool isNoteOn(const EventRecord* p);
bool isNoteOff(const EventRecord* p);
bool isContinuation(const EventRecord* p);
bool startsEvent(const EventRecord* p);
struct NoteOffSearch {
    EventRecord* position;
    bool found;
};
NoteOffSearch findNoteOff(const SequencerState& state, EventRecord* noteOn);

// Searching
EventRecord* findFirstAtOrAfter(const SequencerState& state, EventRecord* first, uint32_t t);
EventRecord* findFirstAfter(const SequencerState& state, EventRecord* first, uint32_t t);
EventRecord* findLastAtOrBefore(const SequencerState& state, EventRecord* first, uint32_t t);
EventRecord* findPlayPosition(const SequencerState& state, EventRecord* first, int32_t& t, uint32_t loopEnd);
EventRecord* findChainEnd(const SequencerState& state, EventRecord* p);

// Changing a chain in place; each returns whether the chain's block count changed
// (insertSlot: +1 block, deleteEvent: -1 block). insertSlot fails (returns false in ok)
// when a block is needed and the pool has none to spare.
struct SlotChange {
    bool ok;
    bool blockCountChanged;
};
SlotChange insertSlot(SequencerState& state, EventRecord* p);
bool deleteEvent(SequencerState& state, EventRecord* p);
EventRecord* moveEvent(SequencerState& state, EventRecord* first, EventRecord* p, int32_t delta, uint16_t& blockCount);
void sortChain(SequencerState& state, EventRecord* first);

// Rebuilding a chain in the pool's free blocks
EventRecord* beginChain(SequencerState& state);
EventRecord* appendRecord(SequencerState& state, EventRecord* w, const EventRecord& record);
bool endChain(SequencerState& state, EventRecord* w);
struct DetachedChain {
    EventRecord* first;
    uint16_t blockCount;
};
DetachedChain detachChain(SequencerState& state);
EventRecord* mergeChains(SequencerState& state, EventRecord* w, EventRecord* a, EventRecord* b);

// Releasing
void clearTrack(SequencerState& state, int pattern, int track);
EventBlock* takeBlock(SequencerState& state);
void freeChain(SequencerState& state, ConductorHeader& header);

// Quantize memory
void applyShift(SequencerState& state, EventRecord* noteOn, int8_t s);
void undoShift(SequencerState& state, EventRecord* noteOn);
void undoTrackShifts(SequencerState& state, EventRecord* first);

#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "state/sequencer_state.h"

// Track chains: walking, classifying, searching, editing in place, rebuilding and
// releasing. Positions are record addresses inside state.poolMemory. The caller halts the
// engine before changing a chain it may be reading.

// Shown whenever an operation would need more blocks than the pool can spare.
constexpr char kNotEnoughMemoryText[] =
    "Not enough memory for this operation!\nIncrease the requested memory\namount with MIDI/Memory Setup.";

// Walking
EventRecord* nextSlot(const SequencerState& state, EventRecord* p);
EventRecord* prevSlot(const SequencerState& state, EventRecord* p);
EventRecord* nextEvent(const SequencerState& state, EventRecord* p);
EventRecord* prevEvent(const SequencerState& state, EventRecord* p);
// p is slot 1 of a block. Returns slot 1 of the next block, the forward-link slot when
// there is none, or a shared record with status 0xFF when the next block starts inside a
// multi-record event.
EventRecord* nextBlockStart(const SequencerState& state, EventRecord* p);

// Classifying
bool isNoteOn(const EventRecord* p);
bool isNoteOff(const EventRecord* p);
bool isContinuation(const EventRecord* p);  // 0x00-0x7F or 0xF7
bool startsEvent(const EventRecord* p);     // 0x80-0xF3
// True for the end-of-track record, and for the null forward link a walk stops at when a
// damaged chain has no end record.
bool isChainEnd(const EventRecord* p);
// Number of records of the event at p: 1, or the first record with its continuation records.
int eventLength(const SequencerState& state, EventRecord* p);
struct NoteOffSearch {
    EventRecord* position;  // the partner, or the end of the chain
    bool found;
};
NoteOffSearch findNoteOff(const SequencerState& state, EventRecord* noteOn);
// What findNoteOff finds for every note-on of a chain, found in one pass (a note-off closes
// the latest open note-on of its channel and note), for functions that ask for each note.
class NotePairs {
public:
    NotePairs(const SequencerState& state, EventRecord* first);
    NoteOffSearch find(EventRecord* noteOn) const;  // position null when there is none

private:
    std::unordered_map<const EventRecord*, EventRecord*> noteOff_;
};

// Searching; first is the chain's first record.
EventRecord* findFirstAtOrAfter(const SequencerState& state, EventRecord* first, uint32_t t);
EventRecord* findFirstAfter(const SequencerState& state, EventRecord* first, uint32_t t);
EventRecord* findLastAtOrBefore(const SequencerState& state, EventRecord* first, uint32_t t);
// Clamps t at 0 and folds it into the loop when the track loops; returns the record to play.
EventRecord* findPlayPosition(const SequencerState& state, EventRecord* first, int32_t& t, uint32_t loopEnd);
EventRecord* findChainEnd(const SequencerState& state, EventRecord* p);

// Changing a chain in place. The caller adds the blocks taken to (or subtracts the blocks
// released from) the chain's block count.
struct SlotChange {
    bool ok;                 // false: a block was needed and the pool had none to spare
    bool blockCountChanged;  // insertSlot: one block more; nothing changed when !ok
};
SlotChange insertSlot(SequencerState& state, EventRecord* p);
// Inserts the records at p (the first of them lands at p). Returns the blocks taken, or
// -1 (and changes nothing) when the pool cannot spare them.
int insertRecords(SequencerState& state, EventRecord* p, std::span<const EventRecord> records);
// Removes the one record at p; true when a block emptied and went back to the pool.
bool deleteEvent(SequencerState& state, EventRecord* p);
// Removes the event at p with all its continuation records; returns the blocks released.
int deleteGroup(SequencerState& state, EventRecord* p);
// Inserts records[i] right after the one-record event after[i] (in chain order, at most one
// each) in one pass; the blocks taken, or -1 (and nothing changed) when the pool cannot
// spare them.
int insertAfterEach(SequencerState& state, EventRecord* first, std::span<EventRecord* const> after,
                    std::span<const EventRecord> records);
// Removes in one pass every event (with its continuation records) that drop names, drop
// seeing each at its place before the pass; returns the blocks released.
int removeEvents(SequencerState& state, EventRecord* first, const std::function<bool(EventRecord*)>& drop);
// Gives the event at p (and its group) the tick p + delta, clamped to 0..0xFF000, keeping
// the chain sorted: moved later it lands before events already at the new tick, moved
// earlier after them. Never changes the block count. Returns the new position.
EventRecord* moveEvent(SequencerState& state, EventRecord* first, EventRecord* p, int32_t delta);
// Stable sort by tick; multi-record events stay whole. Needs no pool blocks. Ends with
// orderNoteOffs.
void sortChain(SequencerState& state, EventRecord* first);
// The order of notes at one tick: a note-off that ends an earlier note of its key moves in
// front of the note-ons of that key at its tick (else the note starting there would end at
// once). Every insert, move and merge of notes ends with it. Records shift by a slot; returns
// where the record at follow went.
EventRecord* orderNoteOffs(SequencerState& state, EventRecord* first, EventRecord* follow = nullptr);

// Rebuilding a chain in the pool's free blocks: beginChain, appendRecord/appendEvent for
// every record, endChain, then detachChain and storeChain. Check hasFreeBlocks first.
bool hasFreeBlocks(const SequencerState& state, uint32_t needed);  // freeBlocks > needed
EventRecord* beginChain(SequencerState& state);
// Writes at w and returns the next write position. Never writes into a link slot: once the
// pool's last block is full, records are dropped and endChain fails.
EventRecord* appendRecord(SequencerState& state, EventRecord* w, const EventRecord& record);
EventRecord* appendEvent(SequencerState& state, EventRecord* w, EventRecord* event);
// Writes the end record; false (out of memory) when no free block would be left behind it.
bool endChain(SequencerState& state, EventRecord* w);
struct DetachedChain {
    EventRecord* first;
    uint16_t blockCount;
};
// The most blocks a chain can count (a track's and a chain's block count are 16 bits).
constexpr uint32_t kMaxChainBlocks = UINT16_MAX;
// Only after endChain succeeded: cuts the written blocks off the pool and counts them.
DetachedChain detachChain(SequencerState& state);
// Replaces the chain of a track with a detached chain, keeping the track's name.
void storeChain(SequencerState& state, int pattern, int track, DetachedChain chain);
// Writes a and b merged by tick (equal ticks: a first) from the pool head and ends the
// chain; false when memory ran out (nothing detached, nothing changed).
bool mergeChains(SequencerState& state, EventRecord* a, EventRecord* b);

// Releasing
void clearTrack(SequencerState& state, int pattern, int track);
EventBlock* takeBlock(SequencerState& state);  // nullptr when the pool has none to spare
// Appends first and the blocks linked after it to the pool's tail; returns their number.
uint32_t returnBlocks(SequencerState& state, EventBlock* first);
void freeChain(SequencerState& state, ConductorHeader& header);

// Quantize memory
void applyShift(SequencerState& state, EventRecord* noteOn, int8_t s);
void undoShift(SequencerState& state, EventRecord* noteOn);
void undoTrackShifts(SequencerState& state, EventRecord* first);

// System-exclusive and text events as records. body is the message after 0xF0 up to the
// closing 0xF7; it ends at the first byte of 0x80 or above, which is stored as 0xF7 (one is
// added when missing). A text ends at its first 0 or byte of 0x80 or above and holds at most
// kMaxTextLength characters.
constexpr size_t kMaxTextLength = 200;
std::vector<EventRecord> sysexRecords(uint32_t tick, std::span<const uint8_t> body);
std::vector<EventRecord> textRecords(uint32_t tick, std::string_view text);
std::vector<uint8_t> readSysex(const SequencerState& state, EventRecord* p);  // body, 0xF7 included
std::string readText(const SequencerState& state, EventRecord* p);
// Calls take(byte) for each stored byte of the multi-record event at p, in order, until it
// returns false or the event's records end.
template <class Take>
void readBytes(const SequencerState& state, EventRecord* p, Take take) {
    if (!take(p->bytes[0]) || !take(p->bytes[1])) return;
    for (EventRecord* r = nextSlot(state, p); isContinuation(r); r = nextSlot(state, r))
        for (uint8_t byte : r->bytes)
            if (!take(byte)) return;
}

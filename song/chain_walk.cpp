/*
 * Walks chains of records kept in linked blocks, one record or one event at a time in either
 * direction. Reaching slot 0 or the forward link slot follows that block link, and when the link
 * is empty the walk returns the link slot itself. Status-byte tests tell event starts,
 * continuations, note-ons, note-offs and chain ends apart. Note-offs are paired with note-ons
 * either by a forward scan from one note-on or, for a whole chain, by NotePairs.
 */
#include <array>
#include <vector>

#include "song/block_link.h"
#include "song/chain.h"

namespace {

// Returned by nextBlockStart when a block begins inside a multi-record event.
EventRecord blockSkipSentinel{{0, 0, 0, 0, 0, kStatusEndOfTrack}};

bool isLinkSlot(const SequencerState& state, const EventRecord* p, int slot) { return slotIndexOf(state, p) == slot; }

}  // namespace

EventRecord* nextSlot(const SequencerState& state, EventRecord* p) {
    EventRecord* q = p + 1;
    if (isLinkSlot(state, q, kForwardLinkSlot))
        if (EventBlock* next = linkTarget(state, *q)) return &next->slot[kFirstRecordSlot];
    return q;
}

EventRecord* prevSlot(const SequencerState& state, EventRecord* p) {
    EventRecord* q = p - 1;
    if (isLinkSlot(state, q, 0))
        if (EventBlock* previous = linkTarget(state, *q)) return &previous->slot[kLastRecordSlot];
    return q;
}

// Continuation records are passed over, so the result is an event start, an end-of-track record,
// or the forward link slot of the last block.
EventRecord* nextEvent(const SequencerState& state, EventRecord* p) {
    EventRecord* q = p + 1;
    for (;;) {
        if (isLinkSlot(state, q, kForwardLinkSlot)) {
            EventBlock* next = linkTarget(state, *q);
            if (!next) return q;
            q = &next->slot[kFirstRecordSlot];
        }
        if (startsEvent(q) || q->status() == kStatusEndOfTrack) return q;
        ++q;
    }
}

// Unlike nextEvent, this stops only at event starts; at the head of the chain it returns slot 0 of
// the first block.
EventRecord* prevEvent(const SequencerState& state, EventRecord* p) {
    EventRecord* q = p - 1;
    for (;;) {
        if (isLinkSlot(state, q, 0)) {
            EventBlock* previous = linkTarget(state, *q);
            if (!previous) return q;
            q = &previous->slot[kLastRecordSlot];
        }
        if (startsEvent(q)) return q;
        --q;
    }
}

EventRecord* nextBlockStart(const SequencerState& state, EventRecord* p) {
    EventBlock* block = blockOf(state, p);
    EventBlock* next = linkTarget(state, block->slot[kForwardLinkSlot]);
    if (!next) return &block->slot[kForwardLinkSlot];
    EventRecord* start = &next->slot[kFirstRecordSlot];
    // A block that opens in the middle of an event yields the shared end-of-track sentinel rather
    // than a record inside that event.
    return isContinuation(start) ? &blockSkipSentinel : start;
}

bool isNoteOn(const EventRecord* p) { return (p->status() & 0xF0) == 0x90 && p->data2() != 0; }

bool isNoteOff(const EventRecord* p) {
    return (p->status() & 0xF0) == 0x80 || ((p->status() & 0xF0) == 0x90 && p->data2() == 0);
}

bool isContinuation(const EventRecord* p) { return p->status() < 0x80 || p->status() == kStatusEndOfExclusive; }

bool startsEvent(const EventRecord* p) { return p->status() >= 0x80 && p->status() <= kStatusText; }

bool isChainEnd(const EventRecord* p) {
    return p->status() == kStatusEndOfTrack || p->status() == kStatusForwardLink;
}

int eventLength(const SequencerState& state, EventRecord* p) {
    int length = 1;
    for (EventRecord* q = nextSlot(state, p); !startsEvent(q) && !isChainEnd(q); q = nextSlot(state, q)) ++length;
    return length;
}

// Counts nesting: with note-ons on the same key at ticks 0 and 10 and note-offs at 20 and 30, the
// note-on at 0 is answered by the note-off at 30. With no match it returns the chain end and
// false.
NoteOffSearch findNoteOff(const SequencerState& state, EventRecord* noteOn) {
    const uint8_t status = noteOn->status();
    const uint8_t offStatus = uint8_t(0x80 | (status & 0x0F));
    const uint8_t note = noteOn->data1();
    int open = 1;
    EventRecord* q = noteOn;
    for (;;) {
        q = nextEvent(state, q);
        if (isChainEnd(q)) return {q, false};
        if (q->data1() != note) continue;
        if (q->status() == status && q->data2() != 0) {
            ++open;
        } else if (q->status() == offStatus || (q->status() == status && q->data2() == 0)) {
            if (--open == 0) return {q, true};
        }
    }
}

// Pairs each note-off with the latest still-open note-on of its channel and key. A note-off with
// nothing open is ignored, and a note-on that is never closed gets no entry.
NotePairs::NotePairs(const SequencerState& state, EventRecord* first) {
    std::array<std::vector<EventRecord*>, 16 * 128> open;
    for (EventRecord* p = first; !isChainEnd(p); p = nextEvent(state, p)) {
        if (!isNoteOn(p) && !isNoteOff(p)) continue;
        std::vector<EventRecord*>& notes = open[(p->status() & 0x0F) * 128 + p->data1()];
        if (isNoteOn(p)) {
            notes.push_back(p);
        } else if (!notes.empty()) {
            noteOff_[notes.back()] = p;
            notes.pop_back();
        }
    }
}

NoteOffSearch NotePairs::find(EventRecord* noteOn) const {
    const auto found = noteOff_.find(noteOn);
    // An unpaired note-on gives nullptr here, not the chain end that findNoteOff returns.
    if (found == noteOff_.end()) return {nullptr, false};
    return {found->second, true};
}

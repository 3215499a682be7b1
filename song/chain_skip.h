#pragma once
#include "song/block_link.h"
#include "song/chain.h"

// Block skipping shared by the chain searches: one comparison per block.

// The first record of a block that starts an event or ends the chain, or nullptr when the
// whole block continues a multi-record event.
inline EventRecord* firstStartIn(EventBlock* block) {
    for (int i = kFirstRecordSlot; i <= kLastRecordSlot; ++i) {
        EventRecord* r = &block->slot[i];
        if (startsEvent(r) || r->status() == kStatusEndOfTrack) return r;
    }
    return nullptr;
}

// From the event start p, skips whole blocks while the next block's first event still
// satisfies before(), never past the block limit when one is given. Returns the last event
// start reached.
template <class Before>
EventRecord* skipBlocks(const SequencerState& state, EventRecord* p, Before before, const EventBlock* limit = nullptr) {
    EventBlock* block = blockOf(state, p);
    while (block != limit) {
        EventBlock* next = linkTarget(state, block->slot[kForwardLinkSlot]);
        if (!next) break;
        if (EventRecord* start = firstStartIn(next)) {
            if (start->status() == kStatusEndOfTrack || !before(start->tick())) break;
            p = start;
        }
        block = next;
    }
    return p;
}

// The first event from p on whose tick fails before(), stopping at limit (or the end).
template <class Before>
EventRecord* findFirstNot(const SequencerState& state, EventRecord* p, Before before, EventRecord* limit = nullptr) {
    p = skipBlocks(state, p, before, limit ? blockOf(state, limit) : nullptr);
    while (p != limit && !isChainEnd(p) && (!startsEvent(p) || before(p->tick()))) p = nextEvent(state, p);
    return p;
}

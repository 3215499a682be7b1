#include <functional>

#include "song/block_link.h"
#include "song/chain.h"
#include "song/chain_place.h"

namespace {

EventRecord* advance(const SequencerState& state, EventRecord* p, int count) {
    while (count-- > 0) p = nextSlot(state, p);
    return p;
}

// Moves every record from p to the end count slots later, linking blocks from the pool's
// tail behind the chain as needed. Returns the blocks taken, or -1 when the pool cannot
// spare them (nothing changed).
int shiftLater(SequencerState& state, EventRecord* p, int count) {
    EventRecord* end = findChainEnd(state, p);
    const int room = kLastRecordSlot - slotIndexOf(state, end);
    const int needed = count > room ? (count - room + kRecordsPerBlock - 1) / kRecordsPerBlock : 0;
    if (needed > 0 && !hasFreeBlocks(state, uint32_t(needed))) return -1;
    noteChainChange(state);
    EventBlock* last = blockOf(state, end);
    for (int i = 0; i < needed; ++i) {
        EventBlock* block = takeBlock(state);
        setLinkTarget(state, last->slot[kForwardLinkSlot], block);
        setLinkTarget(state, block->slot[0], last);
        last = block;
    }
    EventRecord* to = advance(state, end, count);
    for (EventRecord* from = end;; from = prevSlot(state, from), to = prevSlot(state, to)) {
        *to = *from;
        if (from == p) break;
    }
    return needed;
}

// The blocks after the one holding the chain's end record go back to the pool; their number.
int releaseBlocksAfter(SequencerState& state, EventRecord* end) {
    EventBlock* last = blockOf(state, end);
    EventBlock* emptied = linkTarget(state, last->slot[kForwardLinkSlot]);
    if (!emptied) return 0;
    setLinkTarget(state, last->slot[kForwardLinkSlot], nullptr);
    return int(returnBlocks(state, emptied));
}

// Removes count records at p: the rest moves earlier and blocks left empty go back to the
// pool. Returns the blocks released.
int shiftEarlier(SequencerState& state, EventRecord* p, int count) {
    noteChainChange(state);
    EventRecord* from = advance(state, p, count);
    EventRecord* to = p;
    for (;;) {
        if (isChainEnd(from)) {
            // A damaged chain may stop at a null link instead of an end record.
            *to = EventRecord{{0, 0, 0, 0, 0, kStatusEndOfTrack}};
            break;
        }
        *to = *from;
        from = nextSlot(state, from);
        to = nextSlot(state, to);
    }
    return releaseBlocksAfter(state, to);
}

}  // namespace

SlotChange insertSlot(SequencerState& state, EventRecord* p) {
    int taken = shiftLater(state, p, 1);
    return {taken >= 0, taken > 0};
}

int insertRecords(SequencerState& state, EventRecord* p, std::span<const EventRecord> records) {
    if (records.empty()) return 0;
    int taken = shiftLater(state, p, int(records.size()));
    if (taken < 0) return -1;
    for (const EventRecord& r : records) {
        *p = r;
        p = nextSlot(state, p);
    }
    return taken;
}

bool deleteEvent(SequencerState& state, EventRecord* p) {
    if (isChainEnd(p)) return false;
    return shiftEarlier(state, p, 1) > 0;
}

int deleteGroup(SequencerState& state, EventRecord* p) {
    if (isChainEnd(p)) return 0;
    return shiftEarlier(state, p, eventLength(state, p));
}

int insertAfterEach(SequencerState& state, EventRecord* first, std::span<EventRecord* const> after,
                    std::span<const EventRecord> records) {
    if (after.empty()) return 0;
    EventRecord* end = findChainEnd(state, first);
    EventRecord* r = prevSlot(state, end);
    const int taken = shiftLater(state, end, int(after.size()));
    if (taken < 0) return -1;
    // From the back, each record moves as far as the insertions before it demand; the write
    // position never falls behind the read position, so nothing unread is overwritten.
    EventRecord* w = prevSlot(state, advance(state, end, int(after.size())));
    for (size_t i = after.size(); i-- > 0;) {
        for (;; r = prevSlot(state, r), w = prevSlot(state, w)) {
            if (r == after[i]) break;
            *w = *r;
        }
        *w = records[i];
        w = prevSlot(state, w);
    }
    return taken;
}

int removeEvents(SequencerState& state, EventRecord* first, const std::function<bool(EventRecord*)>& drop) {
    noteChainChange(state);
    EventRecord* w = first;
    EventRecord* r = first;
    while (!isChainEnd(r)) {
        const int length = eventLength(state, r);
        const bool dropped = drop(r);
        for (int i = 0; i < length; ++i, r = nextSlot(state, r)) {
            if (dropped) continue;
            *w = *r;
            w = nextSlot(state, w);
        }
    }
    *w = EventRecord{{0, 0, 0, 0, 0, kStatusEndOfTrack}};
    return releaseBlocksAfter(state, w);
}

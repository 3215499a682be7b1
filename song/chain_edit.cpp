#include "song/block_link.h"
#include "song/chain.h"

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

// Removes count records at p: the rest moves earlier and blocks left empty go back to the
// pool. Returns the blocks released.
int shiftEarlier(SequencerState& state, EventRecord* p, int count) {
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
    EventBlock* last = blockOf(state, to);
    EventBlock* emptied = linkTarget(state, last->slot[kForwardLinkSlot]);
    if (!emptied) return 0;
    setLinkTarget(state, last->slot[kForwardLinkSlot], nullptr);
    return int(returnBlocks(state, emptied));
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

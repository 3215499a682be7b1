/*
 * Finds positions in a chain by tick. The first-at-or-after and first-after searches pass a
 * predicate to findFirstNot. The last-at-or-before search skips blocks with skipBlocks, then steps
 * event by event. findPlayPosition clamps the tick and folds it into the loop before searching.
 * findChainEnd jumps to the last linked block before walking to the end record.
 */
#include "song/block_link.h"
#include "song/chain.h"
#include "song/chain_skip.h"
#include "song/timebase.h"

EventRecord* findFirstAtOrAfter(const SequencerState& state, EventRecord* first, uint32_t t) {
    return findFirstNot(state, first, [t](uint32_t tick) { return tick < t; });
}

EventRecord* findFirstAfter(const SequencerState& state, EventRecord* first, uint32_t t) {
    return findFirstNot(state, first, [t](uint32_t tick) { return tick <= t; });
}

EventRecord* findLastAtOrBefore(const SequencerState& state, EventRecord* first, uint32_t t) {
    // An empty chain returns its end record.
    if (isChainEnd(first)) return first;
    EventRecord* p = skipBlocks(state, first, [t](uint32_t tick) { return tick <= t; });
    for (;;) {
        EventRecord* next = nextEvent(state, p);
        if (isChainEnd(next) || next->tick() > t) return p;
        p = next;
    }
}

EventRecord* findPlayPosition(const SequencerState& state, EventRecord* first, int32_t& t, uint32_t loopEnd) {
    // The adjusted tick is written back through t, so the caller sees the clamped and folded
    // value.
    if (t < 0) t = 0;
    // A loop end before bar 1 (only from a damaged file) has no length to fold into.
    constexpr int32_t loopStart = int32_t(kBarOne);
    if (loopEnd != kNoLoop && loopEnd >= kBarOne && t >= loopStart)
        t = loopStart + int32_t((uint32_t(t) - kBarOne) % (loopEnd - (kBarOne - 1)));
    return findFirstAtOrAfter(state, first, uint32_t(t));
}

EventRecord* findChainEnd(const SequencerState& state, EventRecord* p) {
    EventBlock* block = blockOf(state, p);
    while (EventBlock* next = linkTarget(state, block->slot[kForwardLinkSlot])) block = next;
    // Only the final block is walked event by event, starting from its first record slot.
    if (block != blockOf(state, p)) p = &block->slot[kFirstRecordSlot];
    while (!isChainEnd(p)) p = nextEvent(state, p);
    return p;
}

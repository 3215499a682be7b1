/*
 * Counts every chain change and uses that count to decide whether a remembered record address can
 * still be used. Otherwise a place is found again from the chain's start by its tick and its rank
 * among the events at that tick.
 */
#include "song/chain_place.h"

#include "song/chain.h"

void noteChainChange(SequencerState& state) { state.chainChanges.fetchAdd(1); }

uint32_t chainChangeCount(const SequencerState& state) { return state.chainChanges.load(); }

ChainPlace rememberPlace(const SequencerState& state, EventRecord* p) {
    ChainPlace place{p, 0, 0, chainChangeCount(state)};
    if (!p || isChainEnd(p)) {
        // A null or end place gets a tick past every event, so findPlace walks to the chain's end.
        place.tick = kLastTick + 1;
        return place;
    }
    place.tick = p->tick();
    // The rank counts earlier events at the same tick, stepping back until the tick differs or a
    // record does not start an event.
    for (EventRecord* q = prevEvent(state, p); startsEvent(q) && q->tick() == place.tick; q = prevEvent(state, q))
        ++place.rank;
    return place;
}

bool placeCurrent(const SequencerState& state, const ChainPlace& place) {
    return place.changeCount == chainChangeCount(state);
}

EventRecord* findPlace(const SequencerState& state, EventRecord* first, const ChainPlace& place) {
    if (!place.record || !first) return nullptr;
    if (placeCurrent(state, place)) return place.record;
    EventRecord* p = first;
    while (!isChainEnd(p) && p->tick() < place.tick) p = nextEvent(state, p);
    // If fewer events remain at the tick, the walk stops at the next later event or the end.
    for (uint32_t rank = 0; rank < place.rank && !isChainEnd(p) && p->tick() == place.tick; ++rank)
        p = nextEvent(state, p);
    return p;
}

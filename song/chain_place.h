#pragma once
#include <cstdint>

#include "state/sequencer_state.h"

// A place in a chain kept between two actions of the user (an editor's current event, a
// panel's last found event). Every change that moves records or hands a chain's blocks back
// counts in the song's chain change count, so a place taken before such a change is never
// read through its old record address: it is found again by its tick and its rank among the
// events at that tick.

struct ChainPlace {
    EventRecord* record = nullptr;
    uint32_t tick = 0;
    uint32_t rank = 0;  // events at the same tick before it
    uint32_t changeCount = 0;
};

// Called by every operation that moves records, replaces a chain or frees its blocks.
void noteChainChange(SequencerState& state);
uint32_t chainChangeCount(const SequencerState& state);

// The place of record p (nullptr or the chain's end included).
ChainPlace rememberPlace(const SequencerState& state, EventRecord* p);
// True while no chain changed since the place was taken.
bool placeCurrent(const SequencerState& state, const ChainPlace& place);
// The record of the place in the chain starting at first: the remembered one while it is
// current, else the event of the same tick and rank (the next later one, or the chain's end,
// when that is gone). nullptr for an empty place or an absent chain.
EventRecord* findPlace(const SequencerState& state, EventRecord* first, const ChainPlace& place);

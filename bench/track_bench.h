#pragma once
// What the benchmarks of whole-track work share: the largest pool and a dense track in it.
#include <utility>

#include "song/chain.h"
#include "tests/support/chain_fixture.h"

constexpr int kLargestPool = 50;

// The largest pool with `track` as the first track of pattern 1, in time order.
struct DenseSong : ChainFixture {
    Events track;
    explicit DenseSong(Events events) : ChainFixture(kLargestPool), track(std::move(events)) { rewrite(); }
    void rewrite() {
        writeTrack(0, 0, track);
        sortChain(state, slot(0, 0).firstEvent);
    }
};

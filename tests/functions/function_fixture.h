#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "song/chain.h"
#include "tests/support/event_list.h"
#include "tests/support/chain_fixture.h"
#include "tests/support/pool_checker.h"


// Records from the compact form, for writing tracks.
Events records(const Evs& events);

struct FunctionFixture : ChainFixture {
    FunctionFixture() : ChainFixture(2) {}
    // The events of a track (first records only), none for a track without data.
    Evs events(int pattern, int track);
    // The pool's accounting holds and the scratch tracks are empty.
    ::testing::AssertionResult consistent();
};

/*
 * Builds the event pool as segments of 320 EventBlocks joined into one chain, each block linking
 * back through slot 0 and forward through kForwardLinkSlot. createEventPool returns 0 when at
 * least one segment was obtained and 2 when none was, and it clamps the requested segment count.
 * setPoolAllocator installs failing allocators, and TearDown releases the pool and clears the
 * allocator so neither carries into the next test.
 */
#include "driver/event_pool.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "state/pool_poison.h"
#include "song/block_link.h"
#include "tests/support/pool_checker.h"

namespace {

struct PoolTest : ::testing::Test {
    SequencerState state{};
    void TearDown() override {
        releaseEventPool(state);
        setPoolAllocator(nullptr);
    }
};

TEST_F(PoolTest, TenSegmentsLinkedBothWays) {
    state.segmentsRequested = 10;
    ASSERT_EQ(createEventPool(state), 0);
    EXPECT_EQ(state.freeBlocks, 3200u);
    EXPECT_EQ(state.segmentsRequested, 10);
    int steps = 0;
    EventBlock* b = state.poolHead;
    while (EventBlock* next = linkTarget(state, b->slot[kForwardLinkSlot])) b = next, ++steps;
    EXPECT_EQ(b, state.poolTail);
    EXPECT_EQ(steps, 3199);
    steps = 0;
    while (EventBlock* previous = linkTarget(state, b->slot[0])) b = previous, ++steps;
    EXPECT_EQ(b, state.poolHead);
    EXPECT_EQ(steps, 3199);
    // The first usable slot is slot 1 of the head, just past its back link.
    EXPECT_EQ(state.poolFirstSlot, &state.poolHead->slot[1]);
    EXPECT_TRUE(poolConsistent(state));
}

TEST_F(PoolTest, FreshBlocksHoldOnlyLinkStatuses) {
    state.segmentsRequested = 2;
    ASSERT_EQ(createEventPool(state), 0);
    for (uint32_t i = 0; i < state.poolBlockCount; ++i) {
        EventBlock& b = state.poolMemory[i];
        unpoisonBlockRecords(&b);  // looked at on purpose: closed while free in a sanitizer build
        ASSERT_EQ(b.slot[0].bytes[5], 0xFE);
        ASSERT_EQ(b.slot[0].bytes[4], 0);
        ASSERT_EQ(b.slot[33].bytes[5], 0xFD);
        for (int s = 1; s <= 32; ++s)
            for (uint8_t byte : b.slot[s].bytes) ASSERT_EQ(byte, 0);
    }
    // The last block of segment 0 and the first of segment 1 join the two.
    EXPECT_EQ(linkTarget(state, state.poolMemory[319].slot[33]), &state.poolMemory[320]);
    EXPECT_EQ(linkTarget(state, state.poolMemory[320].slot[0]), &state.poolMemory[319]);
}

TEST_F(PoolTest, SegmentCountClamped) {
    const struct {
        int16_t requested;
        int16_t expected;
        int maxSegments;  // the program's 50, or a larger limit for a caller without a window
    } cases[] = {{0, 1, kMaxSegments},     {-3, 1, kMaxSegments},   {1, 1, kMaxSegments},
                 {50, 50, kMaxSegments},   {51, 50, kMaxSegments},  {1000, 50, kMaxSegments},
                 {120, 120, INT16_MAX},    {120, 80, 80},           {0, 1, INT16_MAX}};
    for (const auto& c : cases) {
        // Each case starts from a fresh state and is released at its end, because TearDown
        // releases only the last pool.
        state = SequencerState{};
        state.segmentsRequested = c.requested;
        ASSERT_EQ(createEventPool(state, c.maxSegments), 0);
        // Counts below 1 become 1 and counts above maxSegments become maxSegments, and
        // segmentsRequested is rewritten to the clamped count.
        EXPECT_EQ(state.segmentsRequested, c.expected) << c.requested;
        EXPECT_EQ(state.freeBlocks, uint32_t(c.expected) * 320) << c.requested;
        EXPECT_TRUE(poolConsistent(state)) << c.requested;
        releaseEventPool(state);
    }
}

TEST_F(PoolTest, NoMemoryForOneSegmentIsError2) {
    setPoolAllocator([](size_t) -> void* { return nullptr; });
    state.segmentsRequested = 10;
    EXPECT_EQ(createEventPool(state), 2);
    EXPECT_EQ(state.freeBlocks, 0u);
}

TEST_F(PoolTest, ShortMemoryShortensThePoolSilently) {
    // Requests larger than three segments fail, so the pool ends with the 960 blocks of three
    // segments and still returns 0.
    setPoolAllocator([](size_t bytes) -> void* { return bytes > 3 * kSegmentBytes ? nullptr : std::malloc(bytes); });
    state.segmentsRequested = 10;
    ASSERT_EQ(createEventPool(state), 0);
    EXPECT_EQ(state.freeBlocks, 960u);
    EXPECT_EQ(state.segmentsRequested, 10);  // the count attempted, not the count obtained
    EXPECT_TRUE(poolConsistent(state));
}

}  // namespace

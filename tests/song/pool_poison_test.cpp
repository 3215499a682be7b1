// In an AddressSanitizer build every block back in the pool has its records poisoned: a
// pointer kept into a freed chain is reported where it is used. The scratch tracks, the take
// pattern and the undo history's exchanges give their blocks back the same way.
#include <gtest/gtest.h>

#include <sanitizer/asan_interface.h>

#include <functional>
#include <string>
#include <vector>

#include "state/song_structure_types.h"
#include "song/block_link.h"
#include "song/chain.h"
#include "history/undo_history.h"
#include "tests/support/chain_fixture.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoisoning = true;
bool poisoned(const EventRecord* r) { return __asan_address_is_poisoned(r) != 0; }
#else
constexpr bool kPoisoning = false;
bool poisoned(const EventRecord*) { return false; }
#endif

// The first record of every block of the chain.
std::vector<EventRecord*> blockStarts(const SequencerState& state, EventRecord* first) {
    std::vector<EventRecord*> starts;
    for (EventBlock* b = blockOf(state, first); b; b = linkTarget(state, b->slot[kForwardLinkSlot]))
        starts.push_back(&b->slot[kFirstRecordSlot]);
    return starts;
}

struct PoolPoisonTest : ::testing::Test, ChainFixture {
    UndoHistory history;
    void SetUp() override {
        if (!kPoisoning) GTEST_SKIP() << "poisoning needs an AddressSanitizer build";
    }
};

// Each owner of a chain gives it back; every block's records are poisoned, its links not, and
// a chain written afterwards through the same blocks is open again.
TEST_F(PoolPoisonTest, EveryOwnerGivesItsBlocksBackPoisonedAndTheNextChainOpensThem) {
    const Events records = controllers(100);  // four blocks
    const struct {
        const char* owner;
        std::function<EventRecord*(PoolPoisonTest&)> fill;
        std::function<void(PoolPoisonTest&)> release;
    } cases[] = {
        {"pattern track", [&](PoolPoisonTest& t) { return t.writeTrack(3, 4, records); },
         [](PoolPoisonTest& t) { clearTrack(t.state, 3, 4); }},
        {"scratch track", [&](PoolPoisonTest& t) { return t.writeTrack(kTakePattern, 0, records); },
         [](PoolPoisonTest& t) { clearTrack(t.state, kTakePattern, 0); }},
        {"take", [&](PoolPoisonTest& t) { return t.writeTrack(kTakePattern, 9, records); },
         [](PoolPoisonTest& t) { clearTrack(t.state, kTakePattern, 9); }},
        {"a track the undo history brought back",
         [&](PoolPoisonTest& t) {
             t.writeTrack(1, 1, records);
             resetHistory(t.history, t.state);
             clearTrack(t.state, 1, 1);
             recordChanges(t.history, t.state, "Clear Track");
             EXPECT_EQ(undoStep(t.history, t.state), ExchangeResult::done);
             return t.state.patternTable[1].track[1].firstEvent;
         },
         [](PoolPoisonTest& t) { EXPECT_EQ(redoStep(t.history, t.state), ExchangeResult::done); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.owner);
        EventRecord* first = k.fill(*this);
        ASSERT_NE(first, nullptr);
        const std::vector<EventRecord*> starts = blockStarts(state, first);
        ASSERT_GE(starts.size(), 4u);
        for (EventRecord* r : starts) EXPECT_FALSE(poisoned(r)) << "a chain in use is open";
        k.release(*this);
        for (EventRecord* r : starts) {
            EventBlock* block = blockOf(state, r);
            EXPECT_TRUE(poisoned(r));
            // The sanitizer poisons in 8-byte granules: the one the last record shares with
            // the open forward link stays open, so the test looks one record before it.
            EXPECT_TRUE(poisoned(&block->slot[kLastRecordSlot - 1]));
            EXPECT_FALSE(poisoned(&block->slot[0])) << "the free list is walked through its links";
            EXPECT_FALSE(poisoned(&block->slot[kForwardLinkSlot]));
        }
        // Blocks are handed out again from the far end of the list: use all the pool holds.
        std::vector<EventRecord*> reused;
        while (state.freeBlocks > 2) {
            EventBlock* b = takeBlock(state);
            ASSERT_NE(b, nullptr);
            EXPECT_FALSE(poisoned(&b->slot[kFirstRecordSlot])) << "a block handed out is open";
            reused.push_back(&b->slot[kFirstRecordSlot]);
        }
        for (EventRecord* r : reused) {
            EventBlock* b = blockOf(state, r);
            setLinkTarget(state, b->slot[0], nullptr);
            setLinkTarget(state, b->slot[kForwardLinkSlot], nullptr);
            returnBlocks(state, b);
        }
    }
}

// A chain written through the pool's head opens each block as it enters it, however many
// freed blocks it passes.
TEST_F(PoolPoisonTest, ChainWrittenThroughFreedBlocksIsOpenEverywhere) {
    writeTrack(0, 0, controllers(300));
    writeTrack(0, 1, controllers(300));
    clearTrack(state, 0, 0);
    clearTrack(state, 0, 1);
    // Nearly the whole pool: the chain runs through the fresh blocks and then the freed ones.
    EventRecord* first = writeTrack(0, 3, controllers(int(state.freeBlocks - 3) * kRecordsPerBlock));
    ASSERT_NE(first, nullptr);
    int records = 0;
    for (EventRecord* r = first; !isChainEnd(r); r = nextSlot(state, r), ++records) ASSERT_FALSE(poisoned(r)) << records;
    EXPECT_GT(records, 300 * kRecordsPerBlock);
}

// The read of a freed record is reported where it happens.
TEST_F(PoolPoisonTest, ReadingAFreedEventIsReported) {
    EventRecord* kept = writeTrack(2, 2, controllers(10));
    clearTrack(state, 2, 2);
    EXPECT_DEATH({ volatile uint32_t tick = kept->tick(); static_cast<void>(tick); }, "use-after-poison");
}

}  // namespace

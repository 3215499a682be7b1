/*
 * Tests rebuilding and freeing track chains against the shared block pool. A chain is built with
 * beginChain, appendRecord and endChain, taken out with detachChain, and placed in a track with
 * storeChain, which frees the track's old blocks. mergeChains builds the same way from two
 * existing chains. clearTrack frees a track's chain to the pool tail and, when a player is playing
 * that pattern, posts a release request for the engine and waits for it. takeBlock, freeChain and
 * the start-up conductor chains are covered last. Every test ends by checking the pool with
 * poolConsistent.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "state/engine_request.h"
#include "song/block_link.h"
#include "song/chain.h"
#include "song/conductor_chains.h"
#include "tests/support/chain_fixture.h"
#include "tests/support/pool_checker.h"

namespace {

struct ChainRebuild : ::testing::Test, ChainFixture {
    // Copies kNameLength + 1 bytes, terminator included, so text must be at least that many bytes
    // long.
    void name(int pattern, int track, const char* text) { std::memcpy(slot(pattern, track).name, text, kNameLength + 1); }
    std::string nameOf(int pattern, int track) { return slot(pattern, track).name; }
};

TEST_F(ChainRebuild, NewChainReplacesTheOldOneAndKeepsTheName) {
    writeTrack(2, 5, controllers(100));
    name(2, 5, "Bass line ");
    slot(2, 5).mute = 1;
    const uint32_t freeBefore = state.freeBlocks;

    // Forty records plus the end record fill two blocks.
    EventRecord* w = beginChain(state);
    const Events events = controllers(40, 1000);
    for (const EventRecord& r : events) w = appendRecord(state, w, r);
    ASSERT_TRUE(endChain(state, w));
    DetachedChain chain = detachChain(state);
    EXPECT_EQ(chain.blockCount, 2);
    // After detaching, the pool restarts at slot 1 of its head block, and that block's back link
    // points nowhere.
    EXPECT_EQ(state.poolFirstSlot, &state.poolHead->slot[1]);
    EXPECT_EQ(linkTarget(state, state.poolHead->slot[0]), nullptr);
    // The old four blocks go back to the pool, the mute flag is reset and the name is kept.
    storeChain(state, 2, 5, chain);

    const TrackSlot& t = slot(2, 5);
    EXPECT_EQ(t.firstEvent, chain.first);
    EXPECT_EQ(t.playEvent, chain.first);
    EXPECT_EQ(t.blockCount, 2);
    EXPECT_EQ(t.hasData, 1);
    EXPECT_EQ(t.mute, 0);
    EXPECT_EQ(nameOf(2, 5), "Bass line ");
    EXPECT_EQ(state.freeBlocks, freeBefore + 4 - 2);  // 100 records took four blocks
    EXPECT_TRUE(sameRecords(chainRecords(state, t.firstEvent), events));
    EXPECT_TRUE(poolConsistent(state));
}

TEST_F(ChainRebuild, EndChainFailsWhenNoBlockWouldBeLeftAndNothingChanges) {
    const struct {
        uint32_t freeBlocks;
        int records;
        bool fits;
    } cases[] = {{1, 0, false}, {2, 0, true}, {2, 31, true}, {2, 32, false}, {3, 63, true}, {3, 64, false}, {3, 500, false}};
    for (const auto& c : cases) {
        // A fresh fixture per row, since occupyAllBut and a successful build change the pool.
        ChainFixture f;
        const Events kept = controllers(10);
        f.writeTrack(0, 0, kept);
        f.occupyAllBut(c.freeBlocks);
        ASSERT_EQ(f.state.freeBlocks, c.freeBlocks);
        SequencerState before = f.state;
        uint8_t tailLink[6];
        // The pool tail's forward link must come out byte-for-byte the same whether the build
        // succeeds or fails.
        std::memcpy(tailLink, f.state.poolTail->slot[kForwardLinkSlot].bytes, 6);

        EventRecord* w = beginChain(f.state);
        for (const EventRecord& r : controllers(c.records)) w = appendRecord(f.state, w, r);
        EXPECT_EQ(endChain(f.state, w), c.fits) << c.freeBlocks << " free, " << c.records << " records";
        EXPECT_EQ(std::memcmp(tailLink, f.state.poolTail->slot[kForwardLinkSlot].bytes, 6), 0);
        // A failed build must leave every pool pointer and the existing track as they were.
        if (!c.fits) {
            EXPECT_EQ(f.state.freeBlocks, before.freeBlocks);
            EXPECT_EQ(f.state.poolHead, before.poolHead);
            EXPECT_EQ(f.state.poolTail, before.poolTail);
            EXPECT_EQ(f.state.poolFirstSlot, before.poolFirstSlot);
            EXPECT_TRUE(sameRecords(chainRecords(f.state, f.slot(0, 0).firstEvent), kept));
        } else {
            // Storing the new chain in a track lets poolConsistent account for its blocks.
            storeChain(f.state, 0, 1, detachChain(f.state));
        }
        EXPECT_TRUE(poolConsistent(f.state)) << c.freeBlocks << " free, " << c.records << " records";
    }
}

TEST_F(ChainRebuild, MergeTakesTheSmallerTickAndTheFirstSourceOnTies) {
    const Events message = sysexRecords(20, std::vector<uint8_t>(10, 0x44));
    // Both sources hold a multi-record event at tick 20, so the merge must move each one as a
    // whole.
    const Events a = joined({{controller(0, 1, 1)}, message, {controller(20, 1, 2), controller(50, 1, 3)}});
    const Events b = joined({{controller(10, 2, 1), controller(20, 2, 2)}, textRecords(20, "merged text"),
                             {controller(60, 2, 3), controller(70, 2, 4)}});
    EventRecord* firstA = writeTrack(0, 0, a);
    EventRecord* firstB = writeTrack(0, 1, b);

    ASSERT_TRUE(mergeChains(state, firstA, firstB));
    storeChain(state, 0, 2, detachChain(state));
    // Trace: a's message and a's controller at 20 tie with b's controller at 20 and go first; then
    // b's 20s come before a's 50; then 50, 60, 70.
    const Events expected = joined({{a[0], b[0]}, message, {controller(20, 1, 2), b[1]}, textRecords(20, "merged text"),
                                    {controller(50, 1, 3), controller(60, 2, 3), controller(70, 2, 4)}});
    EXPECT_TRUE(sameRecords(chainRecords(state, slot(0, 2).firstEvent), expected));
    EXPECT_TRUE(poolConsistent(state));

    // With one block left the merge cannot finish and must not consume any blocks.
    occupyAllBut(1);
    const uint32_t freeBefore = state.freeBlocks;
    EXPECT_FALSE(mergeChains(state, firstA, firstB));
    EXPECT_EQ(state.freeBlocks, freeBefore);
    EXPECT_TRUE(poolConsistent(state));
}

TEST_F(ChainRebuild, ClearTrackReturnsTheChainAndSilencesItOnlyWherePlayed) {
    constexpr int kNobody = -1;
    const struct {
        int pattern;
        uint8_t songMode;
        uint8_t takesMode;
        int played;  // the pattern player 0 plays
        int player;
    } cases[] = {
        {0, 0, 0, 0, 0},
        {15, 1, 0, 15, 0},
        {3, 0, 0, 0, kNobody},
        {kParallelPattern, 1, 0, 2, 1},
        {kParallelPattern, 0, 0, kParallelPattern, 0},
        {kParallelPattern, 0, 0, 0, kNobody},
        {kTakePattern, 0, 1, 0, 2},
        {kTakePattern, 0, 0, 0, kNobody},
    };
    ArrangementEntry entries[kPlayerCount]{};
    entries[1].pattern = &patterns[kParallelPattern];
    entries[2].pattern = &patterns[kTakePattern];
    for (const auto& c : cases) {
        writeTrack(c.pattern, 7, controllers(70));
        name(c.pattern, 7, "Strings   ");
        slot(c.pattern, 7).mute = 1;
        // Player 0 plays pattern c.played; players 1 and 2 always hold the parallel and take
        // patterns.
        entries[0].pattern = &patterns[size_t(c.played)];
        for (int player = 0; player < kPlayerCount; ++player) state.playEntry[player] = &entries[player];
        state.songMode = c.songMode;
        state.takesMode = c.takesMode;
        // The request is cleared and the set given a value no player uses, so a missing post or a
        // wrong set shows up.
        state.releaseTrackRequest.store(0);
        state.releaseTrackSet = 9;
        const uint32_t freeBefore = state.freeBlocks;
        // The cleared blocks are appended to the pool tail, ending with the block that held the
        // end record.
        EventBlock* last = blockOf(state, findChainEnd(state, slot(c.pattern, 7).firstEvent));

        clearTrack(state, c.pattern, 7);
        const TrackSlot& t = slot(c.pattern, 7);
        EXPECT_EQ(t.hasData, 0);
        EXPECT_EQ(t.mute, 0);
        EXPECT_EQ(t.blockCount, 0);
        // The name is reset to ten spaces, unlike storeChain, which keeps it.
        EXPECT_EQ(nameOf(c.pattern, 7), "          ");
        // Seventy records plus the end record use three blocks.
        EXPECT_EQ(state.freeBlocks, freeBefore + 3);
        EXPECT_EQ(state.poolTail, last);
        const std::string which = std::to_string(c.pattern) + " while playing " + std::to_string(c.played);
        if (c.player == kNobody) {
            EXPECT_EQ(state.releaseTrackRequest.load(), 0) << which;
        } else {
            EXPECT_EQ(state.releaseTrackRequest.load(), 1) << which;
            EXPECT_EQ(state.releaseTrackSet, c.player) << which;
            EXPECT_EQ(state.releaseTrackIndex, 7);
        }
        EXPECT_TRUE(poolConsistent(state));
    }
    // An empty track has no chain to return.
    const uint32_t freeBefore = state.freeBlocks;
    clearTrack(state, 3, 3);
    EXPECT_EQ(state.freeBlocks, freeBefore);
    EXPECT_TRUE(poolConsistent(state));
}

// Player 0 plays pattern 1 and the engine is marked running, so clearing a track in pattern 1
// posts a request and waits on it.
struct RunningEngine : ChainRebuild {
    ArrangementEntry playing{};
    void SetUp() override {
        playing.pattern = &patterns[1];
        state.playEntry[0] = &playing;
        state.stopped.store(0);
        state.timerId.store(1);
    }
};

TEST_F(RunningEngine, ClearTrackWaitsForTheEngine) {
    writeTrack(1, 2, controllers(5));
    std::atomic<bool> silenced{false};
    // Stands in for the engine: it answers the request only after a delay, so clearTrack returning
    // before silenced is set would fail the check below.
    std::thread engine([&] {
        while (state.releaseTrackRequest.load() == 0) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        silenced = true;
        state.releaseTrackRequest.store(0);
    });
    clearTrack(state, 1, 2);
    EXPECT_TRUE(silenced);
    engine.join();
    EXPECT_TRUE(poolConsistent(state));
}

// A timer that stopped calling never answers: the program goes on and the request stays
// posted for when the engine runs again.
TEST_F(RunningEngine, ReleaseGivesUpOnAnEngineThatNeverAnswers) {
    writeTrack(1, 2, controllers(5));
    // No thread answers here, yet clearTrack still returns with the track emptied.
    clearTrack(state, 1, 2);
    EXPECT_EQ(slot(1, 2).hasData, 0);
    EXPECT_EQ(state.releaseTrackRequest.load(), 1);
    EXPECT_FALSE(awaitEngineRequest(state, state.releaseTrackRequest));
    EXPECT_TRUE(poolConsistent(state));

    // Once the request is cleared, as the engine would do, the wait succeeds.
    state.releaseTrackRequest.store(0);
    EXPECT_TRUE(awaitEngineRequest(state, state.releaseTrackRequest));
}

TEST_F(ChainRebuild, TakeBlockKeepsOneBlockInThePool) {
    // takeBlock hands out the pool tail and refuses the last free block.
    occupyAllBut(2);
    EventBlock* tail = state.poolTail;
    EventBlock* block = takeBlock(state);
    EXPECT_EQ(block, tail);
    EXPECT_EQ(state.freeBlocks, 1u);
    EXPECT_EQ(takeBlock(state), nullptr);
    EXPECT_EQ(state.freeBlocks, 1u);

    // The taken block is made into a one-record tempo chain so the pool checker sees it as owned
    // before freeChain returns it.
    block->slot[1] = makeRecord(kStatusTempo, 0, 90);
    block->slot[2] = makeRecord(kStatusEndOfTrack, 0);
    state.tempoTrack.firstEvent = state.tempoTrack.playEvent = &block->slot[1];
    state.tempoTrack.blockCount = 1;
    EXPECT_TRUE(poolConsistent(state));
    freeChain(state, state.tempoTrack);
    EXPECT_EQ(state.freeBlocks, 2u);
    EXPECT_EQ(state.tempoTrack.firstEvent, nullptr);
    EXPECT_EQ(state.tempoTrack.blockCount, 0);
    EXPECT_TRUE(poolConsistent(state));
}

TEST(ConductorChains, StartUpChainsTakeOneBlockEach) {
    ChainFixture f(10);
    SequencerState& state = f.state;
    ASSERT_TRUE(makeConductorChains(state));
    // 3197 free blocks of 32 records give 102304 records.
    EXPECT_EQ(state.freeBlocks, 3197u);
    EXPECT_EQ(state.freeBlocks * kRecordsPerBlock, 102304u);
    const struct {
        const ConductorHeader& header;
        uint8_t status, byte0, byte1;
        uint32_t tick;
    } cases[] = {{state.tempoTrack, kStatusTempo, 120, 0, 0},
                 {state.defaultSignature, kStatusSignature, 4, 4, 3072},
                 {state.signatureTrack, kStatusSignature, 4, 4, 3072}};
    for (const auto& c : cases) {
        EventRecord* first = c.header.firstEvent;
        EXPECT_EQ(c.header.playEvent, first);
        EXPECT_EQ(c.header.blockCount, 1);
        EXPECT_TRUE(sameRecords(chainRecords(state, first), {makeRecord(c.status, c.tick, c.byte0, c.byte1)}));
    }
    EXPECT_NE(state.defaultSignature.firstEvent, state.signatureTrack.firstEvent);
    // The active signature starts out sharing the default signature's chain rather than having its
    // own block.
    EXPECT_EQ(state.activeSignature.firstEvent, state.defaultSignature.firstEvent);
    EXPECT_EQ(state.activeSignature.blockCount, 1);
    EXPECT_TRUE(poolConsistent(state));
}

}  // namespace

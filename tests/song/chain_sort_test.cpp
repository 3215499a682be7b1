/*
 * Tests sortChain against a reference bubble sort on random chains. Events are grouped so that a
 * multi-record message or text moves as one unit, and the reference swaps neighbouring groups only
 * when the later tick is smaller, which keeps groups with equal ticks in their original order. The
 * sort must also keep the track's block count and the pool's free count unchanged, including when
 * only one block is free.
 */
#include <gtest/gtest.h>

#include <random>

#include "song/chain.h"
#include "tests/support/chain_fixture.h"
#include "tests/support/pool_checker.h"

namespace {

// The order that exchanging neighbours gives: pass after pass, a group is exchanged with the
// next one whenever the next one's tick is smaller, until a pass exchanges nothing.
std::vector<Events> exchangeSorted(std::vector<Events> groups) {
    // A swap happens only on a strictly smaller tick, so equal ticks never change places;
    // sortChain must give this same order.
    for (bool exchanged = true; exchanged;) {
        exchanged = false;
        for (size_t i = 0; i + 1 < groups.size(); ++i) {
            if (groups[i + 1][0].tick() < groups[i][0].tick()) {
                std::swap(groups[i], groups[i + 1]);
                exchanged = true;
            }
        }
    }
    return groups;
}

// Random events, each told apart by its data bytes: controllers, notes, messages and texts
// of random length, on few distinct ticks so that equal ticks are common.
std::vector<Events> randomGroups(std::mt19937& random, int count, uint32_t tickRange) {
    std::vector<Events> groups;
    for (int i = 0; i < count; ++i) {
        // Ticks are drawn from tickRange, so a small range gives many equal ticks.
        const uint32_t tick = random() % tickRange;
        // hi and lo are the two 7-bit parts of i, valid data bytes, distinct for each i below
        // 16384.
        const uint8_t hi = uint8_t(i >> 7 & 0x7F), lo = uint8_t(i & 0x7F);
        switch (random() % 6) {
            case 0: {
                std::vector<uint8_t> body(random() % 30, 0x55);
                body.insert(body.begin(), {hi, lo});
                groups.push_back(sysexRecords(tick, body));
                break;
            }
            case 1: {
                std::string text(random() % 20, 'x');
                text.insert(text.begin(), {char('a' + lo % 26), char('A' + hi % 26), char('0' + i % 10)});
                groups.push_back(textRecords(tick, text));
                break;
            }
            default:
                // Four of the six choices make a one-record controller on status 0xB0, 0xB1 or
                // 0xB2.
                groups.push_back({makeRecord(uint8_t(0xB0 + random() % 3), tick, hi, lo)});
        }
    }
    return groups;
}

Events flatten(const std::vector<Events>& groups) {
    Events all;
    for (const Events& g : groups) all.insert(all.end(), g.begin(), g.end());
    return all;
}

struct ChainSort : ::testing::Test, ChainFixture {
    ChainSort() : ChainFixture(4) {}
};

TEST_F(ChainSort, MatchesExchangingNeighboursOnRandomChains) {
    // A fixed seed makes every run build the same chains.
    std::mt19937 random(20261212);
    const struct {
        int events;
        uint32_t tickRange;
    } sizes[] = {{1, 10}, {2, 2}, {40, 5}, {300, 50}, {1500, 200}, {3000, 100000}};
    for (const auto& size : sizes) {
        for (int round = 0; round < 4; ++round) {
            std::vector<Events> groups = randomGroups(random, size.events, size.tickRange);
            // Each round rewrites track (0,0), so the block and free counts below are taken after
            // the rewrite.
            EventRecord* first = writeTrack(0, 0, flatten(groups));
            const uint16_t blocks = slot(0, 0).blockCount;
            const uint32_t freeBefore = state.freeBlocks;

            sortChain(state, first);
            EXPECT_TRUE(sameRecords(chainRecords(state, first), flatten(exchangeSorted(groups))))
                << size.events << " events, round " << round;
            EXPECT_EQ(slot(0, 0).blockCount, blocks);
            EXPECT_EQ(state.freeBlocks, freeBefore);
            // ASSERT stops here, since later rounds reuse the same pool.
            ASSERT_TRUE(poolConsistent(state));
        }
    }
}

TEST_F(ChainSort, WorksWithNoFreeBlockToSpareAndLeavesSortedChainsAlone) {
    std::mt19937 random(7);
    std::vector<Events> groups = randomGroups(random, 500, 30);
    EventRecord* first = writeTrack(0, 0, flatten(groups));
    EventRecord* empty = writeTrack(0, 1, Events{});
    // Only one block is left free, the one takeBlock never hands out, so the sort must work in
    // place.
    occupyAllBut(1);
    sortChain(state, first);
    const Events sorted = flatten(exchangeSorted(groups));
    EXPECT_TRUE(sameRecords(chainRecords(state, first), sorted));
    // A second sort of the now sorted chain must change nothing.
    sortChain(state, first);
    EXPECT_TRUE(sameRecords(chainRecords(state, first), sorted));
    EXPECT_TRUE(poolConsistent(state));

    // An empty chain is only its end record, which stays in place.
    sortChain(state, empty);
    EXPECT_EQ(empty->status(), kStatusEndOfTrack);
    EXPECT_TRUE(poolConsistent(state));
}

}  // namespace

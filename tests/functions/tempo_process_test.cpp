/*
 * Tests the tempo functions on the conductor track: the percentage limits, scaling every tempo by
 * a percentage, and a linear ramp between two positions. Each result is read back as the tempo
 * values in chain order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "functions/tempo_process/tempo_process.h"
#include "tests/functions/function_fixture.h"

namespace {

EventRecord tempo(uint32_t tick, uint8_t bpm) { return makeRecord(kStatusTempo, tick, bpm, 0); }

struct TempoProcessTest : ::testing::Test, FunctionFixture {
    void useTempos(const Events& events) { storeConductorRecords(state, state.tempoTrack, events); }
    std::vector<int> tempos() {
        std::vector<int> out;
        for (const Ev& e : eventsOf(state, state.tempoTrack.firstEvent)) out.push_back(e.data1);
        return out;
    }
};

TEST_F(TempoProcessTest, PercentLimitsKeepTheSlowestAndFastestTempoInRange) {
    const struct {
        Events chain;
        int decrease;
        int increase;
    } cases[] = {
        {{tempo(0, 60), tempo(3072, 120)}, -58, 108},
        {{tempo(0, 25), tempo(3072, 250)}, 0, 0},
        {{tempo(0, 249)}, -89, 0},
        {{tempo(0, 26)}, -3, 861},
        {{tempo(0, 0)}, 0, 900},  // a damaged event counts as the slowest tempo
    };
    for (const auto& c : cases) {
        useTempos(c.chain);
        const PercentLimits limits = tempoPercentLimits(state);
        EXPECT_EQ(limits.decrease, c.decrease);
        EXPECT_EQ(limits.increase, c.increase);
    }
}

TEST_F(TempoProcessTest, ScalingChangesEveryTempoWithinRange) {
    const struct {
        int percent;
        std::vector<int> expected;
    } cases[] = {
        {-58, {26, 51}}, {108, {124, 249}}, {0, {60, 120}}, {999, {250, 250}}, {-99, {25, 25}}, {10, {66, 132}},
    };
    for (const auto& c : cases) {
        useTempos({tempo(0, 60), tempo(3072, 120)});
        scaleTempos(state, c.percent);
        EXPECT_EQ(tempos(), c.expected) << c.percent;
    }
    EXPECT_TRUE(consistent());
}

TEST_F(TempoProcessTest, ARampReplacesTheTemposFromTheStartUpToTheEnd) {
    const Events chain = {tempo(0, 90), tempo(3072, 90), tempo(4608, 90), tempo(6143, 90), tempo(6144, 90),
                          tempo(7000, 90)};
    const struct {
        TempoRamp ramp;
        std::vector<int> expected;
    } cases[] = {
        {{100, 3072, 120, 6144}, {90, 100, 110, 119, 90, 90}},
        {{120, 3072, 100, 6144}, {90, 120, 110, 101, 90, 90}},
        // Equal tempos: every event in range takes that tempo.
        {{140, 3072, 140, 6144}, {90, 140, 140, 140, 90, 90}},
        // A range of one tick, the steepest there is.
        {{25, 6143, 250, 6144}, {90, 90, 90, 25, 90, 90}},
        // The start not before the end: nothing changes.
        {{100, 6144, 120, 3072}, {90, 90, 90, 90, 90, 90}},
        {{100, 4608, 120, 4608}, {90, 90, 90, 90, 90, 90}},
    };
    for (const auto& c : cases) {
        useTempos(chain);
        rampTempos(state, c.ramp);
        EXPECT_EQ(tempos(), c.expected) << c.ramp.startTempo << " at " << c.ramp.startPosition << " to "
                                         << c.ramp.endTempo << " at " << c.ramp.endPosition;
    }
    EXPECT_TRUE(consistent());
}

}  // namespace

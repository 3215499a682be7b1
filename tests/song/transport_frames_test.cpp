/*
 * Checks the conversions between song ticks and audio frames at a 48000-frame rate, and from bar,
 * beat and tick positions to song ticks. Frames follow the tempo track, or a fixed speed when that
 * track is off, and bar positions follow the signature track. SetUp must create the event pool
 * before `chain` can take records from it to build the tempo and signature chains. TearDown
 * releases the pool. Each test then reads the conversions through `frameOfTick`, `tickOfFrame`,
 * `tickOfBarBeat` and `lastTempoChange`.
 */
#include "song/transport_frames.h"

#include <gtest/gtest.h>

#include <vector>

#include "driver/event_pool.h"
#include "song/chain.h"
#include "song/timebase.h"
#include "tests/support/chain_fixture.h"

namespace {

constexpr uint32_t kRate = 48000;
// Four quarters of 192 ticks each, 4 × 192 = 768.
constexpr uint32_t kBar = 768;  // a 4/4 bar

// A song with the tempo track on: 120 quarters per minute from bar 1, 100 from bar 3, and
// 4/4 changing to 3/4 at bar 3.
struct TransportFramesTest : ::testing::Test {
    SequencerState state{};

    void SetUp() override {
        // The requested segment count must be set before `createEventPool` reads it.
        state.segmentsRequested = 1;
        ASSERT_EQ(createEventPool(state), 0);
        chain(state.signatureTrack, {makeRecord(kStatusSignature, kBarOne, 4, 4),
                                     makeRecord(kStatusSignature, kBarOne + 2 * kBar, 3, 4)});
        state.activeSignature = state.signatureTrack;
        state.signatureTrackOn = 1;
        // The first tempo record sits at tick 0, before `kBarOne`, so 120 also covers the lead-in.
        // The second record starts 100 at the first tick of bar 3.
        chain(state.tempoTrack, {makeRecord(kStatusTempo, 0, 120), makeRecord(kStatusTempo, kBarOne + 2 * kBar, 100)});
        state.tempoTrackOn = 1;
    }
    void TearDown() override { releaseEventPool(state); }

    // Builds a chain in the pool from the records, detaches it and points both `firstEvent` and
    // `playEvent` at its first record. A failing ASSERT here returns only from this helper, not
    // from SetUp.
    void chain(ConductorHeader& header, const std::vector<EventRecord>& records) {
        EventRecord* w = beginChain(state);
        for (const EventRecord& r : records) w = appendRecord(state, w, r);
        ASSERT_TRUE(endChain(state, w));
        const DetachedChain made = detachChain(state);
        header = ConductorHeader{};
        header.firstEvent = made.first;
        header.playEvent = made.first;
        header.blockCount = made.blockCount;
    }
};

// 192 ticks a quarter note.
double secondsAt(double ticks, int bpm) { return ticks / (bpm * 192.0 / 60); }

// At 120 quarters a minute there are 120 × 192 / 60 = 384 ticks a second, so one bar of 768 ticks
// takes 2 s, or 96000 frames. The 576 ticks after the change at 100 take 576 / 320 = 1.8 s.
TEST_F(TransportFramesTest, FramesFollowTheTempoTrackBothWays) {
    const struct {
        uint32_t tick;
        double seconds;
    } cases[] = {
        {kBarOne, 0},
        {kBarOne - 500, 0},  // the lead-in has no frames of its own
        {kBarOne + kBar, secondsAt(kBar, 120)},
        {kBarOne + 2 * kBar, secondsAt(2 * kBar, 120)},
        {kBarOne + 2 * kBar + 576, secondsAt(2 * kBar, 120) + secondsAt(576, 100)},
    };
    for (const auto& k : cases) {
        const uint64_t frame = frameOfTick(state, k.tick, kRate);
        // One frame of slack allows for rounding to a whole frame.
        EXPECT_NEAR(double(frame), k.seconds * kRate, 1.0) << k.tick;
        // Only ticks from `kBarOne` on round-trip, because every lead-in tick maps to frame 0.
        if (k.tick >= kBarOne) EXPECT_EQ(tickOfFrame(state, frame, kRate), k.tick) << "round trip of " << k.tick;
    }
    // A frame far past the song's end clamps to `kLastTick`.
    EXPECT_EQ(tickOfFrame(state, uint64_t(kRate) * 100000, kRate), kLastTick) << "beyond the song's time";
}

TEST_F(TransportFramesTest, FixedTempoWhenTheTempoTrackIsOff) {
    state.tempoTrackOn = 0;
    // The argument is in hundredths of a quarter a minute, as the 10000 → 100 check below shows.
    // Three bars are 2304 ticks, which take 12 s, or 576000 frames.
    state.tempoIncrement.store(engineSpeed(6000));  // 60 quarters per minute: 192 ticks a second
    const uint64_t frame = frameOfTick(state, kBarOne + 3 * kBar, kRate);
    EXPECT_NEAR(double(frame), 3 * kBar / 192.0 * kRate, 1.0);
    EXPECT_EQ(tickOfFrame(state, frame, kRate), kBarOne + 3 * kBar);
}

// Bar 4 starts 576 ticks after bar 3 because bar 3 has three beats. With 1920 ticks a beat, tick
// 960 is half a beat, which is 96 of this song's 192 ticks. Bar 0 lies one 4/4 bar before
// `kBarOne`.
TEST_F(TransportFramesTest, BarsAndBeatsThroughTheSignatureTrack) {
    const struct {
        int32_t bar, beat, tick;
        double ticksPerBeat;
        uint32_t expected;
    } cases[] = {
        {1, 1, 0, 192, kBarOne},
        {2, 3, 96, 192, kBarOne + kBar + 2 * 192 + 96},
        {3, 1, 0, 192, kBarOne + 2 * kBar},
        {4, 1, 0, 192, kBarOne + 2 * kBar + 576},        // bar 3 is a 3/4 bar
        {4, 2, 960, 1920, kBarOne + 2 * kBar + 576 + 192 + 96},  // another master's finer ticks
        {0, 1, 0, 192, kBarOne - kBar},
    };
    for (const auto& k : cases)
        EXPECT_EQ(tickOfBarBeat(state, k.bar, k.beat, k.tick, k.ticksPerBeat), k.expected)
            << k.bar << "." << k.beat << "." << k.tick;
    // A bar far past the song's end clamps to `kLastTick`.
    EXPECT_EQ(tickOfBarBeat(state, 100000, 1, 0, 192), kLastTick);
}

// Before the second change, the latest change is the tick-0 record. After it, the result gives the
// change's tick and the 120 in force before it.
TEST_F(TransportFramesTest, LastTempoChangeAndItsEarlierTempo) {
    const TempoChange before = lastTempoChange(state, kBarOne + kBar);
    EXPECT_EQ(before.tick, 0u) << "no change yet";
    const TempoChange after = lastTempoChange(state, kBarOne + 2 * kBar + 10);
    EXPECT_EQ(after.tick, kBarOne + 2 * kBar);
    EXPECT_DOUBLE_EQ(after.earlierQuartersPerMinute, 120);
    EXPECT_DOUBLE_EQ(quartersPerMinute(engineSpeed(10000)), 100);
    EXPECT_DOUBLE_EQ(quartersPerMinute(engineSpeed(9733)), 97.33);
}

}  // namespace

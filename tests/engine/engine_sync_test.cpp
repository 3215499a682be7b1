/*
 * Checks the engine's sync and recording behaviour on the started library: following an external
 * MIDI clock, measuring its tempo, sending MIDI clock, clicking by the song's signature, punching
 * in and out at the locators, and recording a take per cycle pass. Each test feeds raw bytes into
 * "Loop In" stamped with the test clock, lets runFor call the timer callback, and then reads the
 * shared state or the messages sent to "Loop A". EngineSync starts the library in SetUp, so every
 * test begins with the devices open.
 */
#include <gtest/gtest.h>

#include "driver/output.h"
#include "song/song_structure.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/pool_checker.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct EngineSync : EngineTest {
    void SetUp() override {
        EngineTest::SetUp();
        startLibrary();
    }
    void inject(const Bytes& bytes) { ASSERT_TRUE(midi::loopback::inject("Loop In", bytes, clockMs)); }
    // Recording starts writing at the pool's first slot and block, so the tests can find the
    // recorded event there afterwards.
    void startRecording() {
        state->recordWrite = state->poolFirstSlot;
        state->writeBlock = state->poolHead;
        state->recording.store(1);
        state->recordEnabled.store(1);
        state->thruOn.store(0);
    }
};

TEST_F(EngineSync, ExternalClockGivesEightTicksPerClockAfterStart) {
    Events everyTick;
    // One note on every tick from 3072 to 3199, so the count of messages sent equals the ticks
    // played.
    for (uint32_t t = 3072; t < 3200; ++t) everyTick.push_back(noteOn(t, 60));
    writeTrack(0, 0, everyTick);
    state->externalSync.store(1);
    startAt(3072);
    // Set after startAt, which clears the stopped flag.
    state->stopped.store(1);  // the program waits for the external start
    // 0xFA is a start: the engine is expected to post a locate to 3072 and play nothing yet.
    inject({0xFA});
    runFor(60);
    EXPECT_EQ(state->syncStartReceived.load(), 1);
    ASSERT_EQ(posted().size(), 1u);
    EXPECT_EQ(posted()[0].message, kLocateMessage);
    EXPECT_EQ(posted()[0].lParam, 3072);
    EXPECT_TRUE(sentTo("Loop A").empty()) << "nothing plays before the first clock";

    const uint32_t firstClock = clockMs;
    // Each 0xF8 clock credits eight ticks: 3072 becomes 3080 with eight notes sent.
    inject({0xF8});
    runFor(100);
    EXPECT_EQ(state->stopped.load(), 0);
    EXPECT_EQ(state->position.load(), 3080u);
    EXPECT_EQ(sentTo("Loop A").size(), 8u);
    const uint32_t secondClock = clockMs;
    inject({0xF8});
    runFor(400);  // the measured tempo is slow: the eight ticks take their time
    EXPECT_EQ(state->position.load(), 3088u);
    // runFor(100) moves the clock in 6 ms steps until 100 ms have passed, 17 steps or 102 ms, so
    // the expected tempo is 2500 / 102 + 1 = 25.
    EXPECT_EQ(state->displayTempo.load(), int16_t(2500 / (secondClock - firstClock) + 1));

    // 0xFC is a stop; a clock after it must not move the position.
    inject({0xFC});
    runFor(12);
    EXPECT_EQ(state->syncStopReceived.load(), 1);
    inject({0xF8});
    runFor(100);
    EXPECT_EQ(state->position.load(), 3088u) << "clocks after a stop give no credit";
}

TEST_F(EngineSync, ClockTempoIsMeasuredOverTheLastClocks) {
    state->externalSync.store(1);
    state->stopped.store(1);
    // The continue flag is only set once the engine's callback has parsed the input.
    inject({0xFB});
    EXPECT_EQ(state->syncContinueReceived.load(), 0) << "parsed only by the engine";
    runFor(6);
    EXPECT_EQ(state->syncContinueReceived.load(), 1);
    // 24 clocks per beat at 125 bpm: one every 20 ms.
    for (int i = 0; i < 30; ++i) {
        inject({0xF8});
        runFor(20, 20);
    }
    // Every gap is 20 ms, so the expected value equals the same 2500 / gap + 1 rule: 2500 / 20 + 1
    // = 20000 / 160 + 1 = 126.
    EXPECT_EQ(state->displayTempo.load(), 20000 / 160 + 1);
}

TEST_F(EngineSync, MidiClockGoesOutEveryEighthTickAfterTheCountIn) {
    state->clockOut = 1;
    // A count-in of 20 ticks puts 3092 past the start; the first clock is expected on the next
    // multiple of eight, 3096, and every eighth tick after it.
    state->countInTicks.store(20);
    startAt(3072);
    runFor(260);  // about 100 ticks
    const auto clocks = sentWithStatus("Loop A", 0xF8);
    ASSERT_GE(clocks.size(), 9u);
    for (size_t k = 0; k < clocks.size(); ++k) {
        EXPECT_EQ(clocks[k].bytes, (Bytes{0xF8}));
        EXPECT_EQ(clocks[k].stampMs, gridTime(startMs, 3072, 3096 + 8 * uint32_t(k))) << k;
    }
    // The count-in is used up by then.
    EXPECT_EQ(state->countInTicks.load(), 0u);
}

TEST_F(EngineSync, SignatureRecordsAndTheClickFollowTheBar) {
    // The signature record at bar 1 is changed to three beats, so the fourth click is again a
    // downbeat.
    state->activeSignature.firstEvent->bytes[0] = 3;  // 3/4 at bar 1
    state->signatureTrackOn = 1;
    state->playClick = 1;
    startAt(3072);
    runFor(2100);  // four beats
    const auto clicks = sentWithStatus("Loop A", 0x99);
    ASSERT_GE(clicks.size(), 8u);
    const Bytes velocities{clicks[0].bytes[2], clicks[2].bytes[2], clicks[4].bytes[2], clicks[6].bytes[2]};
    // Clicks go out as note-ons on channel 10 with key 37, velocity 127 on a downbeat and 87
    // otherwise, each followed by a zero-velocity note-on.
    EXPECT_EQ(velocities, (Bytes{127, 87, 87, 127}));
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(clicks[2 * k].bytes[1], 37);
        EXPECT_EQ(clicks[2 * k + 1].bytes[2], 0) << "each click ends at once";
        EXPECT_EQ(clicks[2 * k].stampMs, gridTime(startMs, 3072, 3072 + 192 * uint32_t(k)));
    }
    EXPECT_EQ(state->beatsPerBar, 3);
}

TEST_F(EngineSync, PunchInAndOutAtTheLocators) {
    writeTrack(0, 2, {noteOn(3072, 50)});
    state->currentTrack = 2;
    state->punchEnabled.store(1);
    state->leftLocator.store(3200);
    state->rightLocator.store(3400);
    state->thruOn.store(0);
    startAt(3072);
    // At 120 bpm, 384 ticks a second, 260 ms reach about 3172, before the left locator at 3200;
    // 100 ms more pass it.
    runFor(260);  // about 100 ticks: before the punch-in window
    EXPECT_EQ(state->punchState.load(), 0);
    runFor(100);
    EXPECT_EQ(state->punchState.load(), 1);
    EXPECT_EQ(state->recordEnabled.load(), 1);
    EXPECT_EQ(state->recording.load(), 1);
    EXPECT_EQ(trackSlot(*state, 0, 2).mute, 1) << "the punched track is muted while recording";
    EXPECT_EQ(state->recordWrite, state->poolFirstSlot);
    EXPECT_EQ(state->recordClick, 1);
    ASSERT_TRUE(midi::loopback::inject("Loop In", {0x90, 70, 100}, clockMs));
    // 600 ms more pass the right locator at 3400: punching ends, the track is unmuted, and the
    // injected note stays in the pool's first slot.
    runFor(600);
    EXPECT_EQ(state->punchState.load(), 2);
    EXPECT_EQ(state->recordEnabled.load(), 0);
    EXPECT_EQ(state->recordClick, 0);
    EXPECT_EQ(trackSlot(*state, 0, 2).mute, 0);
    EXPECT_EQ(state->poolFirstSlot->status(), 0x90);
    EXPECT_EQ(state->poolFirstSlot->data1(), 70);
}

TEST_F(EngineSync, CycleRecordingClosesATakePerPass) {
    state->takesMode = 1;
    state->cycleOn.store(1);
    state->leftLocator.store(3072);
    // A cycle of 384 ticks, two beats, which take 1000 ms at 120 bpm.
    state->rightLocator.store(3072 + 384);
    state->cycleEntry[0] = &arrangementEntry(*state, 0);
    for (uint32_t& p : state->cycleTrackPosition) p = 3072;
    for (uint32_t& p : state->trackPosition[2]) p = 3072;
    state->activeSignature.cycleTicksPerBeat = 192;
    state->activeSignature.cycleBeatsPerBar = 4;
    startRecording();
    startAt(3072);
    for (uint32_t& p : state->trackPosition[2]) p = 3072;
    runFor(500);
    ASSERT_TRUE(midi::loopback::inject("Loop In", {0x90, 70, 100}, clockMs));
    // The note is injected about half way through the first pass, and 600 ms more pass the right
    // locator.
    runFor(600);  // past the right locator: the take closes

    // takesRecorded holds one bit per take: the first take sets bit 0 and takeIndex moves on to 1.
    EXPECT_EQ(state->takesRecorded.load(), 1);
    EXPECT_EQ(state->takeIndex, 1);
    const TrackSlot& take = trackSlot(*state, kTakePattern, 0);
    ASSERT_EQ(take.hasData, 1);
    EXPECT_EQ(take.firstEvent->status(), 0x90);
    EXPECT_EQ(take.firstEvent->data1(), 70);
    EXPECT_TRUE(poolConsistent(*state));

    midi::loopback::clearSent();
    runFor(1000);  // the next pass plays the take back
    // Note-ons on any channel are collected, so the take is found whatever channel it plays on.
    const auto played = sentWithStatus("Loop A", 0x90, 0xF0);
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played[0].bytes[1], 70);
    EXPECT_EQ(state->takesRecorded.load(), 1) << "nothing recorded in the second pass: no take";
}

TEST_F(EngineSync, SixteenthTakeStopsTheTransport) {
    state->takesMode = 1;
    // takeIndex 15 makes this the sixteenth take, which sets bit 15, marks the takes as full and
    // stops the transport.
    state->takeIndex = 15;
    state->cycleOn.store(1);
    state->leftLocator.store(3072);
    state->rightLocator.store(3072 + 192);
    state->cycleEntry[0] = &arrangementEntry(*state, 0);
    for (uint32_t& p : state->cycleTrackPosition) p = 3072;
    startRecording();
    startAt(3072);
    ASSERT_TRUE(midi::loopback::inject("Loop In", {0x90, 70, 100}, clockMs));
    runFor(700);
    EXPECT_EQ(state->takesFull.load(), 1);
    EXPECT_EQ(state->stopped.load(), 1);
    EXPECT_EQ(state->takesRecorded.load(), 1u << 15);
    EXPECT_TRUE(poolConsistent(*state));
}

}  // namespace

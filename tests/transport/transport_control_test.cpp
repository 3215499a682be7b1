/*
 * Drives the transport against loopback output ports and a stepped clock, checking what the engine
 * sends and where it places the song. Each test writes event chains into tracks and sets locators
 * or flags in the shared state. It then calls transport functions such as playFromStart, locate,
 * stepBars or toggleCycle and runs the engine with runWindow or advance. Output is read back per
 * port with sentTo, sentWithStatus and keysPlayed, and many tests end by checking that the event
 * pool is still consistent. Bar one lies at tick 3072, and a 4/4 bar at 120 is 768 ticks long.
 */
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

#include "state/engine_lock.h"
#include "driver/output.h"
#include "song/arrangement.h"
#include "song/song_structure.h"
#include "tests/support/chain_fixture.h"
#include "tests/transport/transport_harness.h"
#include "transport/engine_control.h"

namespace {

// 384 ticks per second, so a 768-tick bar lasts 2000 ms and one tick about 2.6 ms.
constexpr double kMsPerTick = 1000.0 / 384;  // at 120 beats per minute

TEST_F(TransportTest, PlayFromStartSendsTheSongsBytesAtTheirTicks) {
    // The notes start at 3072, so the first message goes out at the start of play. The last one, a
    // pitch bend, lies 928 ticks later, about 2417 ms, which is inside the 3000-ms run.
    const Events song = {noteOn(3072, 60), controller(3100, 7, 90), noteOff(3200, 60), noteOn(3456, 64, 70),
                         noteOff(3840, 64), makeRecord(0xE0, 4000, 0, 80)};
    writeTrack(0, 0, song);
    playFromStart(transport);
    runWindow(3000);

    std::vector<std::vector<uint8_t>> sent;
    std::vector<uint32_t> stamps;
    for (const auto& m : sentTo("Loop A"))
        if ((m.bytes[0] & 0x0F) == 0 && m.bytes[0] >= 0x80 && m.bytes[0] < 0xF0) {
            sent.push_back(m.bytes);
            stamps.push_back(m.stampMs);
        }
    const std::vector<std::vector<uint8_t>> expected = {{0x90, 60, 100}, {0xB0, 7, 90},  {0x80, 60, 0},
                                                        {0x90, 64, 70},  {0x80, 64, 0}, {0xE0, 0, 80}};
    ASSERT_EQ(sent.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(sent[i][0], expected[i][0]) << i;
        EXPECT_EQ(sent[i][1], expected[i][1]) << i;
        // A note-off's velocity is not compared, only its status and key.
        if (expected[i][0] != 0x80) {
            EXPECT_EQ(sent[i][2], expected[i][2]) << i;
        }
        // Times are checked relative to the first message. For example, the note-on at 3456 is due
        // 384 ticks (1000 ms) after the one at 3072, within 1 ms.
        const double due = (double(song[i].tick()) - 3072.0) * kMsPerTick;
        EXPECT_NEAR(double(stamps[i] - stamps[0]), due, 1.0) << "message " << i;
    }
    EXPECT_TRUE(poolConsistent(*state));
}

TEST_F(TransportTest, CycleOfOneBarRepeatsAndNeverPlaysPastIt) {
    // The note at 3900 lies past the right locator 3840, so it must never sound; each pass of the
    // cycle plays 60 at 3072 and 62 at 3456.
    writeTrack(0, 0, {noteOn(3072, 60), noteOff(3100, 60), noteOn(3456, 62), noteOff(3500, 62), noteOn(3900, 70),
                      noteOff(3950, 70)});
    state->leftLocator.store(3072);
    state->rightLocator.store(3840);
    ASSERT_TRUE(toggleCycle(transport));
    playFromStart(transport);
    runWindow(3 * 2000 - 100);  // three bars of 4/4 at 120
    // 5900 ms covers three passes of the 2000-ms bar, so the pair repeats three times.
    EXPECT_EQ(keysPlayed("Loop A", 0), (std::vector<int>{60, 62, 60, 62, 60, 62}));
    EXPECT_TRUE(poolConsistent(*state));
}

TEST_F(TransportTest, PlayFromStartWithTheCycleOnBeginsAtTheLeftLocator) {
    // Play must start at the left locator 3840, not at 3072, so the note at 3072 is skipped. 500
    // ms is about 192 ticks, enough for only the note at 3840.
    writeTrack(0, 0, {noteOn(3072, 60), noteOff(3100, 60), noteOn(3840, 62), noteOff(3900, 62)});
    state->leftLocator.store(3840);
    state->rightLocator.store(3840 + 768);
    ASSERT_TRUE(toggleCycle(transport));
    playFromStart(transport);
    EXPECT_EQ(state->position.load(), 3840u);
    runWindow(500);
    EXPECT_EQ(keysPlayed("Loop A", 0), (std::vector<int>{62}));
}

TEST_F(TransportTest, StopTwiceReturnsToBarOne) {
    playFromStart(transport);
    // 1000 ms is about 384 ticks, so the first stop keeps a position well past 3072. A second stop
    // while already stopped then moves to 3072.
    runWindow(1000);
    stopButton(transport);
    EXPECT_EQ(state->stopped.load(), 1);
    EXPECT_GT(state->position.load(), 3072u + 300);
    stopButton(transport);
    EXPECT_EQ(state->position.load(), 3072u);
}

TEST_F(TransportTest, LocateClampsAndFoldsLoopedTracks) {
    writeTrack(0, 0, {noteOn(3072, 60), noteOff(3100, 60), noteOn(3400, 62), noteOff(3450, 62)});
    // loopEnd 3839 gives the track a 768-tick loop from 3072, so its own position folds back into
    // that bar.
    trackSlot(*state, 0, 0).loopEnd = 3071 + 768;
    struct Case {
        uint32_t asked, position, trackPosition;
    };
    // Three cases. A far request is clamped to 0xFF000. 4072 lies 1000 ticks past 3072, and 1000 %
    // 768 = 232, so the track sits at 3304. 100 lies below 3072 and passes through unfolded.
    for (const Case c : {Case{2000000, 0xFF000, 3072 + (0xFF000 - 3072) % 768}, Case{3072 + 1000, 4072, 3072 + 232},
                         Case{100, 100, 100}}) {
        locate(transport, c.asked);
        EXPECT_EQ(state->position.load(), c.position) << c.asked;
        // The accumulator must agree with the position in its finer unit, kAccumulatorUnit per
        // tick.
        EXPECT_EQ(state->positionAccumulator, c.position * kAccumulatorUnit) << c.asked;
        EXPECT_EQ(state->trackPosition[0][0], c.trackPosition) << c.asked;
    }
    // Located at 3072 + 232 the track plays its note at 3400 next.
    locate(transport, 3072 + 1000);
    EXPECT_EQ(trackSlot(*state, 0, 0).playEvent->tick(), 3400u);
    EXPECT_TRUE(poolConsistent(*state));
}

TEST_F(TransportTest, LocateWithChaseSendsTheLastValuesBeforeThePosition) {
    // The first six chased values lie before both test positions; the later program, volume and
    // bend at 4000 to 4200 count only for position 5000.
    writeTrack(0, 0, {makeRecord(0xC0, 100, 5), controller(110, 0, 2), controller(120, 32, 3), controller(200, 7, 90),
                      controller(300, 10, 20), makeRecord(0xE0, 400, 0, 30), noteOn(3072, 60), noteOff(3100, 60),
                      makeRecord(0xC0, 4000, 9), controller(4100, 7, 50), makeRecord(0xE0, 4200, 0, 99)});
    writeTrack(0, 1, {makeRecord(0xC1, 500, 40)});
    // Port 1 with channel 3 overrides the event's channel 1, so its program change leaves on Loop
    // B as 0xC3.
    trackSlot(*state, 0, 1).port = 1;
    trackSlot(*state, 0, 1).channel = 3;

    struct Case {
        uint32_t at;
        std::vector<std::vector<uint8_t>> portA;
    };
    const Case cases[] = {
        {3500, {{0xB0, 0, 2}, {0xB0, 32, 3}, {0xC0, 5}, {0xB0, 7, 90}, {0xB0, 10, 20}, {0xE0, 64, 30}}},
        {5000, {{0xB0, 0, 2}, {0xB0, 32, 3}, {0xC0, 9}, {0xB0, 7, 50}, {0xB0, 10, 20}, {0xE0, 64, 99}}},
    };
    for (const Case& c : cases) {
        // Each case clears the loopback record, so only that locate's chase is compared.
        midi::loopback::clearSent();
        locate(transport, c.at);
        // computeChase only posts a send request, so engine time must pass before the messages
        // appear.
        advance(30);
        std::vector<std::vector<uint8_t>> got;
        for (const auto& m : sentTo("Loop A"))
            if ((m.bytes[0] & 0x0F) == 0) got.push_back(m.bytes);
        EXPECT_EQ(got, c.portA) << "at " << c.at;
        // Port B's track plays on its own channel.
        std::vector<std::vector<uint8_t>> portB;
        for (const auto& m : sentTo("Loop B")) portB.push_back(m.bytes);
        EXPECT_EQ(portB, (std::vector<std::vector<uint8_t>>{{0xC3, 40}})) << "at " << c.at;
    }
    EXPECT_TRUE(poolConsistent(*state));
}

TEST_F(TransportTest, SongPositionPointerAndCountInForTheClockSlave) {
    struct Case {
        uint32_t t;
        uint8_t lsb, msb;
        uint32_t countIn;
    };
    // Case 1 lies 100 ticks past 3072, which is 2 steps of 48 plus 4 ticks; its pointer is 8, and
    // its count-in is 4 ticks shorter than case 3's. Case 2 lies before 3072 and sends pointer 0.
    // Case 3's value 206 splits into the 7-bit halves 78 and 1.
    for (const Case c : {Case{3072 + 100, 8, 0, 96 - 4 + 192}, Case{3000, 0, 0, 72},
                         Case{3072 + 48 * 200, (2 + 200 + 4) % 128, (2 + 200 + 4) / 128, 96 + 192}}) {
        midi::loopback::clearSent();
        sendSongPosition(transport, c.t);
        advance(30);
        EXPECT_EQ(state->countInTicks.load(), c.countIn) << c.t;
        const auto spp = sentWithStatus("Loop A", 0xF2);
        ASSERT_EQ(spp.size(), 1u) << c.t;
        // A song position pointer is status 0xF2 followed by the low and then the high 7 bits.
        EXPECT_EQ(spp[0].bytes, (std::vector<uint8_t>{0xF2, c.lsb, c.msb})) << c.t;
    }
}

TEST_F(TransportTest, ClockOutputStartsAndStopsTheSlave) {
    // With clock output on, Start (0xFA) goes out at play, timing clocks (0xF8) go out while
    // running, and one Stop (0xFC) follows the stop button.
    state->clockOut = 1;
    playFromStart(transport);
    EXPECT_EQ(sentWithStatus("Loop A", 0xFA).size(), 1u);
    runWindow(500);
    EXPECT_FALSE(sentWithStatus("Loop A", 0xF8).empty());
    stopButton(transport);
    advance(30);
    EXPECT_EQ(sentWithStatus("Loop A", 0xFC).size(), 1u);
}

TEST_F(TransportTest, StepBarsMovesToBarStartsThenByBars) {
    struct Case {
        uint32_t from;
        int direction;
        bool ten;
        uint32_t to;
    };
    // Stepping back from inside a bar goes to its start, and forward goes to the next bar start.
    // From a bar start a step moves a whole 768 ticks. Ten bars is 7680 ticks, clamped at 0 going
    // back, and nothing moves forward from 0xFF000.
    for (const Case c : {Case{3072 + 100, -1, false, 3072}, Case{3072 + 100, 1, false, 3840}, Case{3840, 1, false, 4608},
                         Case{3840, -1, false, 3072}, Case{3840, 1, true, 3840 + 7680}, Case{768, -1, true, 0},
                         Case{0xFF000, 1, false, 0xFF000}}) {
        locate(transport, c.from);
        stepBars(transport, c.direction, c.ten);
        EXPECT_EQ(state->position.load(), c.to) << c.from << " " << c.direction;
    }
}

TEST_F(TransportTest, StepBarsWhilePlayingLocatesAtTheNextUpdate) {
    playFromStart(transport);
    runWindow(100);
    stepBars(transport, 1, false);
    // While playing, stepBars only marks a pending locate, which is why the position is still
    // below 3840 here. The position moves at the next periodic update.
    EXPECT_TRUE(transport.locatePending);
    EXPECT_LT(state->position.load(), 3840u);
    runWindow(10);
    EXPECT_GE(state->position.load(), 3840u);
    // After one more 10-ms update, play goes on from 3840: fewer than 20 ticks have passed and the
    // engine is still running.
    EXPECT_LT(state->position.load(), 3840u + 20);
    EXPECT_EQ(state->stopped.load(), 0);
}

TEST_F(TransportTest, PositionAndLocatorMemories) {
    // The memories keep the position and both locators. Recalling them after all three were
    // changed must bring back the stored values.
    locate(transport, 5000);
    storePositionMemory(transport, 2);
    state->leftLocator.store(4000);
    state->rightLocator.store(6000);
    storeLocatorMemory(transport, 1);
    locate(transport, 3072);
    state->leftLocator.store(0);
    state->rightLocator.store(0);
    recallPositionMemory(transport, 2);
    EXPECT_EQ(state->position.load(), 5000u);
    recallLocatorMemory(transport, 1);
    EXPECT_EQ(state->leftLocator.load(), 4000u);
    EXPECT_EQ(state->rightLocator.load(), 6000u);
}

TEST_F(TransportTest, CycleAndPunchExcludeEachOtherAndAreRefusedWhileRecording) {
    // Switching punch on turns the cycle off, and switching the cycle on again turns punch off.
    ASSERT_TRUE(toggleCycle(transport));
    ASSERT_TRUE(togglePunch(transport));
    EXPECT_EQ(state->cycleOn.load(), 0);
    EXPECT_EQ(state->punchEnabled.load(), 1);
    ASSERT_TRUE(toggleCycle(transport));
    EXPECT_EQ(state->punchEnabled.load(), 0);

    struct Case {
        int16_t recording;
        uint8_t internal;
        const char* message;
    };
    // A recording in progress or an internal record source each refuse both toggles, showing their
    // message once per toggle. Cycle stays on and punch stays off.
    for (const Case c : {Case{1, 0, "Can't do this while recording!"}, Case{0, 1, kInternalRecordActiveMessage}}) {
        shown().clear();
        state->recording.store(c.recording);
        state->internalRecordSource = c.internal;
        EXPECT_FALSE(toggleCycle(transport));
        EXPECT_FALSE(togglePunch(transport));
        EXPECT_EQ(state->cycleOn.load(), 1);
        EXPECT_EQ(state->punchEnabled.load(), 0);
        EXPECT_EQ(shown(), (std::vector<std::string>{c.message, c.message}));
    }
}

// The engine must never find the cycle on without its start stored, or its first jump back
// plays from a missing entry. The test takes the engine's turns while the button is pressed
// on another thread, and looks at what each turn would see.
TEST_F(TransportTest, CycleGoesOnOnlyWithItsStartInPlace) {
    state->leftLocator.store(3072);
    state->rightLocator.store(3840);
    // Cleared first, so only toggleCycle can fill it.
    state->cycleEntry[0] = nullptr;
    std::atomic<bool> pressed{false};
    bool tornTurns = false;
    // The test holds the engine lock before the button thread starts, so each check is made with
    // the lock held, where an engine turn would run.
    lockEngine(*state);
    std::thread button([&] {
        toggleCycle(transport);
        pressed.store(true);
    });
    while (!pressed.load()) {
        // A turn that sees the cycle on with no stored start is recorded as torn.
        if (state->cycleOn.load() && !state->cycleEntry[0]) tornTurns = true;
        unlockEngine(*state);
        // Releasing and retaking the lock lets the button thread proceed between two checks.
        std::this_thread::yield();
        lockEngine(*state);
    }
    unlockEngine(*state);
    button.join();
    EXPECT_FALSE(tornTurns);
    EXPECT_EQ(state->cycleOn.load(), 1);
    EXPECT_NE(state->cycleEntry[0], nullptr);
}

// A track replaced while a cycle plays: after the next jump back the engine plays the new
// chain, never the blocks of the old one.
TEST_F(TransportTest, CycleAfterAChainChangePlaysTheNewChain) {
    writeTrack(0, 0, {noteOn(3072 + 10, 60), noteOff(3072 + 100, 60)});
    state->leftLocator.store(3072);
    // The cycle is 384 ticks (one second) long with one note inside.
    state->rightLocator.store(3072 + 384);
    ASSERT_TRUE(toggleCycle(transport));
    playFromStart(transport);
    runWindow(200);
    ASSERT_EQ(keysPlayed("Loop A", 0), std::vector<int>{60});
    {
        // The chain is replaced with the engine halted; the scope's end lets it run again.
        EngineHalt halt(*state);
        storeRecords(*state, 0, 0, {noteOn(3072 + 10, 62), noteOff(3072 + 100, 62)});
    }
    // Places every track afresh from the song position, so the players take up the new chain.
    resynchronise(*state);
    midi::loopback::clearSent();
    runWindow(2000);
    // Two seconds are two passes of the one-second cycle, each playing the new key 62.
    EXPECT_EQ(keysPlayed("Loop A", 0), (std::vector<int>{62, 62}));
    stopTransport(transport, 0);
    EXPECT_TRUE(poolConsistent(*state));
}

// The song stays where the engine halted, as a stop at the end of a song does not.
TEST_F(TransportTest, EndOfTimeStopsThereWithTheErrorMessage) {
    // Static, so the captureless lambda that replaces the harness's show can record the icon.
    static MessageIcon icon;
    transport.show = [](const char* text, MessageIcon shownIcon) {
        shown().push_back(text);
        icon = shownIcon;
    };
    // Placed 16 ticks before 0xFF000, the position the locate cases clamp to; the engine is
    // started by clearing stopped directly.
    locate(transport, 0xFEFF0);
    state->stopped.store(0);
    runWindow(200);
    EXPECT_EQ(state->stopped.load(), 1);
    EXPECT_EQ(shown(), (std::vector<std::string>{"You have reached max bar length!"}));
    EXPECT_EQ(icon, MessageIcon::error);
    EXPECT_EQ(state->endReached.load(), 0);
    EXPECT_GE(state->position.load(), 0xFEFF0u);
}

TEST_F(TransportTest, PauseKeepsThePositionAndContinues) {
    playFromStart(transport);
    runWindow(500);
    // The first call pauses, so runs after it must not move the position; the second call
    // continues from there.
    pauseContinue(transport);
    const uint32_t paused = state->position.load();
    runWindow(200);
    EXPECT_EQ(state->position.load(), paused);
    pauseContinue(transport);
    runWindow(200);
    // 200 ms is about 77 ticks, so more than 50 must have passed.
    EXPECT_GT(state->position.load(), paused + 50);
}

}  // namespace

namespace {

TEST_F(TransportTest, CycleSwitchedOnWhilePlayingJumpsBackToTheLeftLocator) {
    // Play passes 60 at 3100 before the cycle goes on at 3300. Then 62 plays at 3500, the jump at
    // 3840 returns to 3072, and 60 sounds again. 2000 ms is 768 ticks from about 3300, which ends
    // near 3300 again, before 62 could repeat.
    writeTrack(0, 0, {noteOn(3100, 60), noteOff(3150, 60), noteOn(3500, 62), noteOff(3550, 62)});
    playFromStart(transport);
    ASSERT_TRUE(runUntil(3300));
    state->leftLocator.store(3072);
    state->rightLocator.store(3840);
    ASSERT_TRUE(toggleCycle(transport));
    runWindow(2000);
    EXPECT_EQ(keysPlayed("Loop A", 0), (std::vector<int>{60, 62, 60}));
    EXPECT_NE(state->playEntry[0], nullptr);
}

}  // namespace

namespace {

TEST_F(TransportTest, FirstNoteWithinOneTimerPeriodPlusTheOutputLatency) {
    writeTrack(0, 0, {noteOn(3072, 60), noteOff(3100, 60)});
    // Locating at 5000 first makes the start a real jump back to 3072.
    locate(transport, 5000);
    advance(7);  // the start is pressed between two timer calls
    const uint32_t pressed = clockMs;
    playFromStart(transport);
    runWindow(100);
    const auto notes = sentWithStatus("Loop A", 0x90);
    ASSERT_EQ(notes.size(), 1u);
    // The bound is 6 ms plus kOutputLatencyMs, measured from the press to the note's stamp.
    EXPECT_LE(notes[0].stampMs - pressed, 6 + kOutputLatencyMs);
}

// A timer that stopped calling: every wait is counted, none answers.
uint32_t waitsCounted = 0;
// Counts each call; with nothing answering, a request keeps calling it until its bound runs out.
void countWait(uint32_t) { ++waitsCounted; }

TEST(EngineRequestBound, DeviceRequestsWaitFiveTimesLongerAlsoWithTheCallersWait) {
    auto state = std::make_unique<SequencerState>();
    // A set timer id makes a timer look present, yet no engine turn clears any request.
    state->timerId.store(uint16_t(1));
    waitsCounted = 0;
    EXPECT_FALSE(releaseAllNotes(*state, countWait));
    const uint32_t usual = waitsCounted;
    // The usual request calls the wait kEngineRequestWaitMs times.
    EXPECT_EQ(usual, kEngineRequestWaitMs);
    const struct {
        const char* what;
        bool (*request)(SequencerState&, WaitFunction);
        Shared<uint8_t> SequencerState::*flag;
    } cases[] = {
        {"device lists", listDevicesAfresh, &SequencerState::deviceListRequest},
        {"devices reopened", reopenDevices, &SequencerState::deviceSetupRequest},
        {"timer restarted", restartTimer, &SequencerState::timerRestartRequest},
    };
    for (const auto& c : cases) {
        waitsCounted = 0;
        EXPECT_FALSE(c.request(*state, countWait)) << c.what;
        // Device requests call it five times as often, matching kDeviceRequestWaitMs.
        EXPECT_EQ(waitsCounted, 5 * usual) << c.what;
        EXPECT_EQ(((*state).*c.flag).load(), 1) << c.what << ": stays posted for when the engine runs again";
    }
}

}  // namespace

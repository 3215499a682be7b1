/*
 * Tests the ways a recording starts and ends through the transport harness, using a RecordTest
 * fixture that feeds a list of timed byte messages into the input. Covered are replacing and
 * overdubbing, one- and two-bar count-ins with early notes snapped to bar 1, punching between the
 * locators and by hand, merging cycle takes with a dropped one, naming an empty track, incomplete
 * and complete system-exclusive input, running out of blocks, the questions asked through
 * transport.ask, and an external sync stop. Most tests end by checking the pool's consistency.
 */
#include <algorithm>

#include "song/chain.h"
#include "song/song_structure.h"
#include "tests/transport/transport_harness.h"
#include "transport/record_start.h"
#include "transport/record_store.h"

namespace {

// bytes can be of any length, so one entry can carry a whole system-exclusive message.
struct Played {
    uint32_t tick;
    std::vector<uint8_t> bytes;
};

struct RecordTest : TransportTest {
    // Queues each message at its tick; nothing is heard until time is advanced.
    void play(const std::vector<Played>& notes) {
        for (const Played& p : notes) playInto(p.tick, p.bytes);
    }
};

// The second note ends with a note-on of velocity 0, which the expected lists keep stored as 0x90.
const std::vector<Played> kTwoNotes = {
    {3300, {0x90, 60, 100}}, {3400, {0x80, 60, 0}}, {3500, {0x90, 62, 90}}, {3600, {0x90, 62, 0}}};

TEST_F(RecordTest, RecordFromStartReplacesOrOverdubsTheCurrentTrack) {
    struct Case {
        RecordMode mode;
        std::vector<Heard> expected;
    };
    const Case cases[] = {
        {RecordMode::replace, {{3300, 0x90, 60}, {3400, 0x80, 60}, {3500, 0x90, 62}, {3600, 0x90, 62}}},
        {RecordMode::overdub,
         {{3200, 0x90, 50}, {3300, 0x90, 60}, {3350, 0x80, 50}, {3400, 0x80, 60}, {3500, 0x90, 62}, {3600, 0x90, 62}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        // The old note on track 2 of pattern 0 survives only in overdub, where it is merged in
        // tick order with the new notes.
        writeTrack(0, 2, {noteOn(3200, 50), noteOff(3350, 50)});
        state->currentTrack = 2;
        recordFromStart(transport, c.mode);
        // Recording from the start begins one count-in bar of 768 ticks before bar 1.
        EXPECT_EQ(state->position.load(), 3072u - 768);
        play(kTwoNotes);
        runWindow(300);
        stopButton(transport);
        EXPECT_EQ(track(0, 2), c.expected);
        EXPECT_EQ(state->recording.load(), 0);
        EXPECT_TRUE(poolConsistent(*state));
    }
}

TEST_F(RecordTest, CountInOfOneAndTwoBarsAndEarlyNotesSnapToBarOne) {
    struct Case {
        bool twoBars;
        uint32_t start;
    };
    // One bar of count-in starts at 2304, two at 1536.
    for (const Case c : {Case{false, 3072 - 768}, Case{true, 3072 - 1536}}) {
        SCOPED_TRACE(c.twoBars);
        clearTrack(*state, 0, 0);
        transport.twoBarCountIn = c.twoBars;
        recordFromStart(transport, RecordMode::replace);
        EXPECT_EQ(state->position.load(), c.start);
        EXPECT_EQ(state->recordEnabled.load(), 1);
        EXPECT_EQ(state->stopped.load(), 0);
        play({{3072 - 30, {0x90, 40, 100}}, {3072 - 10, {0x90, 41, 100}}, {3072 + 5, {0x80, 41, 0}},
              {3100, {0x80, 40, 0}}});
        runWindow(100);
        stopButton(transport);
        // The note 10 ticks early lands on bar 1 with its note-off moved as far; 30 early stays.
        EXPECT_EQ(track(0, 0), (std::vector<Heard>{{3042, 0x90, 40}, {3072, 0x90, 41}, {3087, 0x80, 41},
                                                   {3100, 0x80, 40}}));
        EXPECT_TRUE(poolConsistent(*state));
    }
}

// The locators punch in at 4000 and out at 5000; the note at 3700, played before the punch-in, is
// not stored.
TEST_F(RecordTest, PunchBetweenTheLocatorsKeepsWhatLiesOutside) {
    writeTrack(0, 0, {noteOn(3500, 50), noteOff(3600, 50), noteOn(4200, 52), noteOff(4300, 52), noteOn(5500, 54),
                      noteOff(5600, 54)});
    state->leftLocator.store(4000);
    state->rightLocator.store(5000);
    ASSERT_TRUE(togglePunch(transport));
    playFromStart(transport);
    // Played before the punch-in, inside it, and one held across the punch-out.
    play({{3700, {0x90, 70, 100}}, {3750, {0x80, 70, 0}}, {4500, {0x90, 60, 100}}, {4600, {0x80, 60, 0}},
          {4800, {0x90, 61, 100}}});
    // Runs past the right locator, so recording ends by itself without a stop.
    runWindow(1000);
    EXPECT_EQ(state->recording.load(), 0);
    // The old note inside the range went with its note-off; the held one ends just before the
    // punch-out.
    EXPECT_EQ(track(0, 0), (std::vector<Heard>{{3500, 0x90, 50},
                                               {3600, 0x80, 50},
                                               {4500, 0x90, 60},
                                               {4600, 0x80, 60},
                                               {4800, 0x90, 61},
                                               {4999, 0x80, 61},
                                               {5500, 0x90, 54},
                                               {5600, 0x80, 54}}));
    // The mute set for the punch is cleared again when it ends.
    EXPECT_EQ(trackSlot(*state, 0, 0).mute, 0);
    EXPECT_TRUE(poolConsistent(*state));
}

TEST_F(RecordTest, PunchWithNothingPlayedStillErasesTheRange) {
    writeTrack(0, 0, {noteOn(3500, 50), noteOff(3600, 50), noteOn(4200, 52), controller(4300, 7, 10)});
    state->leftLocator.store(4000);
    state->rightLocator.store(5000);
    ASSERT_TRUE(togglePunch(transport));
    playFromStart(transport);
    runWindow(5500);  // past the right locator
    EXPECT_EQ(state->recording.load(), 0);
    // The controller at 4300 goes too: the punch erases every event in the range, not only notes.
    EXPECT_EQ(track(0, 0), (std::vector<Heard>{{3500, 0x90, 50}, {3600, 0x80, 50}}));
    EXPECT_TRUE(poolConsistent(*state));
}

// Three passes of the cycle are recorded; dropping the last take before the third pass removes key
// 62, and the merge puts all kept notes at their played tick.
TEST_F(RecordTest, TakesOfThreeCyclePassesAreMergedUnlessDropped) {
    struct Case {
        bool dropSecond;
        std::vector<int> keys;
    };
    for (const Case& c : {Case{false, {60, 62, 64}}, Case{true, {60, 64}}}) {
        SCOPED_TRACE(c.dropSecond);
        clearTrack(*state, 0, 0);
        state->leftLocator.store(3072);
        state->rightLocator.store(3840);
        // The second case reuses the state, so the cycle is switched on only if it is off.
        if (!state->cycleOn.load()) {
            ASSERT_TRUE(toggleCycle(transport));
        }
        recordFromStart(transport, RecordMode::replace);
        EXPECT_EQ(state->takesMode, 1);
        const std::vector<uint8_t> keys = {60, 62, 64};
        for (int pass = 0; pass < 3; ++pass) {
            // On past the jump back to the left locator.
            for (int ms = 0; state->position.load() > 3500; ++ms) {
                ASSERT_LT(ms, 1000) << "no jump back in pass " << pass << " stopped " << state->stopped.load()
                                    << " position " << state->position.load() << " takes " << state->takesRecorded.load();
                advance(1);
            }
            // pass is 2 at the start of the third pass, so the take dropped is that of the second.
            if (pass == 2 && c.dropSecond) dropLastTake(transport);
            play({{3200, {0x90, keys[pass], 100}}, {3300, {0x80, keys[pass], 0}}});
            ASSERT_TRUE(runUntil(3800));
        }
        // The test expects 0b11 here whether or not a take was dropped.
        EXPECT_EQ(state->takesRecorded.load(), 0b11);
        stopButton(transport);
        std::vector<int> merged;
        std::vector<uint32_t> ticks;
        for (const Heard& h : track(0, 0))
            if (h.status == 0x90) {
                merged.push_back(h.key);
                ticks.push_back(h.tick);
            }
        std::sort(merged.begin(), merged.end());
        EXPECT_EQ(merged, c.keys);
        for (uint32_t t : ticks) EXPECT_EQ(t, 3200u);
        // After the merge every track of the take pattern is empty again.
        for (int i = 0; i < kTracksPerPattern; ++i) EXPECT_EQ(trackSlot(*state, kTakePattern, i).hasData, 0) << i;
        EXPECT_EQ(state->takesMode, 0);
        EXPECT_TRUE(poolConsistent(*state));
    }
}

TEST_F(RecordTest, RecordAtOnceNamesAnEmptyTrackByWhetherTheMixerIsOpen) {
    struct Case {
        bool mixerOpen;
        const char* name;
    };
    // The names are ten characters, as track names are stored.
    for (const Case c : {Case{false, " recorded "}, Case{true, "mixer data"}}) {
        clearTrack(*state, 0, 0);
        transport.mixerOpen = c.mixerOpen;
        playFromStart(transport);
        recordToggle(transport, false);
        EXPECT_EQ(state->recordEnabled.load(), 1);
        play({{3300, {0x90, 60, 100}}, {3400, {0x80, 60, 0}}});
        runWindow(50);
        recordToggle(transport, false);
        EXPECT_EQ(state->recording.load(), 0);
        EXPECT_EQ(std::string(trackSlot(*state, 0, 0).name), c.name);
        EXPECT_EQ(track(0, 0), (std::vector<Heard>{{3300, 0x90, 60}, {3400, 0x80, 60}}));
        stopButton(transport);
        EXPECT_TRUE(poolConsistent(*state));
    }
}

// Record while stopped only arms; continue then enables recording and clears the arm.
TEST_F(RecordTest, RecordAtOnceWhileStoppedArmsUntilContinue) {
    locate(transport, 3072);
    recordToggle(transport, false);
    EXPECT_EQ(state->recordArmed.load(), 1);
    EXPECT_EQ(state->recordEnabled.load(), 0);
    pauseContinue(transport);
    EXPECT_EQ(state->recordEnabled.load(), 1);
    EXPECT_EQ(state->recordArmed.load(), 0);
    play({{3300, {0x90, 60, 100}}});
    runWindow(50);
    const uint32_t stoppedAt = state->position.load();
    stopButton(transport);
    // The key still held at the stop ends there (a note never ends before it begins).
    EXPECT_EQ(track(0, 0), (std::vector<Heard>{{3300, 0x90, 60}, {std::max(stoppedAt - 1, 3300u), 0x80, 60}}));
}

TEST_F(RecordTest, IncompleteSystemExclusiveIsNotStored) {
    recordFromStart(transport, RecordMode::replace);
    // More than an input buffer holds, with no end: the buffer comes back with it open.
    std::vector<uint8_t> open(3000, 0x01);
    open[0] = 0xF0;
    play({{3300, {0x90, 60, 100}}, {3400, open}});
    runWindow(50);
    stopButton(transport);
    // Nothing of the take is stored, the note at 3300 included.
    EXPECT_EQ(trackSlot(*state, 0, 0).hasData, 0);
    EXPECT_EQ(shown(), (std::vector<std::string>{"SYS EX message incomplete!\nRecording will not be stored!"}));
    EXPECT_TRUE(poolConsistent(*state));
}

TEST_F(RecordTest, SystemExclusiveIsReported) {
    recordFromStart(transport, RecordMode::replace);
    play({{3300, {0xF0, 0x43, 0x10, 0x4C, 0xF7}}});
    runWindow(50);
    stopButton(transport);
    EXPECT_EQ(trackSlot(*state, 0, 0).hasData, 1);
    // The five bytes of one complete message arrive as one chunk.
    EXPECT_EQ(shown(), (std::vector<std::string>{"SYSEX recorded!\n5 bytes in 1 chunks"}));
    EXPECT_TRUE(poolConsistent(*state));
}

}  // namespace

namespace {

// recordToggle with shift punches in at about 3500 and replaces from there: the old note at 3700
// goes, the one at 3300 stays.
TEST_F(RecordTest, ManualPunchWithShiftReplacesFromWhereItStarted) {
    writeTrack(0, 0, {noteOn(3300, 50), noteOff(3350, 50), noteOn(3700, 52), noteOff(3750, 52)});
    playFromStart(transport);
    ASSERT_TRUE(runUntil(3500));
    const uint32_t punchIn = state->position.load();
    recordToggle(transport, true);
    EXPECT_EQ(trackSlot(*state, 0, 0).mute, 1);  // the old take is silent while punched in
    play({{3800, {0x90, 60, 100}}, {3850, {0x80, 60, 0}}});
    ASSERT_TRUE(runUntil(4000));
    recordToggle(transport, false);
    const uint32_t punchOut = state->position.load();
    EXPECT_EQ(trackSlot(*state, 0, 0).mute, 0);
    std::vector<Heard> expected = {{3300, 0x90, 50}, {3350, 0x80, 50}, {3800, 0x90, 60}, {3850, 0x80, 60}};
    // The punch positions are printed only if the comparison fails.
    EXPECT_EQ(track(0, 0), expected) << "punch " << punchIn << ".." << punchOut;
    EXPECT_TRUE(poolConsistent(*state));
}

TEST_F(RecordTest, RunningOutOfMemoryStopsAndKeepsThePoolWhole) {
    // Leaves a few free blocks by filling another pattern's track.
    const uint32_t keep = 4;
    fillPoolLeaving(keep);
    ASSERT_LE(state->freeBlocks, keep + 1);
    recordFromStart(transport, RecordMode::replace);
    // A note every 4 ticks until the transport stops for lack of blocks, at most 600.
    for (uint32_t n = 0; n < 600 && state->stopped.load() == 0; ++n) {
        playInto(3072 + n * 4, {0x90, uint8_t(n % 100), 100});
        runWindow(10);
    }
    runWindow(50);
    EXPECT_EQ(state->stopped.load(), 1);
    EXPECT_EQ(state->recording.load(), 0);
    EXPECT_EQ(state->memoryAvailable.load(), 1);
    EXPECT_TRUE(poolConsistent(*state));
}

// Merging an overdub builds the whole track anew: with room for the take but not for the
// track, the performance is kept in the take pattern and the user is told.
TEST_F(RecordTest, OverdubWithoutRoomToMergeIsKeptAndReported) {
    Events big;
    // 1280 controllers, one per tick, make a track of many blocks.
    for (uint32_t i = 0; i < 40 * 32; ++i) big.push_back(controller(3072 + i, 7, 1));
    writeTrack(0, 2, big);
    const uint32_t trackBlocks = trackSlot(*state, 0, 2).blockCount;
    // Leaves ten blocks fewer than the track uses: room for the short take but not for a second
    // copy of the whole track.
    const uint32_t keep = trackBlocks - 10;
    fillPoolLeaving(keep);
    ASSERT_GT(state->freeBlocks, 1 + 10u) << "room for the take";
    ASSERT_LT(state->freeBlocks, trackBlocks + 1) << "no room for the merged track";
    const uint32_t freeBefore = state->freeBlocks;

    state->currentTrack = 2;
    recordFromStart(transport, RecordMode::overdub);
    play(kTwoNotes);
    runWindow(300);
    stopButton(transport);
    // The message is counted, not matched exactly, and must appear once.
    EXPECT_EQ(std::count(shown().begin(), shown().end(), kNoMemoryLeftMessage), 1);
    EXPECT_EQ(track(0, 2).size(), big.size()) << "the track is as it was";
    // The take is kept in the last track of the take pattern.
    EXPECT_EQ(track(kTakePattern, kTracksPerPattern - 1),
              (std::vector<Heard>{{3300, 0x90, 60}, {3400, 0x80, 60}, {3500, 0x90, 62}, {3600, 0x90, 62}}));
    EXPECT_TRUE(poolConsistent(*state));

    // The next recording starts without it.
    recordFromStart(transport, RecordMode::overdub);
    stopButton(transport);
    EXPECT_FALSE(trackSlot(*state, kTakePattern, kTracksPerPattern - 1).hasData);
    EXPECT_EQ(state->freeBlocks, freeBefore);
    EXPECT_TRUE(poolConsistent(*state));
}

TEST_F(RecordTest, RecordFromStartAsksBeforeReplacingWhileTheMixerIsOpen) {
    struct Case {
        Answer answer;
        bool started;
        size_t events;  // the old note's two records and the new one's, ended at the stop
    };
    // The answer is read through a static because the lambda captures nothing.
    static Answer answer;
    transport.ask = [](const char*, bool) { return answer; };
    transport.mixerOpen = true;
    // Yes leaves four records, the old note with the new one; no leaves two, the new note alone;
    // cancel starts nothing and the old two stay.
    for (const Case c : {Case{Answer::yes, true, 4}, Case{Answer::no, true, 2}, Case{Answer::cancel, false, 2}}) {
        clearTrack(*state, 0, 0);
        writeTrack(0, 0, {noteOn(3200, 50), noteOff(3350, 50)});
        answer = c.answer;
        recordFromStartAsking(transport);
        EXPECT_EQ(state->recording.load(), c.started ? 1 : 0);
        if (c.started) {
            play({{3300, {0x90, 60, 100}}});
            runWindow(50);
        }
        stopButton(transport);
        EXPECT_EQ(track(0, 0).size(), c.events) << int(c.answer);
        EXPECT_TRUE(poolConsistent(*state));
    }
}

}  // namespace

namespace {

// Switching on internal recording asks once at the record start; yes keeps the source and the
// click off, no switches the source off and brings back click, reset-on-stop and thru.
TEST_F(RecordTest, InternalRecordingIsConfirmedOrSwitchedOff) {
    struct Case {
        Answer answer;
        uint8_t sourceAfter;
        uint8_t clickAfter;
    };
    static Answer answer;
    static std::vector<std::string> asked;
    transport.ask = [](const char* text, bool) {
        asked.push_back(text);
        return answer;
    };
    for (const Case c : {Case{Answer::yes, 1, 0}, Case{Answer::no, 0, 1}}) {
        asked.clear();
        state->clickOn = 1;
        state->thruOn.store(1);
        transport.resetOnStop = true;
        // Switching internal recording on clears the click and thru set just before, as the No
        // case shows by restoring them.
        setInternalRecording(transport, true, 1);
        answer = c.answer;
        recordFromStart(transport, RecordMode::replace);
        EXPECT_EQ(asked, (std::vector<std::string>{kInternalRecordingQuestion}));
        EXPECT_EQ(state->internalRecordSource, c.sourceAfter);
        EXPECT_EQ(state->clickOn, c.clickAfter);
        EXPECT_EQ(transport.resetOnStop, c.answer == Answer::no);
        EXPECT_EQ(state->thruOn.load(), c.answer == Answer::no ? 1 : 0) << "No brings back what switching on cleared";
        EXPECT_EQ(state->recording.load(), 1);
        stopButton(transport);
    }
}

// With external sync on and a stop received from the input, the next window stops the transport
// and clears the flag.
TEST_F(RecordTest, ExternalStopFromTheInputStopsTheTransport) {
    state->externalSync.store(1);
    state->syncStopReceived.store(1);
    locate(transport, 4000);
    state->stopped.store(0);
    runWindow(10);
    EXPECT_EQ(state->stopped.load(), 1);
    EXPECT_EQ(state->syncStopReceived.load(), 0);
}

}  // namespace

/*
 * Tests that a stopped recording becomes one step of the undo history: undo brings back the track
 * as it stood before the take, redo brings the take back, and the event pool must stay consistent
 * after each. The RecordUndo fixture points the transport at its own UndoHistory in SetUp, and
 * startHere has to be called once the tracks are prepared, so that the history starts from that
 * song state. Other cases cover a punch with nothing played, a song-mode take spread over three
 * entries, the track's quantize value, and a history cap too small for the step.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "history/undo_history.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "tests/transport/transport_harness.h"
#include "transport/quantize.h"
#include "transport/record_start.h"
#include "transport/record_store.h"
#include "transport/song_mode.h"
#include "transport/transport_control.h"

namespace {

// The entries are 6144 ticks apart, starting at 3072: 3072 + 6144 = 9216 and 9216 + 6144 = 15360.
constexpr uint32_t kEntry1 = 9216;  // where entries 1 and 2 of the fresh arrangement start
constexpr uint32_t kEntry2 = 15360;

// Stored recordings as steps of the program's undo history, and the track's quantize value.
struct RecordUndo : TransportTest {
    UndoHistory history;

    void SetUp() override {
        TransportTest::SetUp();
        // Every take stored in these tests lands in this history through this pointer.
        transport.history = &history;
    }
    // The song as it stands is where the history starts.
    void startHere() { resetHistory(history, *state); }
    // Reads the event chain of one track in one pattern, starting at the slot's first event; ticks
    // reads pattern 0 and keeps only each event's tick.
    Events records(int track, int pattern = 0) {
        return chainRecords(*state, trackSlot(*state, pattern, track).firstEvent);
    }
    std::vector<uint32_t> ticks(int track) { return chainTicks(*state, trackSlot(*state, 0, track).firstEvent); }
    // From the start with a count-in, two notes played, stopped.
    void recordTwoNotes(RecordMode mode) {
        // Two 100-tick notes, 60 at 3300 and 62 at 3500, then 300 ms more before stop; the
        // assertion makes sure the take has ended before callers look at the history.
        recordFromStart(transport, mode);
        playInto(3300, {0x90, 60, 100});
        playInto(3400, {0x80, 60, 0});
        playInto(3500, {0x90, 62, 90});
        playInto(3600, {0x80, 62, 0});
        runWindow(300);
        stopButton(transport);
        ASSERT_EQ(state->recording.load(), 0);
    }
};

// The old track holds a controller among its notes, so a restored track must match more than
// notes; its notes lie on both sides of the take's 3300 to 3600.
const Events kOldTrack = {noteOn(3100, 50), controller(3150, 7, 90), noteOff(3350, 50), noteOn(3700, 52),
                          noteOff(3800, 52)};

TEST_F(RecordUndo, UndoRestoresTheTrackARecordingReplacedOrOverdubbedAndRedoBringsTheTake) {
    // Each pass rewrites track 2 and restarts the history, so the overdub pass does not see the
    // replace pass's step.
    for (RecordMode mode : {RecordMode::replace, RecordMode::overdub}) {
        SCOPED_TRACE(int(mode));
        writeTrack(0, 2, kOldTrack);
        state->currentTrack = 2;
        startHere();
        recordTwoNotes(mode);
        const Events recorded = records(2);
        ASSERT_FALSE(sameRecords(recorded, kOldTrack));
        ASSERT_NE(nextUndo(history), nullptr);
        EXPECT_TRUE(nextUndo(history)->recording);
        // Indexes show 1-based: pattern index 0 reads "pattern 1" and track index 2 reads "track
        // 3".
        EXPECT_EQ(stepDescription(*nextUndo(history)), "Recording, pattern 1 track 3");

        ASSERT_EQ(undoStep(history, *state), ExchangeResult::done);
        EXPECT_TRUE(sameRecords(records(2), kOldTrack));
        EXPECT_TRUE(poolConsistent(*state));
        EXPECT_EQ(undoStep(history, *state), ExchangeResult::nothing) << "the take is the only step";
        ASSERT_EQ(redoStep(history, *state), ExchangeResult::done);
        EXPECT_TRUE(sameRecords(records(2), recorded));
        EXPECT_TRUE(poolConsistent(*state));
    }
}

TEST_F(RecordUndo, UndoEmptiesATrackThatATakeFilledAlsoAfterACycle) {
    for (bool cycle : {false, true}) {
        SCOPED_TRACE(cycle);
        clearTrack(*state, 0, 0);
        state->currentTrack = 0;
        state->leftLocator.store(3072);
        state->rightLocator.store(3840);
        // Toggling flips the cycle, so it is only pressed when its state differs from the pass's
        // wish.
        if (bool(state->cycleOn.load()) != cycle) {
            ASSERT_TRUE(toggleCycle(transport));
        }
        startHere();
        recordFromStart(transport, RecordMode::replace);
        const int passes = cycle ? 3 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            // After the first pass, waits up to 1000 ms for the cycle to jump back below 3500, so
            // the next notes at 3200 fall in the new pass.
            for (int ms = 0; cycle && pass > 0 && state->position.load() > 3500; ++ms) {
                ASSERT_LT(ms, 1000) << "no jump back in pass " << pass;
                advance(1);
            }
            // The key rises by one per pass (60, 61, 62), so each pass's note differs.
            playInto(3200, {0x90, uint8_t(60 + pass), 100});
            playInto(3300, {0x80, uint8_t(60 + pass), 0});
            ASSERT_TRUE(runUntil(3800));
        }
        stopButton(transport);
        ASSERT_TRUE(trackSlot(*state, 0, 0).hasData);
        const Events taken = records(0);

        ASSERT_EQ(undoStep(history, *state), ExchangeResult::done);
        EXPECT_FALSE(trackSlot(*state, 0, 0).hasData) << "the track is empty again";
        EXPECT_TRUE(poolConsistent(*state));
        ASSERT_EQ(redoStep(history, *state), ExchangeResult::done);
        EXPECT_TRUE(sameRecords(records(0), taken));
        EXPECT_TRUE(poolConsistent(*state));
    }
}

TEST_F(RecordUndo, UndoRestoresWhatAPunchWithNothingPlayedErased) {
    writeTrack(0, 0, kOldTrack);
    startHere();
    state->leftLocator.store(3300);
    state->rightLocator.store(3750);
    ASSERT_TRUE(togglePunch(transport));
    playFromStart(transport);
    runWindow(4000);
    ASSERT_EQ(state->recording.load(), 0);
    // The punch from 3300 to 3750 erased the note-on at 3700 and with it its note-off at 3800
    // outside the range; the note-off at 3350 inside the range stays because its note-on at 3100
    // lies before the punch-in.
    EXPECT_EQ(ticks(0), (std::vector<uint32_t>{3100, 3150, 3350}));
    ASSERT_EQ(undoStep(history, *state), ExchangeResult::done);
    EXPECT_TRUE(sameRecords(records(0), kOldTrack));
    EXPECT_TRUE(poolConsistent(*state));
}

TEST_F(RecordUndo, ASongModeTakeOverSeveralEntriesIsOneStepThatOneUndoTakesBack) {
    ASSERT_TRUE(toggleSongMode(transport));
    setEntryPattern(transport, 1, 2);
    setEntryPattern(transport, 2, 3);
    for (int p = 0; p < 3; ++p) writeTrack(p, 0, kOldTrack);
    state->currentTrack = 0;
    startHere();
    locate(transport, 3072);
    recordFromStart(transport, RecordMode::overdub);
    // One note 300 ticks into each of entries 0, 1 and 2.
    for (uint32_t entryStart : {3072u, kEntry1, kEntry2}) {
        playInto(entryStart + 300, {0x90, 64, 100});
        playInto(entryStart + 400, {0x80, 64, 0});
    }
    ASSERT_TRUE(runUntil(kEntry2 + 500));
    stopButton(transport);
    for (int p = 0; p < 3; ++p) ASSERT_FALSE(sameRecords(records(0, p), kOldTrack)) << "pattern " << p;
    // One step holds the take for all three patterns' tracks, so a single undo restores each of
    // them.
    ASSERT_EQ(history.steps.size(), 1u);
    EXPECT_EQ(stepDescription(history.steps.front()), "Recording, 3 tracks");

    ASSERT_EQ(undoStep(history, *state), ExchangeResult::done);
    for (int p = 0; p < 3; ++p) EXPECT_TRUE(sameRecords(records(0, p), kOldTrack)) << "pattern " << p;
    EXPECT_TRUE(poolConsistent(*state));
}

TEST_F(RecordUndo, TheTracksQuantizeAppliesToTheNewNotesOnly) {
    struct Case {
        const char* name;
        QuantizeSettings settings;
        RecordMode mode;
        std::vector<uint32_t> expected;
    };
    // Played at 3300 (bar 1 + 228, quantized to + 240) and 3500 (+ 428 to + 432).
    const Case cases[] = {
        {"replace, tight", {}, RecordMode::replace, {3312, 3412, 3504, 3604}},
        {"replace, half strength", {QuantizeMethod::tight, 50, 0}, RecordMode::replace, {3306, 3406, 3502, 3602}},
        {"overdub keeps the old notes where they were", {}, RecordMode::overdub,
         {3100, 3150, 3312, 3350, 3412, 3504, 3604, 3700, 3800}},
    };
    // A note-off moves with its note-on, keeping the length: tight moves 3300 by 12 to 3312 and
    // 3400 to 3412, strength 50 moves them by 6.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeTrack(0, 0, kOldTrack);
        // With 16 steps in a 768-tick bar the grid is 48 ticks: 3300 is bar + 228, nearest step
        // 240; 3500 is bar + 428, nearest step 432.
        trackSlot(*state, 0, 0).quantize = 16;
        transport.quantize = c.settings;
        recordTwoNotes(c.mode);
        EXPECT_EQ(ticks(0), c.expected);
        EXPECT_TRUE(poolConsistent(*state));
    }
    // The shifts are remembered: no quantize gives back what was played.
    quantizeChain(*state, trackSlot(*state, 0, 0).firstEvent, 0, {});
    EXPECT_EQ(ticks(0), (std::vector<uint32_t>{3100, 3150, 3300, 3350, 3400, 3500, 3600, 3700, 3800}));
}

TEST_F(RecordUndo, TheHistoryTakesNoBlocksATakeNeedsAndAStepOverTheCapIsReported) {
    const Events old = controllers(400, 3072, 2);
    writeTrack(0, 0, old);
    const uint32_t blocks = trackSlot(*state, 0, 0).blockCount;
    // After the recording's block: room to merge it, not to copy the old track as well.
    const uint32_t keep = blocks + 3;
    // Track 0 of pattern 5 is filled with controllers sized so that exactly keep blocks stay free,
    // as the assertion checks.
    writeTrack(5, 0, controllers(int((state->freeBlocks - keep) * 32 - 1), 3072, 0));
    ASSERT_EQ(state->freeBlocks, keep);
    startHere();
    recordTwoNotes(RecordMode::overdub);
    // No message is shown, and the undo below still restores the old track.
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(ticks(0).size(), old.size() + 4);
    ASSERT_EQ(undoStep(history, *state), ExchangeResult::done);
    EXPECT_TRUE(sameRecords(records(0), old));
    EXPECT_TRUE(poolConsistent(*state));

    // With the cap lowered, the step does not fit: the message is shown and both undo and redo are
    // empty, while the take itself stays in the track.
    setHistoryCap(history, 64);
    recordTwoNotes(RecordMode::overdub);
    EXPECT_EQ(shown(), (std::vector<std::string>{kUndoWontWorkMessage}));
    EXPECT_EQ(nextUndo(history), nullptr);
    EXPECT_EQ(nextRedo(history), nullptr);
    EXPECT_EQ(ticks(0).size(), old.size() + 4);
    EXPECT_TRUE(poolConsistent(*state));
}

}  // namespace

/*
 * Tests the undo history over a song state. Each change made to the state is turned into one step
 * by recordChanges, which compares the state with what the history last saw and stores the parts
 * that were replaced. undoStep and redoStep swap those stored parts with the current ones and move
 * through the list of steps. The fixture resets the history before every test, and its helpers
 * write a track and record it as a step. The tests cover step names, walking back and forth, note
 * selection, the size cap, one-step mode and a pool too full for a swap.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history/undo_history.h"
#include "song/chain.h"
#include "song/note_selection.h"
#include "song/song_structure.h"
#include "tests/support/chain_fixture.h"
#include "tests/support/pool_checker.h"

namespace {

// Two note-on/note-off pairs, the first starting at tick 3072.
const Events kNotes = {noteOn(3072, 60), noteOff(3100, 60), noteOn(3200, 62), noteOff(3300, 62)};

struct UndoHistoryTest : ::testing::Test, ChainFixture {
    UndoHistory history;
    // Each test starts with no steps, so the first recordChanges only sees the changes made inside
    // that test.
    void SetUp() override { resetHistory(history, state); }
    // The event records of a slot's chain, read from its first event, for comparing with an
    // expected list.
    Events records(int pattern, int track) { return chainRecords(state, slot(pattern, track).firstEvent); }
    // The track written anew as one step.
    StepResult step(int pattern, int track, const Events& events, const char* name = "Event list") {
        // The whole track is replaced before recording, so the step holds the track as it was
        // before this call.
        writeTrack(pattern, track, events);
        return recordChanges(history, state, name);
    }
};

// The cases run in order on the same state. Each case is recorded before the next one starts, so
// each step holds only its own change. The description adds where the change is, numbered from 1:
// pattern 1 track 2 becomes "pattern 2 track 3". Tracks of one pattern are given as a count,
// tracks of several patterns as a bare count. A pattern name counts as the arrangement.
TEST_F(UndoHistoryTest, EachStepNamesItselfAndThePartsItHolds) {
    struct Case {
        const char* what;
        void (*change)(UndoHistoryTest&);
        const char* description;
    };
    const Case cases[] = {
        {"one track", [](UndoHistoryTest& t) { t.writeTrack(1, 2, kNotes); }, "Mirror Pitches, pattern 2 track 3"},
        {"two tracks of a pattern",
         [](UndoHistoryTest& t) {
             t.slot(0, 0).channel = 3;
             t.slot(0, 5).mute = 1;
         },
         "Mirror Pitches, pattern 1, 2 tracks"},
        {"tracks of two patterns",
         [](UndoHistoryTest& t) {
             t.slot(0, 0).transpose = 5;
             t.slot(kParallelPattern, 0).transpose = 5;
         },
         "Mirror Pitches, 2 tracks"},
        {"the parallel pattern", [](UndoHistoryTest& t) { t.slot(kParallelPattern, 23).delay = 4; },
         "Mirror Pitches, parallel pattern track 24"},
        {"the arrangement", [](UndoHistoryTest& t) { t.state.arrangementTable[3].transpose = 2; },
         "Mirror Pitches, arrangement"},
        {"a pattern name", [](UndoHistoryTest& t) { t.state.patternTable[4].name[0] = 'X'; }, "Mirror Pitches, arrangement"},
        {"the tempo track",
         [](UndoHistoryTest& t) { storeConductorRecords(t.state, t.state.tempoTrack, {makeRecord(kStatusTempo, 0, 90)}); },
         "Mirror Pitches, tempo and signature tracks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change(*this);
        // nextUndo is the step just recorded, because nothing was undone in between.
        ASSERT_EQ(recordChanges(history, state, "Mirror Pitches"), StepResult::kept);
        EXPECT_EQ(stepDescription(*nextUndo(history)), c.description);
    }
    EXPECT_TRUE(poolConsistent(state));
}

// Three steps are made. The first two undos take back the step on track 1 and then the controller
// step. The redo brings the controller step back, which leaves the track 1 step ahead. The new
// step on track 2 discards it, so the steps are the two track 0 steps and the new one.
TEST_F(UndoHistoryTest, UndoAndRedoWalkTheStepsAndANewChangeDropsThoseAhead) {
    ASSERT_EQ(step(0, 0, kNotes), StepResult::kept);
    ASSERT_EQ(step(0, 0, {controller(3072, 7, 1)}), StepResult::kept);
    ASSERT_EQ(step(0, 1, kNotes), StepResult::kept);
    // The state is unchanged, so no step is added and the history stays at three steps.
    EXPECT_EQ(recordChanges(history, state, "Nothing"), StepResult::none) << "no change, no step";

    ASSERT_EQ(undoStep(history, state), ExchangeResult::done);
    // Undoing the newest step brings track 1 back to empty.
    EXPECT_FALSE(slot(0, 1).hasData);
    ASSERT_EQ(undoStep(history, state), ExchangeResult::done);
    EXPECT_TRUE(sameRecords(records(0, 0), kNotes));
    ASSERT_EQ(redoStep(history, state), ExchangeResult::done);
    EXPECT_TRUE(sameRecords(records(0, 0), {controller(3072, 7, 1)}));
    ASSERT_EQ(step(0, 2, kNotes), StepResult::kept);
    EXPECT_EQ(nextRedo(history), nullptr) << "the track 2 step ahead is gone";
    EXPECT_EQ(history.steps.size(), 3u);
    EXPECT_TRUE(poolConsistent(state));
}

TEST_F(UndoHistoryTest, SelectingNotesIsNoStepAndStaysOutOfTheNextOne) {
    ASSERT_EQ(step(0, 0, kNotes), StepResult::kept);
    // Marks the first note of track 0 as selected. The check below shows this alone is not a
    // change.
    setNoteSelected(*nextEvent(state, slot(0, 0).firstEvent), true);
    EXPECT_EQ(recordChanges(history, state, "Grid"), StepResult::none);
    slot(0, 0).channel = 2;
    ASSERT_EQ(recordChanges(history, state, "Track list"), StepResult::kept);
    ASSERT_EQ(undoStep(history, state), ExchangeResult::done);
    EXPECT_EQ(slot(0, 0).channel, 0);
    // Undoing the channel change does not touch the note's selected flag.
    EXPECT_TRUE(noteSelected(*nextEvent(state, slot(0, 0).firstEvent))) << "the selection as it was just before";
}

// A step holds the records its change replaced. Each of the four steps on tracks 0 to 3 holds 100
// controller records, so each is larger than 100 records. A cap of two and a half such steps keeps
// only the newest two. After that, track 1 keeps kNotes, because its step was discarded, while
// tracks 2 and 3 go back to 100 records.
TEST_F(UndoHistoryTest, TheCapDropsTheOldestAndAStepOverItIsRefused) {
    // A step holds what the change replaced: here four tracks of 100 events, one by one.
    for (int t = 0; t < 4; ++t) writeTrack(0, t, controllers(100));
    ASSERT_EQ(recordChanges(history, state, "Load Pattern"), StepResult::kept);
    for (int t = 0; t < 4; ++t) ASSERT_EQ(step(0, t, kNotes), StepResult::kept);
    const size_t oneStep = history.steps.back().bytes;
    ASSERT_GT(oneStep, 100 * sizeof(EventRecord));
    setHistoryCap(history, 2 * oneStep + oneStep / 2);
    EXPECT_EQ(history.steps.size(), 2u) << "the two newest fit";
    ASSERT_EQ(undoStep(history, state), ExchangeResult::done);
    ASSERT_EQ(undoStep(history, state), ExchangeResult::done);
    EXPECT_EQ(undoStep(history, state), ExchangeResult::nothing);
    EXPECT_TRUE(sameRecords(records(0, 1), kNotes)) << "the oldest steps went";
    EXPECT_EQ(records(0, 2).size(), 100u);

    // This step holds the empty track that was replaced, so it is small and fits the cap.
    ASSERT_EQ(step(0, 5, controllers(2000)), StepResult::kept) << "it replaced an empty track";
    // Saved so the check below can show that a step refused as too big still changes the position.
    const uint64_t position = history.position;
    clearTrack(state, 0, 5);
    // Clearing the track would need a step holding its 2000 records, which is over the cap. The
    // whole history is then emptied.
    EXPECT_EQ(recordChanges(history, state, "Clear Track"), StepResult::tooBig);
    EXPECT_TRUE(history.steps.empty()) << "no way back past a step that was not kept";
    EXPECT_NE(history.position, position) << "the song counts as changed all the same";
    EXPECT_FALSE(slot(0, 5).hasData);
    EXPECT_TRUE(poolConsistent(state));
}

TEST_F(UndoHistoryTest, OneStepKeepsTheNewestAndUndoExchangesItBackAndForth) {
    ASSERT_EQ(step(0, 0, kNotes), StepResult::kept);
    ASSERT_EQ(step(0, 1, kNotes), StepResult::kept);
    // Turning on one-step mode trims the history to the newest step, and each later step replaces
    // that one.
    setOneStep(history, true);
    EXPECT_EQ(history.steps.size(), 1u);
    ASSERT_EQ(step(0, 2, kNotes), StepResult::kept);
    EXPECT_EQ(history.steps.size(), 1u);
    // Only one step is stored, so a second undo finds nothing and a redo brings back the same
    // step.
    ASSERT_EQ(undoStep(history, state), ExchangeResult::done);
    EXPECT_FALSE(slot(0, 2).hasData);
    EXPECT_EQ(undoStep(history, state), ExchangeResult::nothing);
    ASSERT_EQ(redoStep(history, state), ExchangeResult::done);
    EXPECT_TRUE(slot(0, 2).hasData);
}

// Track 0 holds 600 records, and the step for clearing it holds all of them. Undoing that step
// needs pool blocks for all 600 records.
TEST_F(UndoHistoryTest, AnExchangeThePoolCannotHoldChangesNothing) {
    ASSERT_EQ(step(0, 0, controllers(600)), StepResult::kept);
    clearTrack(state, 0, 0);
    ASSERT_EQ(recordChanges(history, state, "Clear Track"), StepResult::kept);
    // With the pool almost full, the undo fails with noMemory. The track stays empty, the count of
    // free blocks is unchanged and the step is still there.
    occupyAllBut(5);
    const uint32_t free = state.freeBlocks;
    EXPECT_EQ(undoStep(history, state), ExchangeResult::noMemory);
    EXPECT_FALSE(slot(0, 0).hasData);
    EXPECT_EQ(state.freeBlocks, free);
    ASSERT_NE(nextUndo(history), nullptr) << "the step stays for when there is room";
    // Clearing the last track of the take pattern gives back enough blocks for the same undo to
    // succeed.
    clearTrack(state, kTakePattern, kTracksPerPattern - 1);
    ASSERT_EQ(undoStep(history, state), ExchangeResult::done);
    EXPECT_EQ(records(0, 0).size(), 600u);
}

}  // namespace

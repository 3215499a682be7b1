// The copy, segment, delete/keep/transform and check-track commands run from the menu
// command on the real window, each dialog driven once through the modal hook.
#include <gtest/gtest.h>

#include <QDialog>

#include "functions/track_copy/copy_values.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "program/function_locators.h"
#include "resources/command_ids.h"
#include "resources/track_function_templates.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "tests/gui/dialog_command_fixture.h"
#include "tests/gui/real_boxes.h"
#include "tests/gui/setup_dialog_driving.h"
#include "tests/support/chain_fixture.h"
#include "tests/support/event_list.h"

namespace {

// Six events from tick 3072: the notes on 60 and 62 with their note-offs, controller 7 at 3100,
// and controller 10 at 4000, which lies beyond the right locator of 3250 or 3840.
const Events kMelody = {noteOn(3072, 60), controller(3100, 7, 90), noteOff(3200, 60), noteOn(3300, 62),
                        noteOff(3400, 62), controller(4000, 10, 64)};

class TrackFunctionsTest : public DialogCommandFixture {
protected:
    TrackFunctionsTest() : DialogCommandFixture(findTrackFunctionTemplate, 1, 1) {}

    // The field clicked with the left button, one step each, in the dialog shown with its caption.
    static void clickUp(Dialog* dialog, const char* caption, int controlId, int clicks) {
        // shown may be null when no window has the caption; the clicks are still passed with it,
        // and only a window that was found is hidden again.
        QDialog* shown = showDialogWindow(caption);
        for (int i = 0; i < clicks; ++i) clickDialogField(shown, dialog, controlId, Qt::LeftButton);
        if (shown) shown->hide();
    }
};

TEST_F(TrackFunctionsTest, CopyTrackCopiesTheCurrentTrackAndRefusesTheSourceItself) {
    writeTrack(0, 0, kMelody);
    inDialog = [](Dialog* dialog) {
        clickUp(dialog, "Copy Track / Part Copy / Extract", kCopyDestinationTrack, 5);  // track 1 to 6
        saveDialogScreenshot("Copy Track / Part Copy / Extract", "copy_track_dialog.png");
    };
    run(kCopyTrackCommand);
    EXPECT_EQ(dialogShown, "DIALOG_COPY_TRK");
    EXPECT_EQ(events(0, 5), events(0, 0));
    EXPECT_EQ(state().currentTrack, 5) << "the destination becomes the current track";
    EXPECT_TRUE(consistent());

    inDialog = nullptr;  // source and destination both the current track
    run(kCopyTrackCommand);
    // The refusal message appears exactly once, and the refused command leaves the pool
    // consistent.
    EXPECT_EQ(count("Can't copy to source track!"), 1);
    EXPECT_TRUE(consistent());
}

TEST_F(TrackFunctionsTest, ExtractMovesThePartBetweenTheLocatorsAfterMergeCopiedPart) {
    writeTrack(0, 0, kMelody);
    writeTrack(0, 1, {controller(3072, 1, 1)});
    // Locators 3072 and 3250 hold the first three events of kMelody: the note on 60, controller 7
    // and the note-off of 60.
    functionLocators = {3072, 3250};
    inDialog = [](Dialog* dialog) {
        // Mode 2 is the extract; the combo is set and then pressed, and the destination is written
        // into copyValues directly.
        comboSetSelection(dialog, kCopyModeCombo, 2);
        pressDialogButton(dialog, kCopyModeCombo);
        copyValues().destinationTrack = 1;
    };
    run(kCopyTrackCommand);
    EXPECT_EQ(count("Merge copied part?"), 1);
    // Worked through: of 3072, 3100, 3200, 3300, 3400 and 4000, the first three lie between the
    // locators, so the source keeps only the note on 62 and the controller at 4000.
    EXPECT_EQ(events(0, 0), (Evs{{0x90, 3300, 62, 100}, {0x80, 3400, 62, 64}, {0xB0, 4000, 10, 64}}));
    // The destination's single controller plus the three extracted events make four.
    EXPECT_EQ(events(0, 1).size(), 4u);
    EXPECT_TRUE(consistent());
}

// A merge of whole tracks empties the source and an extract takes the part out of it: one
// Undo gives back both tracks as they were.
TEST_F(TrackFunctionsTest, OneUndoGivesBackBothTracksOfAMergeOrAnExtract) {
    // Each case picks a copy mode, what track 1 holds first, and the question expected, or none
    // when no merge is asked.
    struct Case {
        const char* name;
        int mode;
        Events destination;
        const char* question;
    };
    const Case cases[] = {
        {"Merge tracks", 0, {controller(3072, 1, 1)}, "Merge tracks?"},
        {"Extract into an empty track", 2, {}, nullptr},
        {"Extract merged", 2, {controller(3072, 1, 1)}, "Merge copied part?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeTrack(0, 0, kMelody);
        // Track 1 is cleared or rewritten each round, since the state carries over from the case
        // before.
        if (c.destination.empty()) clearTrack(state(), 0, 1);
        else writeTrack(0, 1, c.destination);
        const Evs source = events(0, 0);
        const Evs destination = events(0, 1);
        functionLocators = {3072, 3250};
        // count keeps rising across the cases, so the number before the run is taken and exactly
        // one more is expected after it.
        const int asked = c.question ? count(c.question) : 0;
        inDialog = [&c](Dialog* dialog) {
            comboSetSelection(dialog, kCopyModeCombo, c.mode);
            pressDialogButton(dialog, kCopyModeCombo);
            copyValues().destinationTrack = 1;
        };
        // The copy makes its destination the current track, so track 0 is made current again to be
        // the source.
        state().currentTrack = 0;
        run(kCopyTrackCommand);
        if (c.question) EXPECT_EQ(count(c.question), asked + 1);
        // When the copy changed nothing the Undo check would prove nothing, so this ASSERT ends
        // the whole test there and skips any cases left.
        ASSERT_NE(events(0, 0), source) << "the source changed";
        EXPECT_TRUE(consistent());
        run(kUndoCommand);
        EXPECT_EQ(events(0, 0), source);
        EXPECT_EQ(events(0, 1), destination);
        EXPECT_TRUE(consistent());
    }
}

TEST_F(TrackFunctionsTest, CopyPatternCopiesIntoAnEmptyPatternOnly) {
    writeTrack(0, 3, kMelody);
    inDialog = [](Dialog* dialog) {
        clickUp(dialog, "Copy Pattern", kCopyDestinationPattern, 2);  // pattern 1 to 3
        saveDialogScreenshot("Copy Pattern", "copy_pattern_dialog.png");
    };
    run(kCopyPatternCommand);
    EXPECT_EQ(events(2, 3), events(0, 3));
    EXPECT_EQ(state().currentPattern, 2);
    // Only the source is set back to 0; the destination stays the current pattern, which the first
    // copy made 2.
    inDialog = [](Dialog*) { copyValues().sourcePattern = 0; };
    run(kCopyPatternCommand);  // pattern 0 once more onto the current pattern 2, which now holds data
    EXPECT_EQ(count("Destination pattern must be empty!"), 1);
    EXPECT_TRUE(consistent());
}

TEST_F(TrackFunctionsTest, TrackSegmentCopiesAndAsksWhenItOverlaps) {
    writeTrack(0, 0, kMelody);
    // Locators 3072 and 3840 hold five of kMelody's events, all but the controller at 4000.
    functionLocators = {3072, 3840};
    inDialog = [](Dialog* dialog) {
        clickUp(dialog, "Copy Track Segment", kCopyDestinationTrack, 4);  // track 1 to 5
        clickUp(dialog, "Copy Track Segment", kSegmentCopies, 1);         // one copy to two
        // The position is written into copyValues directly, so the copies land from tick 6144 on.
        copyValues().position = 6144;
        saveDialogScreenshot("Copy Track Segment", "copy_track_segment_dialog.png");
    };
    run(kCopyTrackSegmentCommand);
    EXPECT_EQ(captionShown, "Copy Track Segment");
    // The ASSERT stops the test before front() is read when the list is short.
    ASSERT_EQ(events(0, 4).size(), 10u) << "two copies of the five events between the locators";
    EXPECT_EQ(events(0, 4).front().tick, 6144u);
    inDialog = [](Dialog*) {
        // Copying track 0 onto itself at 3500 puts the 768-tick segment among the track's own
        // events, so the overlap question is asked.
        copyValues().sourceTrack = copyValues().destinationTrack = 0;
        copyValues().position = 3500;
        copyValues().copies = 1;
    };
    // No is scripted as the answer, so the track must come through unchanged.
    yesNoAnswer = kIdNo;
    const Evs before = events(0, 0);
    run(kCopyTrackSegmentCommand);
    EXPECT_EQ(count("Segment overlaps! Do you want this?"), 1);
    EXPECT_EQ(events(0, 0), before) << "answered No";
    EXPECT_TRUE(consistent());
}

TEST_F(TrackFunctionsTest, PatternSegmentCopiesEveryTrackAndOneUndoTakesThemAllBack) {
    writeTrack(0, 0, kMelody);
    writeTrack(0, 7, kMelody);
    functionLocators = {3072, 3840};
    inDialog = [](Dialog* dialog) {
        clickUp(dialog, "Copy Pattern Segment", kCopyDestinationPattern, 1);  // pattern 1 to 2
        // Position 3072 is the segment's own start, so every copied track keeps its ticks in the
        // second pattern.
        copyValues().position = 3072;
        saveDialogScreenshot("Copy Pattern Segment", "copy_pattern_segment_dialog.png");
    };
    run(kCopyPatternSegmentCommand);
    EXPECT_EQ(captionShown, "Copy Pattern Segment");
    // The question about an action that can't be undone is never asked here; one Undo then empties
    // both copied tracks.
    EXPECT_EQ(count("This operation can't be undone!\nContinue?"), 0);
    EXPECT_EQ(events(1, 0).size(), 5u);
    EXPECT_EQ(events(1, 7).size(), 5u);
    EXPECT_TRUE(consistent());
    run(kUndoCommand);
    EXPECT_TRUE(events(1, 0).empty());
    EXPECT_TRUE(events(1, 7).empty());
    EXPECT_EQ(events(0, 7).size(), kMelody.size()) << "the source stays";
    EXPECT_TRUE(consistent());
}

TEST_F(TrackFunctionsTest, DeleteKeepAndTransformRunFromTheirOneDialog) {
    writeTrack(0, 0, kMelody);
    // Locators 3072 to 4100 cover all six events, so only the event type and the controller range
    // decide what is deleted.
    functionLocators = {3072, 4100};
    inDialog = [](Dialog* dialog) {
        comboSetSelection(dialog, kDeleteTypeCombo, 5);  // "Control"
        pressDialogButton(dialog, kDeleteTypeCombo);
        comboSetSelection(dialog, kDeleteLocatorCombo, 1);  // "Part Delete"
        pressDialogButton(dialog, kDeleteLocatorCombo);
        clickUp(dialog, "Delete Events", kDeleteData1From, 8);  // controllers 8 to 127 only
        saveDialogScreenshot("Delete Events", "delete_events_dialog.png");
    };
    run(kDeleteEventsCommand);
    EXPECT_EQ(captionShown, "Delete Events");
    EXPECT_EQ(events(0, 0), (Evs{{0x90, 3072, 60, 100}, {0xB0, 3100, 7, 90}, {0x80, 3200, 60, 64},
                                 {0x90, 3300, 62, 100}, {0x80, 3400, 62, 64}}))
        << "pan (10) lies in the range clicked, volume (7) below it";

    // Keeping notes drops the remaining controller 7 and leaves the four note events.
    inDialog = [](Dialog* dialog) {
        comboSetSelection(dialog, kDeleteTypeCombo, 3);  // "Note"
        pressDialogButton(dialog, kDeleteTypeCombo);
        comboSetSelection(dialog, kDeleteLocatorCombo, 0);
        pressDialogButton(dialog, kDeleteLocatorCombo);
        saveDialogScreenshot("Keep Events", "keep_events_dialog.png");
    };
    run(kKeepEventsCommand);
    EXPECT_EQ(events(0, 0).size(), 4u) << "the notes alone";

    // Only the result type is changed: the notes become controllers at their ticks with their
    // data, and the check asked for afterwards removes the note-offs.
    inDialog = [](Dialog* dialog) {
        comboSetSelection(dialog, kDeleteResultTypeCombo, 4);  // "Control"
        pressDialogButton(dialog, kDeleteResultTypeCombo);
        saveDialogScreenshot("Transform Events", "transform_events_dialog.png");
    };
    run(kTransformEventsCommand);
    EXPECT_EQ(count("Check track?"), 1);
    EXPECT_EQ(events(0, 0), (Evs{{0xB0, 3072, 60, 100}, {0xB0, 3300, 62, 100}})) << "their note-offs checked away";
    EXPECT_TRUE(consistent());
    // One Undo takes back the transform together with the check it asked for, giving four notes
    // again.
    run(kUndoCommand);
    EXPECT_EQ(events(0, 0).size(), 4u) << "Undo brings the notes back";
}

TEST_F(TrackFunctionsTest, CheckTrackAsksAndRepairsAndIsRefusedOnAnEmptyTrack) {
    // A note-off with no note before it and a note-on with no note-off: one of each kind that the
    // check repairs.
    writeTrack(0, 0, {noteOff(3000, 61), noteOn(3072, 60)});
    run(kCheckTrackCommand);
    EXPECT_EQ(count("Check track?"), 1);
    // The stray note-off is removed, and a note-off with velocity 64 is added at the note-on's own
    // tick 3072.
    EXPECT_EQ(events(0, 0), (Evs{{0x90, 3072, 60, 100}, {0x80, 3072, 60, 64}}));
    EXPECT_EQ(count("Check Track:\n1 note without a note-off paired (a note-off added at its start)\n"
                    "1 note-off without a note removed"),
              1)
        << "the check says what it changed";
    EXPECT_TRUE(consistent());
    // A second check on the repaired track reports that no change was needed.
    run(kCheckTrackCommand);
    EXPECT_EQ(count("Check Track: the track needed no change."), 1);

    // As the user sees it: two equal notes, the later one removed.
    writeTrack(0, 0, {noteOn(3072, 60), noteOn(3072, 60), noteOff(3100, 60), noteOff(3200, 60)});
    // runWithRealBoxes returns the texts of the boxes shown, in the order they appeared.
    const std::vector<std::string> boxes = runWithRealBoxes(window, kCheckTrackCommand, "Check Track:", "check_track_report.png");
    // scriptAnswers comes before the next command, whose message is then checked with count.
    scriptAnswers();
    EXPECT_EQ(boxes, (std::vector<std::string>{"Check track?", "Check Track:\n1 duplicate event removed"}));
    // Track 9 holds nothing in this test, so the check refuses to run.
    state().currentTrack = 9;
    run(kCheckTrackCommand);
    EXPECT_EQ(count("No data on this track!"), 1);
}

}  // namespace

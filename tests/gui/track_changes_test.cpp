// Modify Track, Change Note Length, Push Track, the measures dialog and Check Note Overlap
// run from their menu commands on the real window, each dialog driven through the modal hook.
#include <gtest/gtest.h>

#include <QDialog>
#include <QTest>
#include <QWidget>

#include <string>

#include "functions/measures/measures.h"
#include "functions/measures/measures_dialog.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "program/function_locators.h"
#include "resources/command_ids.h"
#include "resources/track_change_templates.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "tests/gui/dialog_command_fixture.h"
#include "tests/gui/real_boxes.h"
#include "tests/gui/setup_dialog_driving.h"
#include "tests/support/chain_fixture.h"
#include "tests/support/event_list.h"

namespace {

// Counted in the measures test, where it must not appear while every track taking part can be
// undone.
constexpr const char* kCantUndoQuestion = "This operation can't be undone!\nContinue?";

// Two notes that overlap by 20 ticks, and a controller.
const Events kNotes = {noteOn(3072, 60), noteOn(3264, 62), noteOff(3284, 60), controller(3300, 7, 90),
                       noteOff(3476, 62)};

// Fixture for the track-change commands: each test stores events, sets inDialog to act inside the
// dialog while it is open, runs a menu command, then reads the result back. events(p, t) takes the
// same pattern and track numbers as storeRecords. consistent() checks the event pool after the
// edits and undos.
class TrackChangesTest : public DialogCommandFixture {
protected:
    TrackChangesTest() : DialogCommandFixture(findTrackChangeTemplate, 1, 1) {}

    // The running dialog's window, shown for the clicks a user makes.
    QDialog* shown() const { return showDialogWindow(captionShown.c_str()); }
    void screenshot(const char* file) const { saveDialogScreenshot(captionShown.c_str(), file); }
    // A click on a radio button as the user makes it.
    static void choose(Dialog* dialog, QWidget* widget, int radio) {
        // The centre of the item's rectangle finds the button through childAt. The click then goes
        // 4 pixels in from the button's left edge at half its height, not at its centre. The short
        // wait lets the click be handled before the test reads the dialog.
        ASSERT_NE(widget, nullptr);
        const Rect r = itemRect(dialog, radio);
        QWidget* button = widget->childAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
        QTest::qWait(10);
    }
    // The tempo track is its own chain, read from its first event rather than through a pattern
    // and track.
    static Evs tempos() { return eventsOf(state(), state().tempoTrack.firstEvent); }
};

// One press on the transpose switch turns it on, and two presses on the field make the value 2, so
// 60 and 62 become 62 and 64. Only the note events move; the controller keeps its 7 and 90. The
// velocity field is clicked too, but its switch stays off, so velocities stay at 100.
TEST_F(TrackChangesTest, ModifyTrackUsesTheRowsSwitchedOnAndOpensWithEverySwitchOff) {
    storeRecords(state(), 0, 0, kNotes);
    const Evs played = events(0, 0);
    inDialog = [this](Dialog* dialog) {
        QDialog* widget = shown();
        clickDialogField(widget, dialog, kModifyTransposeSwitch, Qt::LeftButton);
        clickDialogField(widget, dialog, kModifyTranspose, Qt::LeftButton);
        clickDialogField(widget, dialog, kModifyTranspose, Qt::LeftButton);
        clickDialogField(widget, dialog, kModifyChannelSwitch, Qt::LeftButton);
        clickDialogField(widget, dialog, kModifyChannelSwitch, Qt::LeftButton);  // one press, one toggle: Off again
        clickDialogField(widget, dialog, kModifyVelocitySwitch, Qt::RightButton);  // the right button toggles nothing
        clickDialogField(widget, dialog, kModifyVelocity, Qt::LeftButton);
        screenshot("modify_track_dialog.png");
    };
    run(kModifyTrackCommand);
    EXPECT_EQ(dialogShown, "DIALOG_MODIFY_TRK");
    const Evs transposed{{0x90, 3072, 62, 100}, {0x90, 3264, 64, 100}, {0x80, 3284, 62, 64}, {0xB0, 3300, 7, 90},
                         {0x80, 3476, 64, 64}};
    EXPECT_EQ(events(0, 0), transposed);
    EXPECT_TRUE(consistent());

    inDialog = [](Dialog*) {};  // the transposition is kept, its switch is not
    run(kModifyTrackCommand);
    EXPECT_EQ(events(0, 0), transposed);
    run(kUndoCommand);
    EXPECT_EQ(events(0, 0), played) << "the second run changed nothing, so Undo takes back the first";
    EXPECT_TRUE(consistent());
}

// Choosing Fixed, with the length as the dialog opens, puts each note-off at its note-on's tick:
// 3284 becomes 3072 and 3476 becomes 3264. The note-off then follows its note-on at the same tick.
// The second run clicks nothing, so it shows the choice is remembered.
TEST_F(TrackChangesTest, ChangeNoteLengthKeepsTheOperationChosen) {
    storeRecords(state(), 0, 0, kNotes);
    // These start opposite to what is expected, so the checks fail if the dialog hook never runs.
    bool fixedChecked = false;
    bool minimumChecked = true;
    inDialog = [this](Dialog* dialog) {
        choose(dialog, shown(), kNoteLengthFixed);
        screenshot("change_note_length_dialog.png");
    };
    run(kChangeNoteLengthCommand);
    EXPECT_EQ(dialogShown, "DIALOG_CHANGE_NOTE_LEN");
    const Evs zeroLength{{0x90, 3072, 60, 100}, {0x80, 3072, 60, 64}, {0x90, 3264, 62, 100}, {0x80, 3264, 62, 64},
                         {0xB0, 3300, 7, 90}};
    EXPECT_EQ(events(0, 0), zeroLength);
    run(kUndoCommand);
    EXPECT_EQ(events(0, 0), (Evs{{0x90, 3072, 60, 100}, {0x90, 3264, 62, 100}, {0x80, 3284, 60, 64},
                                 {0xB0, 3300, 7, 90}, {0x80, 3476, 62, 64}}));
    inDialog = [&](Dialog* dialog) {
        fixedChecked = itemChecked(dialog, kNoteLengthFixed);
        minimumChecked = itemChecked(dialog, kNoteLengthMinimum);
    };
    run(kChangeNoteLengthCommand);
    EXPECT_TRUE(fixedChecked);
    EXPECT_FALSE(minimumChecked) << "one operation checked";
    EXPECT_EQ(events(0, 0), zeroLength);
    EXPECT_TRUE(consistent());
}

// The first run pushes forward by one bar, 768 ticks. The second run adds five clicks to the kept
// amount, six bars or 4608 ticks back. That is more than the first event's 3840, so the whole
// track moves back 3840 instead. The last event lands at 3476 + 768 - 3840 = 404, the spacing
// kept.
TEST_F(TrackChangesTest, PushTrackMovesTheWholeTrackAndStopsAtTickZero) {
    storeRecords(state(), 0, 0, kNotes);
    inDialog = [this](Dialog* dialog) {
        QDialog* widget = shown();
        clickDialogField(widget, dialog, kPushAmount, Qt::LeftButton, true);  // one bar
        screenshot("push_track_dialog.png");
    };
    run(kPushTrackCommand);
    EXPECT_EQ(dialogShown, "DIALOG_PUSH_TRACK");
    EXPECT_EQ(events(0, 0).front().tick, 3072u + 768);
    EXPECT_EQ(events(0, 0).back().tick, 3476u + 768);
    inDialog = [this](Dialog* dialog) {
        QDialog* widget = shown();
        choose(dialog, widget, kPushBackward);
        for (int i = 0; i < 5; ++i) clickDialogField(widget, dialog, kPushAmount, Qt::LeftButton, true);
    };
    run(kPushTrackCommand);  // six bars back from bar 2
    EXPECT_EQ(events(0, 0).front().tick, 0u);
    EXPECT_EQ(events(0, 0).back().tick, 3476u - 3072);
    EXPECT_TRUE(consistent());
}

// The locators mark bar 2, ticks 3840 to 4608. Inserting moves events at or after 3840 by 768:
// 4000 becomes 4768 and 5000 becomes 5768. Track 0 ends at 3476 and does not move. The second
// insert also moves track 1 to 5536, and the single Undo brings it back to 4768.
TEST_F(TrackChangesTest, MeasuresOnEveryTrackAreOneStepAndRefuseReversedLocators) {
    storeRecords(state(), 0, 0, kNotes);
    storeRecords(state(), 0, 1, {controller(4000, 1, 1)});
    state().tempoTrackOn = 0;
    state().signatureTrackOn = 0;
    functionLocators = {3072 + 768, 3072 + 2 * 768};
    inDialog = [this](Dialog*) { screenshot("insert_measures_dialog.png"); };
    run(kInsertMeasuresCommand);
    EXPECT_EQ(captionShown, "INSERT MEASURES");
    EXPECT_EQ(count(kCantUndoQuestion), 0) << "every track can be undone: no question";
    EXPECT_EQ(events(0, 1), (Evs{{0xB0, 4768, 1, 1}}));
    EXPECT_EQ(events(0, 0).back().tick, 3476u) << "bar 1 is before the gap";
    storeRecords(state(), 0, 2, {controller(5000, 1, 1)});
    run(kInsertMeasuresCommand);
    ASSERT_EQ(events(0, 2), (Evs{{0xB0, 5768, 1, 1}}));
    run(kUndoCommand);
    EXPECT_EQ(events(0, 1), (Evs{{0xB0, 4768, 1, 1}})) << "one Undo gives back every track";
    EXPECT_EQ(events(0, 2), (Evs{{0xB0, 5000, 1, 1}}));

    // Only the current track, track 1, loses bar 2, so its 4768 goes back to 4000.
    inDialog = [this](Dialog* dialog) { choose(dialog, shown(), kMeasuresCurrentTrack); };
    state().currentTrack = 1;
    run(kDeleteMeasuresCommand);
    EXPECT_EQ(captionShown, "DELETE MEASURES");
    EXPECT_EQ(events(0, 1), (Evs{{0xB0, 4000, 1, 1}}));
    run(kUndoCommand);
    EXPECT_EQ(events(0, 1), (Evs{{0xB0, 4768, 1, 1}}));

    // With the end before the start the command is refused with one message and no track changes.
    functionLocators = {3072 + 768, 3072};
    run(kDeleteMeasuresCommand);
    EXPECT_EQ(count(kLocatorsReversedMessage), 1);
    EXPECT_EQ(events(0, 1), (Evs{{0xB0, 4768, 1, 1}}));
    EXPECT_TRUE(consistent());
}

// In song mode the MIDI tracks hold pattern ticks and the tempo track song ticks: the stretch
// moves to where the current arrangement entry plays it.
TEST_F(TrackChangesTest, MeasuresMoveTheTempoTrackWhereTheEntryPlays) {
    // In song mode the locators 3840 to 4608 are pattern ticks. Entry 1 starts 6144 song ticks
    // after bar 1, so the tempo stretch starts at 3840 + 6144 = 9984. The tempo at 9984 moves by
    // 768, and the tempo at 5000 stays.
    storeRecords(state(), 0, 0, {controller(4000, 1, 1)});
    writeTempos({makeRecord(0xF1, 0, 120), makeRecord(0xF1, 5000, 100), makeRecord(0xF1, 9984, 90)});
    state().songMode = 1;
    arrangementEntry(state(), -1).end = 3072;
    arrangementEntry(state(), 0).end = 9216;  // entry 1 starts 6144 ticks after bar 1
    state().songEntry.store(1);
    state().tempoTrackOn = 1;
    state().signatureTrackOn = 0;
    functionLocators = {3072 + 768, 3072 + 2 * 768};
    bool tempoChecked = false;
    inDialog = [&](Dialog* dialog) { tempoChecked = itemChecked(dialog, kMeasuresTempoTrack); };
    run(kInsertMeasuresCommand);
    EXPECT_TRUE(tempoChecked) << "checked while the tempo track is on";
    EXPECT_EQ(events(0, 0), (Evs{{0xB0, 4768, 1, 1}}));
    EXPECT_EQ(tempos(), (Evs{{0xF1, 0, 120, 0}, {0xF1, 5000, 100, 0}, {0xF1, 9984 + 768, 90, 0}}));
    state().songMode = 0;
    EXPECT_TRUE(consistent());
}

// Opened from the tempo editor: only the tempo track changes, at the song ticks the locators
// show, and the scope cannot be chosen.
TEST_F(TrackChangesTest, MeasuresFromTheTempoEditorChangeTheTempoTrackOnly) {
    // The locators are song ticks 9984 to 10752, and this run deletes measures there. The tempo at
    // 9984 falls inside and is removed. The one at 12000 moves back to 11232, and the MIDI track's
    // 4000 is left as it was.
    storeRecords(state(), 0, 0, {controller(4000, 1, 1)});
    writeTempos({makeRecord(0xF1, 0, 120), makeRecord(0xF1, 5000, 100), makeRecord(0xF1, 9984, 90),
                 makeRecord(0xF1, 12000, 80)});
    functionLocators = {9984, 9984 + 768};
    // These start opposite to what is expected, so the checks fail if the hook never runs.
    bool scopeEnabled = true;
    bool tempoChecked = false;
    bool signatureChecked = true;
    inDialog = [&](Dialog* dialog) {
        QDialog* widget = shown();
        ASSERT_NE(widget, nullptr);
        const Rect r = itemRect(dialog, kMeasuresAllTracks);
        QWidget* scope = widget->childAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        // If no widget is found it counts as enabled, so the check fails instead of passing on
        // nothing.
        scopeEnabled = !scope || scope->isEnabled();
        tempoChecked = itemChecked(dialog, kMeasuresTempoTrack);
        signatureChecked = itemChecked(dialog, kMeasuresSignatureTrack);
    };
    measuresCommand(window, true, ConductorEditor::tempo);
    EXPECT_FALSE(scopeEnabled);
    EXPECT_TRUE(tempoChecked);
    EXPECT_FALSE(signatureChecked);
    EXPECT_EQ(tempos(), (Evs{{0xF1, 0, 120, 0}, {0xF1, 5000, 100, 0}, {0xF1, 12000 - 768, 80, 0}}));
    EXPECT_EQ(events(0, 0), (Evs{{0xB0, 4000, 1, 1}}));
    EXPECT_TRUE(consistent());
}

// Cancelling leaves the overlapping note-off at 3284. With OK, note 60 ends at 3263, one tick
// before 62 starts at 3264, and its note-off moves ahead of that note-on.
TEST_F(TrackChangesTest, CheckNoteOverlapAsksFirst) {
    storeRecords(state(), 0, 0, kNotes);
    okCancelAnswer = kIdCancel;
    run(kCheckNoteOverlapCommand);
    EXPECT_EQ(count("Check note overlap?"), 1);
    EXPECT_EQ(events(0, 0)[2].tick, 3284u);
    okCancelAnswer = kIdOk;
    run(kCheckNoteOverlapCommand);
    EXPECT_EQ(events(0, 0), (Evs{{0x90, 3072, 60, 100}, {0x80, 3263, 60, 64}, {0x90, 3264, 62, 100},
                                 {0xB0, 3300, 7, 90}, {0x80, 3476, 62, 64}}));
    EXPECT_EQ(count("Check Note Overlap: 1 note shortened."), 1) << "the check says what it changed";
    run(kUndoCommand);
    EXPECT_EQ(events(0, 0)[2].tick, 3284u);
    EXPECT_TRUE(consistent());

    // The same command runs with the real message boxes shown, and the text of each box is
    // returned in order.
    const std::vector<std::string> boxes =
        runWithRealBoxes(window, kCheckNoteOverlapCommand, "Check Note Overlap:", "check_note_overlap_report.png");
    scriptAnswers();
    EXPECT_EQ(boxes, (std::vector<std::string>{"Check note overlap?", "Check Note Overlap: 1 note shortened."}));
    // The real-box run above has shortened the note already, so this run finds no overlap left.
    run(kCheckNoteOverlapCommand);
    EXPECT_EQ(count("Check Note Overlap: no note sounds into the next one; nothing changed."), 1);
}

}  // namespace

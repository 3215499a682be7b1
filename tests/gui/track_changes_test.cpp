// Modify Track, Change Note Length, Push Track, the measures dialog and Check Note Overlap
// run from their menu commands on the real window, each dialog driven through the modal hook.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QWidget>

#include <functional>
#include <string>

#include "driver/state/engine_lock.h"
#include "functions/measures/measures.h"
#include "functions/measures/measures_dialog.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "program/function_locators.h"
#include "program/program_values.h"
#include "resources/track_change_templates.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "tests/gui/program_window_fixture.h"
#include "tests/support/chain_fixture.h"
#include "tests/support/event_list.h"
#include "tests/support/pool_checker.h"

namespace {

enum Command : int {
    kModifyTrack = 2101,
    kPushTrack = 2104,
    kUndo = 2108,
    kCheckNoteOverlap = 3103,
    kChangeNoteLength = 3104,
    kInsertMeasures = 3107,
    kDeleteMeasures = 3108,
};

constexpr const char* kCantUndoQuestion = "This operation can't be undone!\nContinue?";

// Two notes that overlap by 20 ticks, and a controller.
const Events kNotes = {noteOn(3072, 60), noteOn(3264, 62), noteOff(3284, 60), controller(3300, 7, 90),
                       noteOff(3476, 62)};

QWidget* dialogWidget(const std::string& caption) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowTitle().toStdString() == caption) return widget;
    ADD_FAILURE() << "no dialog " << caption;
    return nullptr;
}

class TrackChangesTest : public ProgramWindowFixture {
protected:
    std::function<void(Dialog*, QWidget*)> inDialog;
    std::string dialogShown;
    std::string captionShown;
    int yesNoAnswer = kIdYes;

    void SetUp() override {
        ProgramWindowFixture::SetUp();
        state().currentPattern = 0;
        state().currentTrack = 0;
    }

    ModalAnswer answer(const ModalRequest& request) override {
        if (request.kind == ModalKind::MessageBox && (request.flags & 0xF) == kMbYesNo) return {yesNoAnswer, {}, {}};
        if (request.kind != ModalKind::Dialog || !findTrackChangeTemplate(request.text.c_str()))
            return ProgramWindowFixture::answer(request);
        dialogShown = request.text;
        captionShown = request.caption;
        if (inDialog) {
            QWidget* widget = dialogWidget(request.caption);
            if (widget) widget->show();
            QTest::qWait(20);
            inDialog(request.dialog, widget);
        }
        if (!dialogEnded(request.dialog)) pressDialogButton(request.dialog, 1);
        return {1, {}, {}};
    }

    // A press on a control held until a timer tick of the dialog has taken it; at the
    // control's left edge, where a length field steps its bars.
    static void press(Dialog* dialog, QWidget* widget, int id, Qt::MouseButton button, bool leftEdge = false) {
        const Rect r = itemRect(dialog, id);
        const QPoint at(leftEdge ? r.left + 2 : (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        QTest::mousePress(widget, button, {}, at);
        QTest::qWait(40);
        QTest::mouseRelease(widget, button, {}, at);
        QTest::qWait(20);
    }
    // A click on a radio button as the user makes it.
    static void choose(Dialog* dialog, QWidget* widget, int radio) {
        const Rect r = itemRect(dialog, radio);
        QWidget* button = widget->childAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
        QTest::qWait(10);
    }
    static void screenshot(QWidget* widget, const char* file) {
        QDir().mkpath(TAVELO_BINARY_DIR "/screenshots");
        EXPECT_TRUE(widget && widget->grab().save(QString(TAVELO_BINARY_DIR "/screenshots/") + file));
    }

    // Replaces the tempo track's chain.
    static void writeTempos(const Events& records) {
        SequencerState& s = state();
        EngineHalt halt(s);
        freeChain(s, s.tempoTrack);
        EventRecord* w = beginChain(s);
        for (const EventRecord& r : records) w = appendRecord(s, w, r);
        ASSERT_TRUE(endChain(s, w));
        const DetachedChain chain = detachChain(s);
        s.tempoTrack = ConductorHeader{};
        s.tempoTrack.firstEvent = s.tempoTrack.playEvent = chain.first;
        s.tempoTrack.blockCount = chain.blockCount;
    }
    static Evs tempos() { return eventsOf(state(), state().tempoTrack.firstEvent); }

    Evs events(int pattern, int track) {
        const TrackSlot& slot = trackSlot(state(), pattern, track);
        return slot.hasData ? eventsOf(state(), slot.firstEvent) : Evs{};
    }
    ::testing::AssertionResult consistent() {
        const UndoCopy& kept = programValues().undo;
        if (!kept.available || !kept.slot.hasData) return poolConsistent(state());
        return poolConsistent(state(), {{kept.slot.firstEvent, kept.slot.blockCount}});
    }
    void run(int command) {
        sendMessage(window, Message::Command, command);
        QTest::qWait(10);
    }
};

TEST_F(TrackChangesTest, ModifyTrackUsesTheRowsSwitchedOnAndOpensWithEverySwitchOff) {
    storeRecords(state(), 0, 0, kNotes);
    inDialog = [](Dialog* dialog, QWidget* widget) {
        press(dialog, widget, kModifyTransposeSwitch, Qt::LeftButton);
        press(dialog, widget, kModifyTranspose, Qt::LeftButton);
        press(dialog, widget, kModifyTranspose, Qt::LeftButton);
        press(dialog, widget, kModifyChannelSwitch, Qt::LeftButton);
        press(dialog, widget, kModifyChannelSwitch, Qt::LeftButton);  // one press, one toggle: Off again
        press(dialog, widget, kModifyVelocitySwitch, Qt::RightButton);  // the right button toggles nothing
        press(dialog, widget, kModifyVelocity, Qt::LeftButton);
        screenshot(widget, "modify_track_dialog.png");
    };
    run(kModifyTrack);
    EXPECT_EQ(dialogShown, "DIALOG_MODIFY_TRK");
    const Evs transposed{{0x90, 3072, 62, 100}, {0x90, 3264, 64, 100}, {0x80, 3284, 62, 64}, {0xB0, 3300, 7, 90},
                         {0x80, 3476, 64, 64}};
    EXPECT_EQ(events(0, 0), transposed);
    EXPECT_TRUE(consistent());

    inDialog = [](Dialog*, QWidget*) {};  // the transposition is kept, its switch is not
    run(kModifyTrack);
    EXPECT_EQ(events(0, 0), transposed);
    run(kUndo);
    EXPECT_EQ(events(0, 0), transposed) << "the undo copy of the second run holds the same notes";
    EXPECT_TRUE(consistent());
}

TEST_F(TrackChangesTest, ChangeNoteLengthKeepsTheOperationChosen) {
    storeRecords(state(), 0, 0, kNotes);
    bool fixedChecked = false;
    bool minimumChecked = true;
    inDialog = [](Dialog* dialog, QWidget* widget) {
        choose(dialog, widget, kNoteLengthFixed);
        screenshot(widget, "change_note_length_dialog.png");
    };
    run(kChangeNoteLength);
    EXPECT_EQ(dialogShown, "DIALOG_CHANGE_NOTE_LEN");
    const Evs zeroLength{{0x90, 3072, 60, 100}, {0x80, 3072, 60, 64}, {0x90, 3264, 62, 100}, {0x80, 3264, 62, 64},
                         {0xB0, 3300, 7, 90}};
    EXPECT_EQ(events(0, 0), zeroLength);
    run(kUndo);
    EXPECT_EQ(events(0, 0), (Evs{{0x90, 3072, 60, 100}, {0x90, 3264, 62, 100}, {0x80, 3284, 60, 64},
                                 {0xB0, 3300, 7, 90}, {0x80, 3476, 62, 64}}));
    inDialog = [&](Dialog* dialog, QWidget*) {
        fixedChecked = itemChecked(dialog, kNoteLengthFixed);
        minimumChecked = itemChecked(dialog, kNoteLengthMinimum);
    };
    run(kChangeNoteLength);
    EXPECT_TRUE(fixedChecked);
    EXPECT_FALSE(minimumChecked) << "one operation checked";
    EXPECT_EQ(events(0, 0), zeroLength);
    EXPECT_TRUE(consistent());
}

TEST_F(TrackChangesTest, PushTrackMovesTheWholeTrackAndStopsAtTickZero) {
    storeRecords(state(), 0, 0, kNotes);
    inDialog = [](Dialog* dialog, QWidget* widget) {
        press(dialog, widget, kPushAmount, Qt::LeftButton, true);  // one bar
        screenshot(widget, "push_track_dialog.png");
    };
    run(kPushTrack);
    EXPECT_EQ(dialogShown, "DIALOG_PUSH_TRACK");
    EXPECT_EQ(events(0, 0).front().tick, 3072u + 768);
    EXPECT_EQ(events(0, 0).back().tick, 3476u + 768);
    inDialog = [](Dialog* dialog, QWidget* widget) {
        choose(dialog, widget, kPushBackward);
        for (int i = 0; i < 5; ++i) press(dialog, widget, kPushAmount, Qt::LeftButton, true);
    };
    run(kPushTrack);  // six bars back from bar 2
    EXPECT_EQ(events(0, 0).front().tick, 0u);
    EXPECT_EQ(events(0, 0).back().tick, 3476u - 3072);
    EXPECT_TRUE(consistent());
}

TEST_F(TrackChangesTest, MeasuresAskBeforeWhatCannotBeUndoneAndRefuseReversedLocators) {
    storeRecords(state(), 0, 0, kNotes);
    storeRecords(state(), 0, 1, {controller(4000, 1, 1)});
    state().tempoTrackOn = 0;
    state().signatureTrackOn = 0;
    functionLocators = {3072 + 768, 3072 + 2 * 768};
    inDialog = [](Dialog*, QWidget* widget) { screenshot(widget, "insert_measures_dialog.png"); };
    run(kInsertMeasures);
    EXPECT_EQ(captionShown, "INSERT MEASURES");
    EXPECT_EQ(count(kCantUndoQuestion), 1);
    EXPECT_EQ(events(0, 1), (Evs{{0xB0, 4768, 1, 1}}));
    EXPECT_EQ(events(0, 0).back().tick, 3476u) << "bar 1 is before the gap";

    yesNoAnswer = kIdNo;
    run(kDeleteMeasures);
    EXPECT_EQ(events(0, 1), (Evs{{0xB0, 4768, 1, 1}})) << "No changes nothing";

    inDialog = [](Dialog* dialog, QWidget* widget) { choose(dialog, widget, kMeasuresCurrentTrack); };
    state().currentTrack = 1;
    run(kDeleteMeasures);
    EXPECT_EQ(captionShown, "DELETE MEASURES");
    EXPECT_EQ(count(kCantUndoQuestion), 2) << "the current track alone can be undone: no question";
    EXPECT_EQ(events(0, 1), (Evs{{0xB0, 4000, 1, 1}}));
    run(kUndo);
    EXPECT_EQ(events(0, 1), (Evs{{0xB0, 4768, 1, 1}}));

    functionLocators = {3072 + 768, 3072};
    run(kDeleteMeasures);
    EXPECT_EQ(count(kLocatorsReversedMessage), 1);
    EXPECT_EQ(events(0, 1), (Evs{{0xB0, 4768, 1, 1}}));
    EXPECT_TRUE(consistent());
}

// In song mode the MIDI tracks hold pattern ticks and the tempo track song ticks: the stretch
// moves to where the current arrangement entry plays it.
TEST_F(TrackChangesTest, MeasuresMoveTheTempoTrackWhereTheEntryPlays) {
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
    inDialog = [&](Dialog* dialog, QWidget*) { tempoChecked = itemChecked(dialog, kMeasuresTempoTrack); };
    run(kInsertMeasures);
    EXPECT_TRUE(tempoChecked) << "checked while the tempo track is on";
    EXPECT_EQ(events(0, 0), (Evs{{0xB0, 4768, 1, 1}}));
    EXPECT_EQ(tempos(), (Evs{{0xF1, 0, 120, 0}, {0xF1, 5000, 100, 0}, {0xF1, 9984 + 768, 90, 0}}));
    state().songMode = 0;
    EXPECT_TRUE(consistent());
}

// Opened from the tempo editor: only the tempo track changes, at the song ticks the locators
// show, and the scope cannot be chosen.
TEST_F(TrackChangesTest, MeasuresFromTheTempoEditorChangeTheTempoTrackOnly) {
    storeRecords(state(), 0, 0, {controller(4000, 1, 1)});
    writeTempos({makeRecord(0xF1, 0, 120), makeRecord(0xF1, 5000, 100), makeRecord(0xF1, 9984, 90),
                 makeRecord(0xF1, 12000, 80)});
    functionLocators = {9984, 9984 + 768};
    bool scopeEnabled = true;
    bool tempoChecked = false;
    bool signatureChecked = true;
    inDialog = [&](Dialog* dialog, QWidget* widget) {
        const Rect r = itemRect(dialog, kMeasuresAllTracks);
        QWidget* scope = widget->childAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        scopeEnabled = !scope || scope->isEnabled();
        tempoChecked = itemChecked(dialog, kMeasuresTempoTrack);
        signatureChecked = itemChecked(dialog, kMeasuresSignatureTrack);
    };
    measuresCommand(window, true, MeasuresEditor::tempo);
    EXPECT_FALSE(scopeEnabled);
    EXPECT_TRUE(tempoChecked);
    EXPECT_FALSE(signatureChecked);
    EXPECT_EQ(count(kCantUndoQuestion), 1);
    EXPECT_EQ(tempos(), (Evs{{0xF1, 0, 120, 0}, {0xF1, 5000, 100, 0}, {0xF1, 12000 - 768, 80, 0}}));
    EXPECT_EQ(events(0, 0), (Evs{{0xB0, 4000, 1, 1}}));
    EXPECT_TRUE(consistent());
}

TEST_F(TrackChangesTest, CheckNoteOverlapAsksFirst) {
    storeRecords(state(), 0, 0, kNotes);
    okCancelAnswer = kIdCancel;
    run(kCheckNoteOverlap);
    EXPECT_EQ(count("Check note overlap?"), 1);
    EXPECT_EQ(events(0, 0)[2].tick, 3284u);
    okCancelAnswer = kIdOk;
    run(kCheckNoteOverlap);
    EXPECT_EQ(events(0, 0), (Evs{{0x90, 3072, 60, 100}, {0x80, 3263, 60, 64}, {0x90, 3264, 62, 100},
                                 {0xB0, 3300, 7, 90}, {0x80, 3476, 62, 64}}));
    run(kUndo);
    EXPECT_EQ(events(0, 0)[2].tick, 3284u);
    EXPECT_TRUE(consistent());
}

}  // namespace

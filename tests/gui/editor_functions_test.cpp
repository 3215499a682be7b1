// Every track function the open editor leaves available, run from its menu command while the
// event list or the grid shows the track and the song plays, then Undo: the editor never
// reads a record the function moved or freed, its Undo gives the track back as it was, and
// the pool and every chain's order stay whole after each step (the pool checker runs the
// chain checker on every chain).
#include <gtest/gtest.h>

#include <QDialog>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "state/engine_lock.h"
#include "editors/event_list/event_list.h"
#include "drawing/main_layout.h"
#include "functions/track_copy/copy_values.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "program/function_locators.h"
#include "program/program_values.h"
#include "resources/command_ids.h"
#include "resources/track_change_templates.h"
#include "resources/track_function_templates.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "tests/gui/program_window_fixture.h"
#include "tests/gui/setup_dialog_driving.h"
#include "tests/gui/track_checks.h"
#include "tests/support/chain_fixture.h"

namespace {

// Notes every beat for eight bars with a volume controller beside each, an overlap, a
// note-on without its note-off at the end, and a name of ten characters.
Events playedTrack() {
    Events track;
    for (uint32_t t = 3072; t < 3072 + 8 * 768; t += 192) {
        const uint8_t pitch = uint8_t(48 + (t / 192) % 24);
        track.push_back(noteOn(t, pitch));
        track.push_back(controller(t + 10, 7, uint8_t(60 + (t / 192) % 40)));
        track.push_back(noteOff(t + (t == 3072 + 768 ? 250 : 150), pitch));
    }
    track.push_back(noteOn(3072 + 8 * 768, 70));
    std::stable_sort(track.begin(), track.end(), [](const EventRecord& a, const EventRecord& b) { return a.tick() < b.tick(); });
    return track;
}

struct FunctionCase {
    const char* name;
    int command;
    std::function<void(Dialog*)> inDialog;  // what the user sets before OK
    bool changesEvents = true;              // false: only marks or settings change
};

void chooseCombo(Dialog* dialog, int combo, int index) {
    comboSetSelection(dialog, combo, index);
    pressDialogButton(dialog, combo);
}

// The functions of the Functions and Extra menus the track editor keeps enabled; each set up
// so that it changes the track.
std::vector<FunctionCase> functionCases() {
    // The current track alone, which Undo gives back; the conductor tracks stay.
    auto measures = [](const char* caption) {
        return [caption](Dialog* dialog) {
            functionLocators = {3072 + 768, 3072 + 2 * 768};
            QDialog* shown = showDialogWindow(caption);
            clickDialogControl(shown, dialog, kMeasuresCurrentTrack);
            for (int box : {kMeasuresTempoTrack, kMeasuresSignatureTrack})
                if (itemChecked(dialog, box)) clickDialogControl(shown, dialog, box);
        };
    };
    return {
        {"Delete Events (controllers)", kDeleteEventsCommand,
         [](Dialog* dialog) {
             chooseCombo(dialog, kDeleteTypeCombo, 5);  // "Control"
             chooseCombo(dialog, kDeleteLocatorCombo, 0);
         }},
        {"Keep Events (notes)", kKeepEventsCommand,
         [](Dialog* dialog) {
             chooseCombo(dialog, kDeleteTypeCombo, 3);  // "Note"
             chooseCombo(dialog, kDeleteLocatorCombo, 0);
         }},
        {"Transform Events (notes to controllers)", kTransformEventsCommand,
         [](Dialog* dialog) {
             chooseCombo(dialog, kDeleteTypeCombo, 3);
             chooseCombo(dialog, kDeleteLocatorCombo, 0);
             chooseCombo(dialog, kDeleteResultTypeCombo, 4);  // "Control"
         }},
        {"Copy Track Segment", kCopyTrackSegmentCommand,
         [](Dialog*) {
             functionLocators = {3072, 3840};
             CopyValues& v = copyValues();
             v.sourceTrack = v.destinationTrack = 0;
             v.position = 3072 + 10 * 768;
             v.copies = 2;
             v.replace = false;
         }},
        {"Modify Track (transpose)", kModifyTrackCommand,
         [](Dialog* dialog) {
             QDialog* shown = showDialogWindow("Modify Track");
             clickDialogField(shown, dialog, kModifyTransposeSwitch, Qt::LeftButton);
             clickDialogField(shown, dialog, kModifyTranspose, Qt::LeftButton);
         }},
        {"Push Track", kPushTrackCommand,
         [](Dialog* dialog) {
             clickDialogField(showDialogWindow("Push Track"), dialog, kPushAmount, Qt::LeftButton, true);
         }},
        {"Insert Measures", kInsertMeasuresCommand, measures("INSERT MEASURES")},
        {"Delete Measures", kDeleteMeasuresCommand, measures("DELETE MEASURES")},
        {"Check Track", kCheckTrackCommand, nullptr},
        {"Check Note Overlap", kCheckNoteOverlapCommand, nullptr},
        {"Change Note Length (fixed)", kChangeNoteLengthCommand,
         [](Dialog* dialog) { clickDialogControl(showDialogWindow("Change Note Length"), dialog, kNoteLengthFixed); }},
        {"Freeze Quantize", kFreezeQuantizeCommand, nullptr, false},
        {"Freeze Track Parameters", kFreezeParametersCommand, nullptr},
        {"Mirror Pitches", kMirrorPitchesCommand, [](Dialog* dialog) { pressDialogButton(dialog, 1); }},
        {"Reverse Pitches", kReversePitchesCommand, nullptr},
    };
}

class EditorFunctionsTest : public ProgramWindowFixture {
protected:
    std::function<void(Dialog*)> inDialog;

    ModalAnswer answer(const ModalRequest& request) override {
        if (request.kind == ModalKind::MessageBox && (request.flags & 0xF) == kMbYesNo) return {kIdYes, {}, {}};
        if (request.kind != ModalKind::Dialog) return ProgramWindowFixture::answer(request);
        if (inDialog) inDialog(request.dialog);
        if (!dialogEnded(request.dialog)) pressDialogButton(request.dialog, 1);
        return {1, {}, {}};
    }

    void command(int id) {
        sendMessage(window, Message::Command, id);
        QTest::qWait(10);
    }

    void play() {
        const Rect r = rectOf(kPlayButton);
        click(QPoint(r.left + 8, (r.top + r.bottom) / 2), 1);
        ASSERT_TRUE(QTest::qWaitFor([] { return state().stopped.load() == 0; }, 2000));
        ASSERT_TRUE(QTest::qWaitFor([] { return state().position.load() > 3072 + 96; }, 3000));
    }

    void stop() {
        const Rect r = rectOf(kStopButton);
        click(QPoint(r.left + 8, (r.top + r.bottom) / 2), 1);
        ASSERT_TRUE(QTest::qWaitFor([] { return state().stopped.load() == 1; }, 2000));
    }

    // Every place the editor remembers lies on an event of the track's chain as it is now.
    static ::testing::AssertionResult editorOnTheChain() {
        const EventListEditor& editor = eventListEditor();
        if (!editor.open) return ::testing::AssertionFailure() << "the editor closed";
        const TrackSlot& slot = trackSlot(state(), editor.pattern, editor.track);
        std::set<const EventRecord*> live;
        EventRecord* p = slot.firstEvent;
        for (; !isChainEnd(p); p = nextEvent(state(), p)) live.insert(p);
        live.insert(p);
        if (!live.count(editor.current)) return ::testing::AssertionFailure() << "the current event is not on the chain";
        for (int row = 0; row < kEventRows; ++row) {
            if (editor.rows[row] && !live.count(editor.rows[row]))
                return ::testing::AssertionFailure() << "row " << row << " is not on the chain";
        }
        if (editor.lastFound && !live.count(editor.lastFound))
            return ::testing::AssertionFailure() << "the last found event is not on the chain";
        return ::testing::AssertionSuccess();
    }

    void runEveryFunction(int openCommand) {
        for (const FunctionCase& function : functionCases()) {
            SCOPED_TRACE(function.name);
            state().currentPattern = 0;
            state().currentTrack = 0;
            ASSERT_TRUE(storeRecords(state(), 0, 0, playedTrack()));
            TrackSlot& slot = trackSlot(state(), 0, 0);
            std::memcpy(slot.name, "MIDI HITS ", kNameLength);
            slot.transpose = 3;  // for Freeze Track Parameters
            const Evs before = trackEvents(state(), 0, 0);
            command(openCommand);
            ASSERT_EQ(programValues().view, View::editor);
            play();
            inDialog = function.inDialog;
            const uint64_t position = programValues().history.position;
            command(function.command);
            // The editor's timer and paint run with the changed track.
            QTest::qWait(60);
            if (function.changesEvents) EXPECT_NE(trackEvents(state(), 0, 0), before) << "the function changed the track";
            EXPECT_TRUE(poolConsistentBesideUndo(state()));
            EXPECT_TRUE(editorOnTheChain());

            // A function that changed nothing is no step: Undo would take back the one before.
            const bool changed = programValues().history.position != position;
            EXPECT_TRUE(changed || !function.changesEvents) << "a change is a step";
            if (changed) command(kUndoCommand);
            QTest::qWait(30);
            EXPECT_EQ(trackEvents(state(), 0, 0), before) << "Undo in the editor gives the track back";
            EXPECT_STREQ(trackSlot(state(), 0, 0).name, "MIDI HITS ");
            EXPECT_TRUE(poolConsistentBesideUndo(state()));
            EXPECT_TRUE(editorOnTheChain());
            stop();
            command(kOkButton);
            ASSERT_EQ(programValues().view, View::home);
        }
    }
};

TEST_F(EditorFunctionsTest, EveryFunctionWithTheListOpenWhilePlayingThenUndo) { runEveryFunction(kEventEditorCommand); }

TEST_F(EditorFunctionsTest, EveryFunctionWithTheGridOpenWhilePlayingThenUndo) { runEveryFunction(kGridEditorCommand); }

// The menu's Delete Measures in the tempo editor changes the tempo track, never the MIDI
// tracks, and offers no scope.
TEST_F(EditorFunctionsTest, DeleteMeasuresFromTheTempoEditorsMenuChangesTheTempoTrackOnly) {
    ASSERT_TRUE(storeRecords(state(), 0, 0, {controller(12000, 1, 1)}));
    {
        EngineHalt halt(state());
        storeConductorRecords(state(), state().tempoTrack,
                              {makeRecord(0xF1, 0, 120), makeRecord(0xF1, 9984, 90), makeRecord(0xF1, 12000, 80)});
    }
    state().tempoTrackOn = 0;
    command(kTempoTrackEditorCommand);
    ASSERT_EQ(programValues().view, View::editor);
    functionLocators = {9984, 9984 + 768};
    bool scopeEnabled = true;
    bool tempoChecked = false;
    inDialog = [&](Dialog* dialog) {
        QDialog* shown = showDialogWindow("DELETE MEASURES");
        ASSERT_NE(shown, nullptr);
        const Rect r = itemRect(dialog, kMeasuresAllTracks);
        QWidget* scope = shown->childAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        scopeEnabled = !scope || scope->isEnabled();
        tempoChecked = itemChecked(dialog, kMeasuresTempoTrack);
    };
    command(kDeleteMeasuresCommand);
    EXPECT_FALSE(scopeEnabled);
    EXPECT_TRUE(tempoChecked);
    EXPECT_EQ(trackEvents(state(), 0, 0), (Evs{{0xB0, 12000, 1, 1}})) << "the MIDI track stays";
    EXPECT_EQ(eventsOf(state(), state().tempoTrack.firstEvent),
              (Evs{{0xF1, 0, 120, 0}, {0xF1, 12000 - 768, 80, 0}}));
    EXPECT_TRUE(poolConsistentBesideUndo(state()));
}

}  // namespace

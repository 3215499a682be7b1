// The undo history in the real window: steps taken back with Ctrl+Z and brought again with
// Ctrl+Y and Ctrl+Shift+Z, what the menu says they are, the mixer's own rule, a cycle take
// into an empty track, and the question before a changed song is replaced.
#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

#include "app/song_commands.h"
#include "autosave/song_changes.h"
#include "drawing/main_layout.h"
#include "editors/undo_history/undo_command.h"
#include "platform/midi/loopback/loopback.h"
#include "platform/midi/timer.h"
#include "platform/ui/menu.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "resources/command_ids.h"
#include "song/song_structure.h"
#include "state/engine_lock.h"
#include "tests/gui/program_window_fixture.h"
#include "tests/gui/track_checks.h"
#include "tests/support/chain_fixture.h"

namespace {

const Events kTwoNotes = {noteOn(3072, 60), noteOff(3120, 60), noteOn(3200, 64), noteOff(3260, 64)};

class UndoHistoryTest : public ProgramWindowFixture {
protected:
    static std::vector<int> pitches(int track = 0) {
        std::vector<int> found;
        for (const Note& note : notesOf(state(), 0, track)) found.push_back(note.pitch);
        return found;
    }
    static void key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(client(), key, modifiers);
        QTest::qWait(20);
    }
    static uint64_t print() { return songPrint().value_or(0); }
    std::string file(const std::string& name) const { return folder.path().toStdString() + "/" + name; }

    // Notes 60 and 64 on track 1, transposed by 12 when played; then the parameters frozen
    // into them (72, 76) and the pitches reversed (76, 72).
    void twoFunctions() {
        state().currentTrack = 0;
        ASSERT_TRUE(storeRecords(state(), 0, 0, kTwoNotes));
        trackSlot(state(), 0, 0).transpose = 12;
        sendMessage(window, Message::Command, kFreezeParametersCommand);
        ASSERT_EQ(pitches(), (std::vector<int>{72, 76}));
        sendMessage(window, Message::Command, kReversePitchesCommand);
        ASSERT_EQ(pitches(), (std::vector<int>{76, 72}));
    }
};

// Captures a song print before each function and after it, so that each Undo and Redo can be
// checked against the exact song state it should return to, not only against the pitches.
TEST_F(UndoHistoryTest, TwoFunctionsThenCtrlZTwiceRestoreTheSongAndRedoBringsBothBack) {
    state().currentTrack = 0;
    ASSERT_TRUE(storeRecords(state(), 0, 0, kTwoNotes));
    trackSlot(state(), 0, 0).transpose = 12;
    const uint64_t before = print();
    sendMessage(window, Message::Command, kFreezeParametersCommand);
    const uint64_t frozen = print();
    sendMessage(window, Message::Command, kReversePitchesCommand);
    const uint64_t reversed = print();
    ASSERT_EQ(pitches(), (std::vector<int>{76, 72}));
    // The Undo item names the newest step and where it acted; pattern 0 track 0 in the code shows
    // as "pattern 1 track 1". The text after the tab is the shortcut.
    EXPECT_EQ(menuItemText(window, kUndoCommand), "&Undo: Reverse Pitches, pattern 1 track 1\tCtrl+Z");
    // Redo stays disabled while nothing has been taken back.
    EXPECT_FALSE(menuItemEnabled(window, kRedoCommand));
    saveScreenshot(client(), "undo_history.png");

    // The first Ctrl+Z takes back only the reversal, which leaves the frozen pitches 72, 76 and
    // makes the reversal the Redo step.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(pitches(), (std::vector<int>{72, 76}));
    EXPECT_EQ(menuItemText(window, kRedoCommand), "&Redo: Reverse Pitches, pattern 1 track 1\tCtrl+Y");
    // The second Ctrl+Z takes back the freeze. The notes return to 60, 64 and the transpose of 12
    // is back in the track slot, so the print matches `before`.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(pitches(), (std::vector<int>{60, 64}));
    EXPECT_EQ(trackSlot(state(), 0, 0).transpose, 12);
    EXPECT_EQ(print(), before) << "the song as it was before the first function";
    // rfind with position 0 is a prefix test. The step left to undo is the note write that
    // storeRecords made, which the menu shows as an Edit.
    EXPECT_EQ(menuItemText(window, kUndoCommand).rfind("&Undo: Edit", 0), 0u) << "the notes written by the test";

    // Ctrl+Y and Ctrl+Shift+Z are both Redo shortcuts. Each one brings back one step in order:
    // first the freeze, then the reversal.
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(print(), frozen);
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(print(), reversed);
    EXPECT_EQ(pitches(), (std::vector<int>{76, 72}));
    // After the steps have been undone and redone, the pool must still agree with the song apart
    // from what the undo history holds.
    EXPECT_TRUE(poolConsistentBesideUndo(state()));
}

// After one Undo, a fresh change must clear the step that was waiting to be redone. With the
// one-step setting, Undo then switches back and forth between the last change and the state before
// it.
TEST_F(UndoHistoryTest, ANewChangeDropsTheStepsAheadAndTheOneStepSettingToggles) {
    twoFunctions();
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(pitches(), (std::vector<int>{72, 76}));
    trackSlot(state(), 0, 0).transpose = -12;  // the next change, then the freeze again
    // With the transpose now at -12, freezing 72, 76 gives 60, 64. This new step replaces the
    // undone reversal.
    sendMessage(window, Message::Command, kFreezeParametersCommand);
    ASSERT_EQ(pitches(), (std::vector<int>{60, 64}));
    EXPECT_FALSE(menuItemEnabled(window, kRedoCommand));
    // With nothing left to redo, Ctrl+Y leaves the notes as they are.
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(pitches(), (std::vector<int>{60, 64})) << "nothing ahead to redo";

    // From here on, each Ctrl+Z alternates between 72, 76 and 60, 64 instead of going further
    // back.
    setOneStep(programValues().history, true);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(pitches(), (std::vector<int>{72, 76}));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(pitches(), (std::vector<int>{60, 64})) << "a second Undo brings the change back";
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(pitches(), (std::vector<int>{72, 76}));
    EXPECT_TRUE(poolConsistentBesideUndo(state()));
}

// A change made in an editor, taken back there, must not come back in the mixer.
TEST_F(UndoHistoryTest, TheMixerTakesBackNothingButARecordingOfItsTrack) {
    // One step is undone in the editor and then the view switches to the mixer. The mixer's own
    // rule must refuse both Undo and Redo here.
    twoFunctions();
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(pitches(), (std::vector<int>{72, 76}));
    sendMessage(window, Message::Command, kMixerButton);
    ASSERT_EQ(programValues().view, View::mixer);
    key(Qt::Key_Z, Qt::ControlModifier);
    // count tallies the messages shown so far. Each refused key adds one kCantUndoMessage.
    EXPECT_EQ(count(kCantUndoMessage), 1);
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(count(kCantUndoMessage), 2);
    EXPECT_EQ(pitches(), (std::vector<int>{72, 76})) << "neither undone nor redone";
}

// Saving through chosenFile sets the reference point for the changed mark in the title. Three
// Undos return exactly to that song, and a Redo marks it changed again.
TEST_F(UndoHistoryTest, ReplacingAChangedSongAsksToSaveItAndTheTitleShowsTheChange) {
    chosenFile = file("KEPT.SNG");
    sendMessage(window, Message::Command, kSaveSongCommand);
    ASSERT_EQ(windowTitle(window), "Tavelo - KEPT.SNG");
    twoFunctions();
    EXPECT_EQ(windowTitle(window), std::string("Tavelo - KEPT.SNG") + kChangedMark);
    key(Qt::Key_Z, Qt::ControlModifier);
    key(Qt::Key_Z, Qt::ControlModifier);
    // The third Undo also takes back the note write that storeRecords made inside twoFunctions.
    key(Qt::Key_Z, Qt::ControlModifier);  // the notes written by the test as well
    EXPECT_EQ(windowTitle(window), "Tavelo - KEPT.SNG") << "back at the saved song";
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(windowTitle(window), std::string("Tavelo - KEPT.SNG") + kChangedMark);

    // The save question ends with the song's file name, so this string is what each command is
    // expected to show.
    const std::string question = std::string(kSaveChangesQuestion) + "KEPT.SNG?";
    struct Case {
        int command;
        int answer;
        bool replaced;
    };
    // Cancel on Load Song, Clear Song and Load MIDI must keep the changed song. Answering No on
    // Load Song replaces it without saving, which leaves track 1 empty.
    for (const Case& c : {Case{kLoadSongCommand, kIdCancel, false}, Case{kClearSongCommand, kIdCancel, false},
                          Case{kLoadMidiCommand, kIdCancel, false}, Case{kLoadSongCommand, kIdNo, true}}) {
        // SCOPED_TRACE labels any failure inside the loop with the command id of the case.
        SCOPED_TRACE(c.command);
        // Counts are taken before each case, so that each command is shown to ask the save
        // question exactly once and never the erase-all question as well.
        const int asked = count(question);
        const int erase = count(kEraseAllQuestion);
        saveChangesAnswer = c.answer;
        sendMessage(window, Message::Command, c.command);
        EXPECT_EQ(count(question), asked + 1);
        EXPECT_EQ(count(kEraseAllQuestion), erase) << "one question only";
        EXPECT_EQ(pitches().empty(), c.replaced);
    }
    // The song loaded in place of the changed one has the same title without the changed mark, and
    // it starts with an empty history.
    EXPECT_EQ(windowTitle(window), "Tavelo - KEPT.SNG");
    EXPECT_EQ(nextUndo(programValues().history), nullptr) << "a loaded song has no history";
    const int asked = count(question);
    // Nothing has changed since the load, so replacing the song again asks nothing.
    sendMessage(window, Message::Command, kLoadSongCommand);
    EXPECT_EQ(count(question), asked) << "an unchanged song is replaced without a question";
}

// A take into an empty track over three passes of the cycle: Undo empties the track again.
class UndoTakeTest : public UndoHistoryTest {
protected:
    // Loopback settings are written before the program starts, so that the "Loop In" port can take
    // injected MIDI.
    void beforeStart() override { writeLoopbackSettings(true); }
    // Sets stopped to 1 before the window closes, so that the engine is not left playing or
    // recording.
    void beforeClose() override { state().stopped.store(1); }

    // Sends note-on with velocity 90 and then note-off, 60 ms apart, stamped with the MIDI clock.
    // The waits give the engine time to record each message.
    static void playNote(uint8_t note) {
        ASSERT_TRUE(midi::loopback::inject("Loop In", {0x90, note, 90}, midi::msClock()));
        QTest::qWait(60);
        ASSERT_TRUE(midi::loopback::inject("Loop In", {0x80, note, 0}, midi::msClock()));
        QTest::qWait(40);
    }
};

TEST_F(UndoTakeTest, UndoEmptiesATrackACycleTakeFilled) {
    // The cycle runs for one bar, from 3072 to 3840.
    constexpr uint32_t kStart = 3072, kBar = 768;
    {
        // The locators are written while the EngineHalt guard exists. The guard ends at the
        // closing brace, before the cycle and recording keys are pressed.
        EngineHalt engine(state());
        state().leftLocator.store(kStart);
        state().rightLocator.store(kStart + kBar);
    }
    // Track index 3 is shown as "track 4" in the Undo menu text below.
    state().currentTrack = 3;
    // The C key turns the cycle on. Keypad * then starts recording, and the wait lasts until the
    // engine reports that it runs.
    key(Qt::Key_C, {});
    ASSERT_TRUE(state().cycleOn.load());
    key(Qt::Key_Asterisk, Qt::KeypadModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return state().stopped.load() == 0; }, 1000));
    for (uint8_t pass = 0; pass < 3; ++pass) {
        // Each pass waits until the take index has reached the pass and the position is more than
        // 100 ticks past the cycle start, so the note lands inside the cycle. The three passes
        // play 60, 62 and 64.
        ASSERT_TRUE(QTest::qWaitFor([pass] { return state().takeIndex >= pass && state().position.load() > kStart + 100; }, 8000));
        playNote(uint8_t(60 + 2 * pass));
    }
    // Keypad Enter stops recording. The take is kept as one Recording step on track 4.
    key(Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_FALSE(state().recording.load());
    ASSERT_FALSE(pitches(3).empty());
    const std::vector<int> taken = pitches(3);
    EXPECT_EQ(menuItemText(window, kUndoCommand), "&Undo: Recording, pattern 1 track 4\tCtrl+Z");

    // Undo must leave the track without data, not just without notes. Redo must bring back the
    // same pitches.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(trackSlot(state(), 0, 3).hasData) << "the track is empty again";
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(pitches(3), taken);
    EXPECT_TRUE(poolConsistentBesideUndo(state()));
}

}  // namespace

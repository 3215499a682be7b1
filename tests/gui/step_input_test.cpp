// Step input from a MIDI keyboard on the loopback input while the editor is open: chords
// written at the step position, and the sustain pedal as a rest or a longer chord.
#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

#include "editors/event_list/event_list.h"
#include "platform/midi/loopback/loopback.h"
#include "platform/midi/timer.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "tests/gui/program_window_fixture.h"
#include "tests/gui/track_checks.h"
#include "tests/support/chain_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

class StepInputTest : public ProgramWindowFixture {
protected:
    void beforeStart() override { writeLoopbackSettings(true); }

    static void play(const Bytes& bytes) { ASSERT_TRUE(midi::loopback::inject("Loop In", bytes, midi::msClock())); }

    void openWithStepInput(Qt::Key key) {
        state().currentTrack = 0;
        state().songMode = 0;
        ASSERT_TRUE(storeRecords(state(), state().currentPattern, 0, {controller(3072, 7, 100)}));
        QTest::keyClick(client(), key);
        ASSERT_TRUE(QTest::qWaitFor([] { return programValues().view == View::editor; }, 2000));
        PushButton* stepButton = eventListEditor().buttons[5262 - kFirstEditorButton];
        ASSERT_NE(stepButton, nullptr);
        // The library's block outlives a program started earlier in this process.
        state().stepInput.store(0);
        clickButton(stepButton);
        ASSERT_EQ(state().stepInput.load(), 1);
        state().stepPosition = 3072;
    }

    static std::vector<Note> notes() { return notesOf(state(), 0, 0); }
    static bool stepAt(uint32_t position) {
        return QTest::qWaitFor([&] { return state().stepPosition == position; }, 2000);
    }
};

TEST_F(StepInputTest, ChordsRestsAndThePedalHeldChordInTheGrid) {
    openWithStepInput(Qt::Key_G);
    // A chord of two keys, pressed and released: one groove step long at the step position.
    play({0x90, 60, 100, 0x90, 64, 90});
    play({0x80, 60, 0, 0x80, 64, 0});
    ASSERT_TRUE(stepAt(3120));
    EXPECT_EQ(notes(), (std::vector<Note>{{3072, 60, 3119}, {3072, 64, 3119}}));
    // The pedal with no key held: a rest.
    play({0xB0, 64, 127});
    play({0xB0, 64, 0});
    ASSERT_TRUE(stepAt(3168));
    EXPECT_EQ(notes().size(), 2u);
    // The pedal twice while a key is held: the note lasts three steps, the position moves three on.
    play({0x90, 67, 80});
    QTest::qWait(50);
    play({0xB0, 64, 127});
    play({0xB0, 64, 0});
    ASSERT_TRUE(stepAt(3216));
    play({0xB0, 64, 127});
    play({0xB0, 64, 0});
    ASSERT_TRUE(stepAt(3264));
    play({0x80, 67, 0});
    ASSERT_TRUE(stepAt(3312));
    EXPECT_EQ(notes(), (std::vector<Note>{{3072, 60, 3119}, {3072, 64, 3119}, {3168, 67, 3168 + 3 * 48 - 1}}));
    EXPECT_TRUE(poolConsistentBesideUndo(state()));
}

TEST_F(StepInputTest, TheListEditorTakesChordsAndClosingEndsStepInput) {
    openWithStepInput(Qt::Key_E);
    play({0x91, 48, 70});
    play({0x81, 48, 0});
    ASSERT_TRUE(stepAt(3120));
    EXPECT_EQ(notes(), (std::vector<Note>{{3072, 48, 3119}}));
    sendMessage(window, Message::Command, kOkButton);
    EXPECT_EQ(state().stepInput.load(), 0);
    play({0x91, 50, 70});
    play({0x81, 50, 0});
    // The input is taken in order: once a later key is heard through, the two before are done.
    play({0x90, 72, 33});
    play({0x80, 72, 0});
    ASSERT_TRUE(QTest::qWaitFor([] { return std::ranges::count(notesPlayed(), 72) == 1; }, 2000));
    EXPECT_EQ(notes().size(), 1u);
}

// Pedal presses with a key held lengthen the next chord; switching step input off and on, or
// closing the editor, starts the next chord at one groove step again.
TEST_F(StepInputTest, SwitchingStepInputOrClosingForgetsThePedalPresses) {
    for (bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "closing the editor" : "switching step input");
        openWithStepInput(Qt::Key_E);
        play({0x90, 67, 80});
        QTest::qWait(50);
        play({0xB0, 64, 127});
        play({0xB0, 64, 0});
        ASSERT_TRUE(stepAt(3120));
        if (closing) {
            sendMessage(window, Message::Command, kOkButton);
            play({0x80, 67, 0});
            QTest::qWait(100);
            openWithStepInput(Qt::Key_E);
        } else {
            PushButton* stepButton = eventListEditor().buttons[5262 - kFirstEditorButton];
            clickButton(stepButton);
            ASSERT_EQ(state().stepInput.load(), 0);
            play({0x80, 67, 0});
            QTest::qWait(100);
            clickButton(stepButton);
            ASSERT_EQ(state().stepInput.load(), 1);
            state().stepPosition = 3072;
        }
        play({0x90, 60, 100});
        play({0x80, 60, 0});
        ASSERT_TRUE(stepAt(3120));
        const std::vector<Note> written = notes();
        const auto note = std::find_if(written.begin(), written.end(), [](const Note& n) { return n.pitch == 60; });
        ASSERT_NE(note, written.end());
        EXPECT_EQ(note->end, 3119u) << "one groove step long";
        sendMessage(window, Message::Command, kOkButton);
    }
}

// A keyboard on another JACK client, chosen as the input by its port's name: what it plays
// is written by step input as from any other input.
class StepInputJackTest : public StepInputTest {
protected:
    void beforeStart() override { keyboard = writeJackKeyboardSettings(); }
    void TearDown() override {
        StepInputTest::TearDown();
        keyboard.reset();
    }
    std::unique_ptr<JackTestClient> keyboard;
};

TEST_F(StepInputJackTest, ChordsFromAJackKeyboard) {
    if (!keyboard->ready()) GTEST_SKIP() << "no JACK server reachable";
    ASSERT_NE(state().midiIn.load(), 0) << "the keyboard's port opened as the input";
    openWithStepInput(Qt::Key_G);
    keyboard->play({0x90, 62, 100});
    keyboard->play({0x90, 65, 100});
    keyboard->play({0x80, 62, 0});
    keyboard->play({0x80, 65, 0});
    ASSERT_TRUE(stepAt(3120));
    EXPECT_EQ(notes(), (std::vector<Note>{{3072, 62, 3119}, {3072, 65, 3119}}));
}

}  // namespace

// "Internal Recording" in the real main window: the switch keeps and brings back thru,
// "Reset On Stop" and the click, the question at the start of a recording, the refusals
// while it is on, and port A recorded into the current track.
#include <gtest/gtest.h>

#include <QTest>

#include <functional>
#include <vector>

#include "app/commands.h"
#include "state/engine_lock.h"
#include "drawing/main_layout.h"
#include "platform/ui/menu.h"
#include "program/program_values.h"
#include "resources/command_ids.h"
#include "resources/setup_dialog_templates.h"
#include "song/song_structure.h"
#include "tests/gui/program_window_fixture.h"
#include "tests/gui/setup_dialog_driving.h"
#include "tests/support/chain_fixture.h"
#include "transport/record_store.h"
#include "transport/transport_control.h"

namespace {

// Tick where the played notes begin; the four notes sit 96 ticks apart, the last ending at kStart
// + 3 * 96 + 48 = kStart + 336.
constexpr uint32_t kStart = 3072;

class InternalRecordingTest : public ProgramWindowFixture {
protected:
    // Runs before the window starts, so the program opens with these loopback settings.
    void beforeStart() override { writeLoopbackSettings(false); }
    void beforeClose() override {
        // The engine is marked stopped before the window closes.
        state().stopped.store(1);
        state().internalRecordSource = 0;  // the library's block outlives the program in this process
    }

    // Scripts the modal replies: the Internal Recording dialog runs inDialog and then returns, the
    // question at the start of a recording gets questionAnswer, and everything else falls to the
    // fixture's defaults.
    ModalAnswer answer(const ModalRequest& request) override {
        if (request.kind == ModalKind::Dialog && request.text == "DIALOG_INTERNAL_REC") {
            if (inDialog) inDialog(request.dialog);
            return {2, {}, {}};
        }
        if (request.kind == ModalKind::MessageBox && request.text == kInternalRecordingQuestion)
            return {questionAnswer, {}, {}};
        return ProgramWindowFixture::answer(request);
    }

    // Opens the dialog, sets the check box and the source, and presses OK.
    void switchInternalRecording(bool on, int sourceRadio = kInternalSourceARadio) {
        // Captures on by reference, which lives only for this call; inDialog is cleared before the
        // call returns, so the lambda never runs afterwards.
        inDialog = [&](Dialog* dialog) {
            setItemChecked(dialog, kInternalRecordingBox, on);
            pressDialogButton(dialog, sourceRadio);
            // Button 1 is OK, pressed only after the check box and source are set; the other tests
            // press 2 to cancel.
            pressDialogButton(dialog, 1);
        };
        // The dialog runs modally inside this send, so inDialog has done its work by the time it
        // returns.
        sendMessage(window, Message::Command, kInternalRecordingCommand);
        inDialog = nullptr;
    }

    void pressField(int number) {
        Rect rect = rectOf(number);
        // Clicks 8 pixels in from the field's left edge at its vertical middle: with top 100 and
        // bottom 120 the point is (left + 8, 110).
        click(QPoint(rect.left + 8, (rect.top + rect.bottom) / 2), 1);
    }

    // Read from the program's preferences rather than the engine state, so the menu command's
    // effect shows here.
    static bool resetOnStop() { return programValues().preferences.resetOnStop; }

    // Set for one command at a time; null means the dialog is answered without touching its
    // controls.
    std::function<void(Dialog*)> inDialog;
    // Yes unless a test sets it before pressing Record.
    int questionAnswer = kIdYes;
};

TEST_F(InternalRecordingTest, SwitchingOnClearsThruResetOnStopAndClickAndOffBringsThemBack) {
    // Reset On Stop is switched on first, so switching Internal Recording on has it to clear and
    // later bring back.
    sendMessage(window, Message::Command, kResetOnStopCommand);
    ASSERT_TRUE(resetOnStop());
    ASSERT_EQ(state().thruOn.load(), 1);
    ASSERT_EQ(state().clickOn, 1);

    // Source B is stored as 2.
    switchInternalRecording(true, kInternalSourceBRadio);
    EXPECT_EQ(state().internalRecordSource, 2);
    EXPECT_EQ(state().thruOn.load(), 0);
    EXPECT_FALSE(resetOnStop());
    EXPECT_EQ(state().clickOn, 0);
    EXPECT_FALSE(menuItemChecked(window, kResetOnStopCommand));
    EXPECT_FALSE(menuItemChecked(window, kMidiClickCommand));

    // Reopening shows the stored choice; cancelling then must change nothing.
    inDialog = [](Dialog* dialog) {
        EXPECT_TRUE(itemChecked(dialog, kInternalRecordingBox));
        EXPECT_TRUE(itemChecked(dialog, kInternalSourceBRadio));
        EXPECT_FALSE(itemChecked(dialog, kInternalSourceARadio));
        pressDialogButton(dialog, 2);
    };
    sendMessage(window, Message::Command, kInternalRecordingCommand);
    EXPECT_EQ(state().internalRecordSource, 2) << "CANCEL leaves it on";

    switchInternalRecording(false);
    EXPECT_EQ(state().internalRecordSource, 0);
    EXPECT_EQ(state().thruOn.load(), 1);
    EXPECT_TRUE(resetOnStop());
    EXPECT_EQ(state().clickOn, 1);
    EXPECT_TRUE(menuItemChecked(window, kResetOnStopCommand));
    EXPECT_TRUE(menuItemChecked(window, kMidiClickCommand));
}

TEST_F(InternalRecordingTest, CycleAndPunchAreRefusedWhileItIsOn) {
    switchInternalRecording(true);
    // Each command is refused while Internal Recording is on and each refusal shows the message,
    // hence the count of 2.
    dispatchCommand(window, kCycleButton);
    dispatchCommand(window, kPunchButton);
    EXPECT_EQ(state().cycleOn.load(), 0);
    EXPECT_EQ(state().punchEnabled.load(), 0);
    EXPECT_EQ(count(kInternalRecordActiveMessage), 2);
}

TEST_F(InternalRecordingTest, NoAtTheStartOfARecordingSwitchesItOffAndBringsTheSettingsBack) {
    sendMessage(window, Message::Command, kResetOnStopCommand);
    switchInternalRecording(true);
    // No to the question switches it off and brings the saved settings back, as switching it off
    // in the dialog does.
    questionAnswer = kIdNo;
    pressField(kRecordButton);
    EXPECT_EQ(count(kInternalRecordingQuestion), 1);
    EXPECT_EQ(state().internalRecordSource, 0);
    EXPECT_EQ(state().thruOn.load(), 1);
    EXPECT_EQ(state().clickOn, 1);
    EXPECT_TRUE(resetOnStop());
    EXPECT_TRUE(menuItemChecked(window, kResetOnStopCommand));
    EXPECT_TRUE(menuItemChecked(window, kMidiClickCommand));
    // Stop is pressed so the transport stands before the window closes.
    pressField(kStopButton);
}

TEST_F(InternalRecordingTest, WhatPortAPlaysIsRecordedIntoTheCurrentTrack) {
    Events played;
    // Four notes, keys 60 to 63, one every 96 ticks, each held 48 ticks: step 2 is key 62 from
    // kStart + 192 to kStart + 240.
    for (uint32_t step = 0; step < 4; ++step) {
        played.push_back(noteOn(kStart + step * 96, uint8_t(60 + step), 100));
        played.push_back(noteOff(kStart + step * 96 + 48, uint8_t(60 + step)));
    }
    {
        // The engine is halted while the records are stored and resumes when halt leaves the
        // block.
        EngineHalt halt(state());
        // Stored on track 0 of the current pattern, which port A plays; the recording goes into
        // track 2.
        ASSERT_NE(storeRecords(state(), state().currentPattern, 0, played), nullptr);
    }
    state().currentTrack = 2;
    switchInternalRecording(true);
    questionAnswer = kIdYes;
    pressField(kRecordButton);
    EXPECT_EQ(count(kInternalRecordingQuestion), 1);
    // Waits until the song passes kStart + 384, beyond the last note-on at kStart + 288, so all
    // four notes have played.
    ASSERT_TRUE(QTest::qWaitFor([] { return state().position.load() > kStart + 4 * 96; }, 5000));
    pressField(kStopButton);
    ASSERT_FALSE(state().recording.load());

    const TrackSlot& target = trackSlot(state(), state().currentPattern, 2);
    ASSERT_TRUE(target.hasData);
    std::vector<int> keys;
    for (const EventRecord& r : chainRecords(state(), target.firstEvent))
        if ((r.status() & 0xF0) == 0x90 && r.data2() > 0) keys.push_back(r.data1());
    EXPECT_EQ(keys, (std::vector<int>{60, 61, 62, 63}));
    EXPECT_FALSE(notesPlayed().empty()) << "port A still sounds while it is recorded";
}

// The picture shows the song's choice: on, from port B's channels.
TEST_F(InternalRecordingTest, ScreenshotOfTheDialog) {
    // Set directly, so the dialog opens already showing on and source B.
    state().internalRecordSource = 2;
    inDialog = [](Dialog* dialog) {
        EXPECT_TRUE(itemChecked(dialog, kInternalRecordingBox));
        EXPECT_TRUE(itemChecked(dialog, kInternalSourceBRadio));
        EXPECT_FALSE(itemChecked(dialog, kInternalSourceARadio));
        saveDialogScreenshot("Internal Recording", "internal_recording.png");
        pressDialogButton(dialog, 2);
    };
    sendMessage(window, Message::Command, kInternalRecordingCommand);
    // The dialog was opened exactly once.
    EXPECT_EQ(count("DIALOG_INTERNAL_REC"), 1);
}

}  // namespace

// "Overall Settings" in the real main window: each control writes its field at once, and
// the engine filters, remaps and echoes by it; the increasing mouse button holds at once for
// every value field.
#include <gtest/gtest.h>

#include <QDialog>
#include <QImage>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include "app/shell_state.h"
#include "dialogs/click_rule.h"
#include "state/engine_lock.h"
#include "editors/home/home_view.h"
#include "drawing/main_layout.h"
#include "editors/track_list/track_list_clicks.h"
#include "files/device_names_file.h"
#include "files/song_file.h"
#include "jack_transport/jack_transport.h"
#include "platform/midi/loopback/loopback.h"
#include "platform/midi/timer.h"
#include "program/autosave_interval.h"
#include "program/program_values.h"
#include "resources/command_ids.h"
#include "resources/setup_dialog_templates.h"
#include "song/song_structure.h"
#include "tests/gui/program_window_fixture.h"
#include "tests/gui/setup_dialog_driving.h"
#include "tests/support/chain_fixture.h"

namespace {

// The song position that recording must pass by 20, together with recordEnabled, before the
// recording helper plays into the track.
constexpr uint32_t kStart = 3072;

using Bytes = std::vector<uint8_t>;

class OverallSettingsTest : public ProgramWindowFixture {
protected:
    // Settings for the loopback ports are written before start, so the tests can inject on "Loop
    // In" and read what goes to "Loop A".
    void beforeStart() override { writeLoopbackSettings(true); }
    // The engine is stopped, and the global increasing button is put back to the left, so a test
    // that chose the right button does not leave that choice behind.
    void beforeClose() override {
        state().stopped.store(1);
        increaseButton = kLeftButton;
    }

    ModalAnswer answer(const ModalRequest& request) override {
        // Only the Overall Settings dialog is intercepted. It is shown as a real window while the
        // test's drive function runs, then hidden and answered with 1, which openSettings treats
        // as OK.
        if (request.kind == ModalKind::Dialog && request.text == "DIALOG_OVERALL_SETTINGS") {
            if (inDialog) {
                dialogWidget = showDialogWindow("Overall Settings");
                inDialog(request.dialog);
                if (dialogWidget) dialogWidget->hide();
            }
            return {1, {}, {}};
        }
        return ProgramWindowFixture::answer(request);
    }

    // Opens the dialog from the Options menu; `drive` runs while it is up, then OK closes it.
    void openSettings(std::function<void(Dialog*)> drive) {
        inDialog = std::move(drive);
        // The count before and after the command proves that the Options item opened the dialog
        // exactly once.
        const int before = count("DIALOG_OVERALL_SETTINGS");
        sendMessage(window, Message::Command, kOverallSettingsCommand);
        EXPECT_EQ(count("DIALOG_OVERALL_SETTINGS"), before + 1) << "the Options item opens the dialog";
        // The drive function is cleared, so a later opening of the dialog does not run this test's
        // steps again.
        inDialog = nullptr;
    }

    // A check box or radio button clicked with the mouse.
    void clickControl(Dialog* dialog, int id) {
        ASSERT_NE(dialogWidget, nullptr);
        const Rect r = itemRect(dialog, id);
        // The widget is found 4 pixels in from the item's left edge at mid-height. It is clicked
        // at the same spot in its own coordinates, so the click lands on the box or radio mark.
        QWidget* control = dialogWidget->childAt(QPoint(r.left + 4, (r.top + r.bottom) / 2));
        ASSERT_NE(control, nullptr);
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(4, control->height() / 2));
        QTest::qWait(10);
    }

    // A value field pressed with one mouse button until the dialog's timer took the click.
    void clickField(Dialog* dialog, int id, Qt::MouseButton button) { clickDialogField(dialogWidget, dialog, id, button); }

    static void play(const Bytes& bytes) {
        // Injected messages carry the current millisecond clock as their time stamp.
        ASSERT_TRUE(midi::loopback::inject("Loop In", bytes, midi::msClock()));
    }

    // Messages echoed to port A with this status byte and first data byte.
    static int echoed(uint8_t status, uint8_t data1) {
        int n = 0;
        // Only 3-byte messages on Loop A that match both the status byte and the first data byte
        // are counted.
        for (const auto& sent : midi::loopback::sentMessages())
            n += sent.device == "Loop A" && sent.bytes.size() == 3 && sent.bytes[0] == status && sent.bytes[1] == data1;
        return n;
    }

    static void setChannel(int track, int channel) {
        // The track channel is written while an EngineHalt object is in scope, the whole function
        // body.
        EngineHalt halt(state());
        trackSlot(state(), state().currentPattern, track).channel = uint8_t(channel);
    }

    // Records what `during` plays into the current track, from bar 1, and stops.
    void record(const std::function<void()>& during) {
        Rect button = rectOf(kRecordButton);
        // Record is clicked 8 pixels inside its button. The wait below must see both the position
        // past kStart + 20 and recording enabled, which marks the end of the count-in.
        click(QPoint(button.left + 8, (button.top + button.bottom) / 2), 1);
        auto counted = [] { return state().position.load() > kStart + 20 && state().recordEnabled.load(); };
        ASSERT_TRUE(QTest::qWaitFor(counted, 4000)) << "the count-in is over";
        during();
        Rect stop = rectOf(kStopButton);
        click(QPoint(stop.left + 8, (stop.top + stop.bottom) / 2), 1);
        // Stop is clicked the same way, and recording must be off straight after the click.
        ASSERT_FALSE(state().recording.load());
    }

    static Events recorded() {
        const TrackSlot& slot = trackSlot(state(), state().currentPattern, state().currentTrack);
        // A slot without data gives an empty list rather than reading from its firstEvent.
        return slot.hasData ? chainRecords(state(), slot.firstEvent) : Events{};
    }

    std::function<void(Dialog*)> inDialog;
    QDialog* dialogWidget = nullptr;
};

TEST_F(OverallSettingsTest, NotesFilteredAreNeitherRecordedNorEchoedWhileControllersAre) {
    openSettings([&](Dialog* dialog) {
        // The box changes filterNotes while the dialog is still open. The program filter stays
        // off.
        clickControl(dialog, kFilterNotesBox);
        EXPECT_EQ(state().filterNotes, 1) << "written at once, before OK";
        EXPECT_EQ(state().filterProgram, 0);
    });
    setChannel(0, 0);
    midi::loopback::clearSent();
    ASSERT_NO_FATAL_FAILURE(record([] {
        play({0x90, 62, 90});
        play({0xB0, 7, 99});
        play({0x80, 62, 0});
        // The controller's echo doubles as proof that the injected messages were handled before
        // recording stops.
        ASSERT_TRUE(QTest::qWaitFor([] { return echoed(0xB0, 7) == 1; }, 2000)) << "the controller passes through";
    }));
    // With notes filtered, neither the note-on nor the note-off reaches port A. Only the
    // controller is recorded.
    EXPECT_EQ(echoed(0x90, 62) + echoed(0x80, 62), 0) << "no note passes through";
    const Events events = recorded();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].status(), 0xB0);
    EXPECT_EQ(events[0].data1(), 7);
    EXPECT_EQ(events[0].data2(), 99);

    // Reopening shows the box still checked, and clearing it turns the filter off again.
    openSettings([&](Dialog* dialog) {
        EXPECT_TRUE(itemChecked(dialog, kFilterNotesBox));
        clickControl(dialog, kFilterNotesBox);
    });
    EXPECT_EQ(state().filterNotes, 0);
}

TEST_F(OverallSettingsTest, RemapFromModulationToExpressionRecordsExpression) {
    openSettings([&](Dialog* dialog) {
        clickControl(dialog, kRemapOnBox);
        clickField(dialog, kRemapFromField, Qt::LeftButton);  // 0 -> 1
        // Eleven clicks raise the target from 0 to 11, so modulation (1) is remapped to expression
        // (11).
        for (int i = 0; i < 11; ++i) clickField(dialog, kRemapToField, Qt::LeftButton);
        EXPECT_EQ(itemChecked(dialog, kRemapOnBox), true);
    });
    ASSERT_EQ(state().remapOn, 1);
    ASSERT_EQ(state().remapFrom, 1);
    ASSERT_EQ(state().remapTo, 11);
    setChannel(0, 0);
    ASSERT_NO_FATAL_FAILURE(record([] {
        play({0xB0, 1, 64});
        play({0xB0, 7, 100});
        ASSERT_TRUE(QTest::qWaitFor([] { return echoed(0xB0, 7) == 1; }, 2000));
    }));
    const Events events = recorded();
    ASSERT_EQ(events.size(), 2u);
    // The remapped controller keeps its value 64. Controller 7 is recorded as it came.
    EXPECT_EQ(events[0].data1(), 11) << "modulation recorded as expression";
    EXPECT_EQ(events[0].data2(), 64);
    EXPECT_EQ(events[1].data1(), 7) << "other controllers stay";
}

TEST_F(OverallSettingsTest, ThruOffChannelSilencesThruOnlyForTracksOnThatChannel) {
    setChannel(0, 0);
    setChannel(1, 1);
    state().currentTrack = 0;
    // Moving away from track 1 and back makes thruChannel follow track 1's channel, 0.
    nextTrack(window);
    previousTrack(window);
    ASSERT_EQ(state().thruChannel, 0);
    ASSERT_EQ(state().thruOffChannel, 0xFF) << "no channel at first";
    openSettings([&](Dialog* dialog) {
        // One click moves thruOffChannel from none (0xFF) to 0, channel 1.
        clickField(dialog, kThruOffChannelField, Qt::LeftButton);
        EXPECT_EQ(state().thruOffChannel, 0) << "channel 1, written at once";
    });
    midi::loopback::clearSent();
    play({0x90, 50, 90});
    play({0x80, 50, 0});
    // Track 2 is on channel 2, so its thru is not silenced, and its note echoes as 0x91.
    nextTrack(window);
    ASSERT_EQ(state().thruChannel, 1);
    play({0x90, 51, 90});
    ASSERT_TRUE(QTest::qWaitFor([] { return echoed(0x91, 51) == 1; }, 2000)) << "a track on channel 2 echoes";
    // The earlier note on channel 1 was never echoed, even though it was played while track 1 was
    // current.
    EXPECT_EQ(echoed(0x90, 50), 0) << "nothing echoed through the track on channel 1";
    // The note-off releases the note on channel 2 before the test ends.
    play({0x80, 51, 0});
}

TEST_F(OverallSettingsTest, RightButtonIncreasesInTheDialogAndEveryOtherValueFieldAtOnce) {
    doubleClicksOff();
    openSettings([&](Dialog* dialog) {
        // The radio sets the global increaseButton at once. Clicks in this same dialog then follow
        // the new rule.
        clickControl(dialog, kRightIncreasesRadio);
        EXPECT_EQ(increaseButton, kRightButton);
        EXPECT_TRUE(itemChecked(dialog, kRightIncreasesRadio));
        EXPECT_FALSE(itemChecked(dialog, kLeftIncreasesRadio));
        const uint8_t velocity = state().clickVelocity;
        clickField(dialog, kClickVelocityField, Qt::LeftButton);
        // With the right button increasing, the left button now steps the velocity down by one.
        EXPECT_EQ(state().clickVelocity, velocity - 1) << "the left button now decreases";
        const uint8_t note = state().clickNote;
        midi::loopback::clearSent();
        clickField(dialog, kClickNoteField, Qt::RightButton);
        EXPECT_EQ(state().clickNote, note + 1);
        // The raised click note must be played at once on the click channel as a note-on.
        EXPECT_TRUE(QTest::qWaitFor([&] { return echoed(uint8_t(0x90 + state().clickChannel), note + 1) == 1; }, 2000))
            << "the new click note is heard at once";
    });
    EXPECT_EQ(programValues().values.increaseButton, kRightButton) << "the song keeps the choice";
    const int tempo = programValues().timebase.tempoHundredths;
    Rect field = rectOf(kTempoField);
    // Outside the dialog, button 2 on the tempo field must now raise the tempo.
    click(QPoint(field.left + 4, (field.top + field.bottom) / 2), 2);
    EXPECT_GT(programValues().timebase.tempoHundredths, tempo) << "the right button raises the tempo";
}

TEST_F(OverallSettingsTest, TheSongFilesMouseButtonHoldsOnceLoaded) {
    // The song is saved with the right button chosen. The live value is then put back to the left,
    // so only loading can restore the right.
    programValues().values.increaseButton = kRightButton;
    const std::string path = folder.path().toStdString() + "/RIGHT.SNG";
    ASSERT_TRUE(saveSongFile(state(), programValues().timebase, programValues().values, path.c_str()).done);
    programValues().values.increaseButton = kLeftButton;
    ASSERT_EQ(increaseButton, kLeftButton);
    chosenFile = path;
    sendMessage(window, Message::Command, kLoadSongCommand);
    EXPECT_EQ(increaseButton, kRightButton);
    openSettings([&](Dialog* dialog) { EXPECT_TRUE(itemChecked(dialog, kRightIncreasesRadio)); });
}

// The autosave interval is set in the dialog at once and kept beside the settings at exit.
TEST_F(OverallSettingsTest, AutosaveIntervalIsSetHereAndKeptInTheDeviceNamesFile) {
    doubleClicksOff();
    ASSERT_EQ(autosaveSeconds(), kDefaultAutosaveSeconds);
    openSettings([&](Dialog* dialog) {
        // Left, left, right with the left button increasing gives +1 +1 −1, one second above the
        // default.
        clickField(dialog, kAutosaveField, Qt::LeftButton);
        clickField(dialog, kAutosaveField, Qt::LeftButton);
        clickField(dialog, kAutosaveField, Qt::RightButton);
        EXPECT_EQ(autosaveSeconds(), kDefaultAutosaveSeconds + 1) << "written at once";
    });
    // The close question is answered No. Once the window is gone, the device names file must hold
    // the new interval.
    closeAnswer = kIdNo;
    sendMessage(window, Message::Close);
    QTest::qWait(20);
    ASSERT_EQ(shell().window, nullptr);
    DeviceNames names;
    ASSERT_TRUE(readDeviceNames(folder.path().toStdString() + "/" + kDeviceNamesFileName, names));
    EXPECT_EQ(names.autosaveSeconds, kDefaultAutosaveSeconds + 1);
}

// The JACK transport row steps Off, Follow, Lead; choosing it switches external MIDI clock
// sync off with a warning, and the choice is kept in the device names file.
TEST_F(OverallSettingsTest, JackTransportRowSwitchesExternalSyncOffAndIsKept) {
    doubleClicksOff();
    state().externalSync.store(1);
    openSettings([&](Dialog* dialog) {
        // The field's value 0 stands for Off.
        EXPECT_EQ(fieldOver(dialog, kJackTransportField).value, 0) << "off at first";
        const Rect r = itemRect(dialog, kJackTransportField);
        const QRect area(r.left, r.top, r.right - r.left, r.bottom - r.top);
        // The field's picture is grabbed before and after the click, so the test checks the
        // drawing as well as the value.
        const QImage off = dialogWidget->grab(area).toImage();
        // The left button steps Off → Follow. External sync was on, so it is switched off and the
        // warning is counted once.
        clickField(dialog, kJackTransportField, Qt::LeftButton);
        EXPECT_EQ(state().jackTransport.mode.load(), uint8_t(JackTransportMode::follow)) << "written at once";
        EXPECT_EQ(state().externalSync.load(), 0) << "the two exclude each other";
        EXPECT_EQ(count(kExternalSyncOffMessage), 1) << "the user is told";
        const QImage follow = dialogWidget->grab(area).toImage();
        EXPECT_NE(off, follow) << "the field shows the new choice";
        saveDialogScreenshot("Overall Settings", "overall_settings_jack_transport.png");
        clickField(dialog, kJackTransportField, Qt::LeftButton);
        EXPECT_EQ(state().jackTransport.mode.load(), uint8_t(JackTransportMode::lead));
        // A third left click stays on Lead, the last choice. The right button steps back to
        // Follow.
        clickField(dialog, kJackTransportField, Qt::LeftButton);
        EXPECT_EQ(state().jackTransport.mode.load(), uint8_t(JackTransportMode::lead)) << "lead is the last";
        clickField(dialog, kJackTransportField, Qt::RightButton);
        EXPECT_EQ(state().jackTransport.mode.load(), uint8_t(JackTransportMode::follow));
        EXPECT_EQ(count(kExternalSyncOffMessage), 1) << "nothing more to tell once sync is internal";
    });
    // After closing, the device names file must keep Follow, the last choice made.
    closeAnswer = kIdNo;
    sendMessage(window, Message::Close);
    QTest::qWait(20);
    ASSERT_EQ(shell().window, nullptr);
    DeviceNames names;
    ASSERT_TRUE(readDeviceNames(folder.path().toStdString() + "/" + kDeviceNamesFileName, names));
    EXPECT_EQ(names.jackTransport, JackTransportMode::follow);
}

// Choosing external sync in the Options menu while the JACK transport is followed switches
// the transport off, says so, and the dialog shows it off.
TEST_F(OverallSettingsTest, ExternalSyncFromTheMenuSwitchesTheJackTransportOff) {
    constexpr int kSyncExternalCommand = 3212;
    state().jackTransport.mode.store(uint8_t(JackTransportMode::follow));
    // The external-sync command, given while the transport is followed, turns the transport off
    // and counts one message.
    sendMessage(window, Message::Command, kSyncExternalCommand);
    EXPECT_EQ(count(kJackTransportOffMessage), 1);
    EXPECT_EQ(state().jackTransport.mode.load(), uint8_t(JackTransportMode::off));
    EXPECT_EQ(state().externalSync.load(), 1);
    openSettings([](Dialog* dialog) { EXPECT_EQ(fieldOver(dialog, kJackTransportField).value, 0); });
    // External sync is switched off again before the fixture closes the window.
    state().externalSync.store(0);
}

// The picture shows the song's settings, not the defaults.
TEST_F(OverallSettingsTest, ScreenshotOfTheDialog) {
    // These values are set before the dialog opens, so the fields must show the song's state
    // rather than defaults.
    state().clickPort = 1;
    state().clickChannel = 9;
    state().clickNote = 37;
    state().clickVelocity = 90;
    state().thruOffChannel = 3;
    state().filterSysex = 1;
    state().filterNotes = 0;
    openSettings([](Dialog* dialog) {
        EXPECT_EQ(fieldOver(dialog, kClickPortField).value, 1);
        EXPECT_EQ(fieldOver(dialog, kClickChannelField).value, 9);
        EXPECT_EQ(fieldOver(dialog, kClickNoteField).value, 37);
        EXPECT_EQ(fieldOver(dialog, kClickVelocityField).value, 90);
        EXPECT_EQ(fieldOver(dialog, kThruOffChannelField).value, 4) << "channel 4; 0 is off";
        EXPECT_TRUE(itemChecked(dialog, kFilterSysexBox));
        EXPECT_FALSE(itemChecked(dialog, kFilterNotesBox));
        saveDialogScreenshot("Overall Settings", "overall_settings.png");
    });
}

}  // namespace

// "MIDI / Memory Setup" in the real main window: devices chosen by name from lists taken
// afresh, the failures of opening, the memory question and the timer restarted at once.
#include <gtest/gtest.h>

#include <QTest>

#include <dlfcn.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "dialogs/function_dialog.h"
#include "driver/device_names.h"
#include "driver/engine.h"
#include "state/engine_lock.h"
#include "drawing/main_layout.h"
#include "files/device_names_file.h"
#include "files/settings_file.h"
#include "platform/midi/jack/peer/jack_test_client.h"
#include "platform/midi/loopback/loopback.h"
#include "platform/midi/timer.h"
#include "app/shell_state.h"
#include "program/program_values.h"
#include "resources/command_ids.h"
#include "resources/setup_dialog_templates.h"
#include "tests/gui/program_window_fixture.h"
#include "tests/gui/setup_dialog_driving.h"
#include "tests/support/chain_fixture.h"
#include "setup/midi_setup_dialog.h"

namespace {

// The entry of the state's output or input list with that name; -1 when it is not listed.
int listEntry(const MidiDeviceCaps* list, int16_t count, const std::string& name) {
    for (int i = 0; list && i < count; ++i)
        if (name == list[i].productName) return i;
    return -1;
}

// The three choices, their names, the open handles and which loopback devices are open.
struct DeviceSetup {
    int16_t choices[3];
    std::string names[3];
    uint16_t handles[3];
    bool open[3];

    static DeviceSetup of(const SequencerState& s) {
        return {{s.portAChoice, s.portBChoice, s.inputChoice},
                {s.portAName, s.portBName, s.inputName},
                {s.midiOutA.load(), s.midiOutB.load(), s.midiIn.load()},
                {midi::loopback::isOpen("Loop A"), midi::loopback::isOpen("Loop B"), midi::loopback::isOpen("Loop In")}};
    }
    bool operator==(const DeviceSetup&) const = default;
};

void PrintTo(const DeviceSetup& d, std::ostream* out) {
    for (int i = 0; i < 3; ++i)
        *out << "[" << d.choices[i] << " \"" << d.names[i] << "\" handle " << d.handles[i] << (d.open[i] ? " open" : "")
             << "] ";
}

// Loopback devices "Loop A", "Loop B" and "Loop In"; port A plays to "Loop A" and the input
// is "Loop In", both remembered by name.
class MidiSetupTest : public ProgramWindowFixture {
protected:
    void beforeStart() override {
        midi::loopback::setDevices({"Loop A", "Loop B"}, {"Loop In"});
        Settings settings = defaultSettings(1024, 768, folder.path().toLocal8Bit().constData());
        settings.portAChoice = outputChoiceByName("Loop A");
        settings.inputChoice = inputChoiceByName("Loop In");
        ASSERT_TRUE(writeSettings(kSettingsFileName, settings));
        ASSERT_TRUE(writeDeviceNames(kDeviceNamesFileName, {"Loop A", "", "Loop In"}));
    }
    void beforeClose() override { state().stopped.store(1); }

    ModalAnswer answer(const ModalRequest& request) override {
        if (request.kind == ModalKind::Dialog && request.text == "DIALOG_MIDI_SETUP") {
            if (inDialog) inDialog(request.dialog);
            return {2, {}, {}};
        }
        if (request.kind == ModalKind::MessageBox && request.text == kManyEventsQuestion)
            return {manyEventsAnswer, {}, {}};
        return ProgramWindowFixture::answer(request);
    }

    // Opens the dialog from the Options menu; `drive` runs once it is up.
    void openSetup(std::function<void(Dialog*)> drive) {
        inDialog = std::move(drive);
        const int before = count("DIALOG_MIDI_SETUP");
        sendMessage(window, Message::Command, kMidiSetupCommand);
        EXPECT_EQ(count("DIALOG_MIDI_SETUP"), before + 1) << "the Options item opens the dialog";
        inDialog = nullptr;
    }

    // Chooses the output device of that name for a port combo box (by its place in the
    // list taken at the opening) with the arrow keys, as a user does.
    static void chooseOutput(Dialog* dialog, int combo, const std::string& name) {
        const int entry = listEntry(state().outputDeviceList, state().outputDeviceCount, name);
        ASSERT_GE(entry, 0) << name << " is listed";
        ASSERT_NO_FATAL_FAILURE(chooseComboEntry(showDialogWindow("MIDI / Memory Setup"), dialog, combo, entry));
        ASSERT_EQ(itemText(dialog, combo), name);
    }

    static void writeNotes() {
        Events notes;
        for (uint32_t step = 0; step < 16; ++step) {
            notes.push_back(noteOn(3072 + step * 96, 60, 100));
            notes.push_back(noteOff(3072 + step * 96 + 48, 60));
        }
        EngineHalt halt(state());
        ASSERT_NE(storeRecords(state(), state().currentPattern, 0, notes), nullptr);
    }

    void startPlaying() {
        Rect play = rectOf(kPlayButton);
        click(QPoint(play.left + 8, (play.top + play.bottom) / 2), 1);
        ASSERT_TRUE(QTest::qWaitFor([] { return state().stopped.load() == 0; }, 2000));
    }

    std::function<void(Dialog*)> inDialog;
    int manyEventsAnswer = kIdNo;
};

TEST_F(MidiSetupTest, NoDeviceForPortAClosesItAndPlaybackThereIsSilent) {
    ASSERT_TRUE(midi::loopback::isOpen("Loop A"));
    openSetup([](Dialog* dialog) {
        EXPECT_EQ(itemText(dialog, kPortACombo), "Loop A");
        EXPECT_EQ(itemText(dialog, kInputCombo), "Loop In");
        comboSetSelection(dialog, kPortACombo, 0);
        EXPECT_EQ(itemText(dialog, kPortACombo), "No device");
        pressDialogButton(dialog, 1);
    });
    EXPECT_EQ(state().midiOutA.load(), 0);
    EXPECT_EQ(state().portAChoice, 0);
    EXPECT_FALSE(midi::loopback::isOpen("Loop A"));
    EXPECT_TRUE(midi::loopback::isOpen("Loop In")) << "the input opened again";

    writeNotes();
    midi::loopback::clearSent();
    ASSERT_NO_FATAL_FAILURE(startPlaying());
    ASSERT_TRUE(QTest::qWaitFor([] { return state().position.load() > 3072 + 4 * 96; }, 4000));
    EXPECT_TRUE(notesPlayed().empty()) << "four notes were due on port A";
}

TEST_F(MidiSetupTest, ChoicesFollowTheDeviceNamesWhenTheListChanged) {
    // Another client appeared before "Loop A": indexes from the start are stale now.
    midi::loopback::setDevices({"Loop 0", "Loop A", "Loop B"}, {"Another In", "Loop In"});
    openSetup([](Dialog* dialog) {
        EXPECT_EQ(itemText(dialog, kPortACombo), "Loop A");
        EXPECT_EQ(itemText(dialog, kPortBCombo), "No device");
        EXPECT_EQ(itemText(dialog, kInputCombo), "Loop In");
        chooseOutput(dialog, kPortBCombo, "Loop B");
        pressDialogButton(dialog, 1);
    });
    EXPECT_TRUE(midi::loopback::isOpen("Loop A"));
    EXPECT_TRUE(midi::loopback::isOpen("Loop B"));
    EXPECT_FALSE(midi::loopback::isOpen("Loop 0"));
    EXPECT_EQ(state().portBChoice, 3);

    // OK wrote the choices and their names, so that the next start opens the same devices.
    Settings written = defaultSettings(1024, 768, "");
    readSettings(kSettingsFileName, written);
    EXPECT_EQ(written.portBChoice, 3);
    DeviceNames names;
    ASSERT_TRUE(readDeviceNames(kDeviceNamesFileName, names));
    EXPECT_EQ(names.portA, "Loop A");
    EXPECT_EQ(names.portB, "Loop B");
    EXPECT_EQ(names.input, "Loop In");
}

TEST_F(MidiSetupTest, APortThatFailsToOpenIsReportedAndStaysClosed) {
    midi::loopback::setDevices({"Loop A", "Loop B"}, {"Loop In"});
    midi::loopback::setFailingDevice("Loop B");
    openSetup([](Dialog* dialog) {
        chooseOutput(dialog, kPortBCombo, "Loop B");
        pressDialogButton(dialog, 1);
        EXPECT_TRUE(dialogEnded(dialog)) << "the dialog closes all the same";
    });
    EXPECT_EQ(count(std::string(kOpenFailedPortB) + "\n" + midi::loopback::kRefusal), 1) << "with its reason";
    EXPECT_EQ(countStarting(kOpenFailedPortA), 0);
    EXPECT_EQ(state().midiOutB.load(), 0);
    EXPECT_TRUE(midi::loopback::isOpen("Loop A"));
}

// The library does not answer the OK in time (here the engine lock is held throughout, so
// the device thread cannot hand over the new port): the dialog says so instead of keeping
// quiet, and the setup completes once the library can go on.
TEST_F(MidiSetupTest, ASetupTheLibraryDoesNotAnswerIsReported) {
    lockEngine(state());
    openSetup([](Dialog* dialog) {
        chooseOutput(dialog, kPortACombo, "Loop B");
        pressDialogButton(dialog, 1);
    });
    unlockEngine(state());
    EXPECT_EQ(count(kSetupNotAnswered), 1);
    EXPECT_EQ(countStarting(kOpenFailedPortA), 0);
    EXPECT_TRUE(QTest::qWaitFor([] { return state().deviceSetupRequest.load() == 0; }, 3000));
    EXPECT_TRUE(midi::loopback::isOpen("Loop B")) << "served once the lock was free";
}

// The device thread is still listing when the box would open (a slow sound server): the box
// does not open on lists the thread may be writing, says so, and the lists come later.
TEST_F(MidiSetupTest, ListsNotHandedOverInTimeAreNotRead) {
    midi::loopback::setListingDelay(6000);
    const int before = count("DIALOG_MIDI_SETUP");
    sendMessage(window, Message::Command, kMidiSetupCommand);
    midi::loopback::setListingDelay(0);
    EXPECT_EQ(count("DIALOG_MIDI_SETUP"), before) << "the box stays closed";
    EXPECT_EQ(count(kSetupNotAnswered), 1);
    EXPECT_TRUE(QTest::qWaitFor([] { return state().deviceListRequest.load() == 0; }, 5000));
    openSetup([](Dialog* dialog) { pressDialogButton(dialog, 2); });
}

// The device of port A failed to open at the start: the hint says why.
class FailingPortASetupTest : public MidiSetupTest {
protected:
    bool startsInSetUp() const override { return false; }
    void TearDown() override {
        MidiSetupTest::TearDown();
        midi::loopback::setFailingDevice("");  // the suites after it play on Loop A
    }
};

TEST_F(FailingPortASetupTest, TheStartUpHintNamesTheReason) {
    beforeStart();
    midi::loopback::setFailingDevice("Loop A");
    window = start();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(state().midiOutA.load(), 0);
    EXPECT_EQ(count(std::string(kMidiSetupHint) + "\n\nPort A did not open. " + midi::loopback::kRefusal), 1);
}

// A remembered device that is not present keeps its name through an OK given for another
// reason, and shows as missing with it.
TEST_F(MidiSetupTest, AMissingDeviceKeepsItsNameThroughOk) {
    midi::loopback::setDevices({"Loop B"}, {"Loop In"});
    openSetup([](Dialog* dialog) {
        EXPECT_EQ(itemText(dialog, kPortACombo), std::string("Loop A") + kMissingDeviceMark);
        EXPECT_EQ(itemText(dialog, kPortBCombo), "No device");
        pressDialogButton(dialog, 1);
    });
    EXPECT_STREQ(state().portAName, "Loop A");
    EXPECT_EQ(state().midiOutA.load(), 0);
    DeviceNames names;
    ASSERT_TRUE(readDeviceNames(kDeviceNamesFileName, names));
    EXPECT_EQ(names.portA, "Loop A") << "the next start looks for it again";

    midi::loopback::setDevices({"Loop A", "Loop B"}, {"Loop In"});
    openSetup([](Dialog* dialog) {
        EXPECT_EQ(itemText(dialog, kPortACombo), "Loop A");
        pressDialogButton(dialog, 1);
    });
    EXPECT_TRUE(midi::loopback::isOpen("Loop A")) << "found again by its name";
}

TEST_F(MidiSetupTest, ManyEventsAskedAndNoKeepsTheDialogOpenWithoutStoringMemoryAndTimer) {
    ASSERT_GE(state().segmentsAvailable, 12) << "the machine has room for the value asked about";
    const int16_t before = state().segmentsRequested;
    const uint16_t timerBefore = state().timerDelayMs;
    openSetup([&](Dialog* dialog) {
        fieldOver(dialog, kMemoryField).value = 12;
        fieldOver(dialog, kTimerField).value = timerBefore + 1;
        pressDialogButton(dialog, 1);
        EXPECT_FALSE(dialogEnded(dialog)) << "No keeps the dialog open";
        EXPECT_EQ(state().segmentsRequested, before);
        EXPECT_EQ(state().timerDelayMs, timerBefore);
        manyEventsAnswer = kIdYes;
        pressDialogButton(dialog, 1);
        EXPECT_TRUE(dialogEnded(dialog));
    });
    EXPECT_EQ(count(kRestartForMemory), 2);
    EXPECT_EQ(count(kManyEventsQuestion), 2);
    EXPECT_EQ(state().segmentsRequested, 12) << "Yes stores it for the next start";
    EXPECT_EQ(state().timerDelayMs, timerBefore + 1);
    Settings written = defaultSettings(1024, 768, "");
    readSettings(kSettingsFileName, written);
    EXPECT_EQ(written.segmentsRequested, 12);
}

TEST_F(MidiSetupTest, TimerChangedFromSixToTenRestartsAtOnceWithTheTempoUnchanged) {
    ASSERT_EQ(state().timerDelayMs, 6);
    writeNotes();
    ASSERT_NO_FATAL_FAILURE(startPlaying());
    // Ticks per millisecond over a stretch of the engine's own clock.
    auto rate = [] {
        const uint32_t t0 = midi::msClock(), p0 = state().position.load();
        QTest::qWait(400);
        return double(state().position.load() - p0) / double(midi::msClock() - t0);
    };
    const double before = rate();
    const uint16_t oldTimer = state().timerId.load();
    openSetup([](Dialog* dialog) {
        fieldOver(dialog, kTimerField).value = 10;
        pressDialogButton(dialog, 1);
    });
    EXPECT_EQ(state().timerDelayMs, 10);
    ASSERT_NE(state().timerId.load(), 0);
    EXPECT_NE(state().timerId.load(), oldTimer) << "a new periodic timer";
    EXPECT_EQ(midi::timerPeriod(state().timerId.load()), 10) << "the new timer calls every 10 ms";
    EXPECT_EQ(midi::timerPeriod(oldTimer), 0) << "the old timer is gone";
    EXPECT_TRUE(QTest::qWaitFor([] { return midi::timerTicks(state().timerId.load()) > 5; }, 2000));
    const double after = rate();
    EXPECT_NEAR(after, before, before * 0.15) << "ticks per ms before " << before << ", after " << after;
    EXPECT_EQ(count(kRestartForMemory), 0) << "the memory amount did not change";
    Settings written = defaultSettings(1024, 768, "");
    readSettings(kSettingsFileName, written);
    EXPECT_EQ(written.timerDelayMs, 10) << "the next start runs the timer at 10 ms";
}

// OK while the song plays: an unchanged port is not touched, and port A moved to another
// device goes on there with the program the song set, without a resynchronisation.
TEST_F(MidiSetupTest, OkWhilePlayingKeepsTimeUnchangedPortsAndThePrograms) {
    Events notes{makeRecord(0xC0, 3072, 40)};
    for (uint32_t step = 0; step < 64; ++step) {
        notes.push_back(noteOn(3072 + 24 + step * 48, 60, 100));
        notes.push_back(noteOff(3072 + 48 + step * 48, 60));
    }
    {
        EngineHalt halt(state());
        ASSERT_NE(storeRecords(state(), state().currentPattern, 0, notes), nullptr);
    }
    ASSERT_NO_FATAL_FAILURE(startPlaying());
    ASSERT_TRUE(QTest::qWaitFor([] { return !notesPlayed().empty(); }, 4000));
    const uint32_t resyncs = engineResyncs();
    const int opensOfA = midi::loopback::timesOpened("Loop A"), opensOfIn = midi::loopback::timesOpened("Loop In");

    openSetup([](Dialog* dialog) { pressDialogButton(dialog, 1); });
    EXPECT_EQ(midi::loopback::timesOpened("Loop A"), opensOfA) << "port A did not change: left alone";
    EXPECT_EQ(midi::loopback::timesOpened("Loop In"), opensOfIn) << "the input did not change: left alone";

    midi::loopback::clearSent();
    openSetup([](Dialog* dialog) {
        chooseOutput(dialog, kPortACombo, "Loop B");
        pressDialogButton(dialog, 1);
    });
    auto sentToB = [] {
        std::vector<std::vector<uint8_t>> messages;
        for (const auto& m : midi::loopback::sentMessages())
            if (m.device == "Loop B") messages.push_back(m.bytes);
        return messages;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (const auto& m : sentToB())
            if (m[0] == 0x90 && m[2]) return true;
        return false;
    }, 4000)) << "the song goes on at Loop B";
    const auto atB = sentToB();
    ASSERT_EQ(atB.front().size(), 2u);
    EXPECT_EQ(atB.front()[0] & 0xF0, 0xC0) << "the program in force comes first";
    EXPECT_EQ(atB.front()[1], 40);
    EXPECT_EQ(engineResyncs(), resyncs) << "no note was cut by a resynchronisation";
    EXPECT_EQ(midi::loopback::timesOpened("Loop In"), opensOfIn);
}

// A damaged settings file: choices far outside the lists, memory and channel flags out of
// range; the dialog shows values within them.
class DamagedSettingsSetupTest : public MidiSetupTest {
protected:
    void beforeStart() override {
        midi::loopback::setDevices({"Loop A"}, {"Loop In"});
        Settings settings = defaultSettings(1024, 768, folder.path().toLocal8Bit().constData());
        settings.portAChoice = 500;
        settings.portBChoice = -7;
        settings.inputChoice = 300;
        settings.segmentsRequested = 9999;
        settings.firstChannelList[0] = 77;
        ASSERT_TRUE(writeSettings(kSettingsFileName, settings));
    }
};

TEST_F(DamagedSettingsSetupTest, ValuesAreClampedBeforeTheDialogShowsThem) {
    DeviceSetup before{};
    openSetup([&](Dialog* dialog) {
        before = DeviceSetup::of(state());
        EXPECT_EQ(itemText(dialog, kPortACombo), "No device");
        EXPECT_EQ(itemText(dialog, kPortBCombo), "No device");
        EXPECT_EQ(itemText(dialog, kInputCombo), "No device");
        const ValueField& memory = fieldOver(dialog, kMemoryField);
        EXPECT_GE(memory.value, 1);
        EXPECT_LE(memory.value, memory.high);
        EXPECT_LE(memory.high, 50);
        EXPECT_TRUE(listSelected(dialog, kSoundSetListA, 0));
        EXPECT_FALSE(listSelected(dialog, kSoundSetListA, 9));
        chooseOutput(dialog, kPortACombo, "Loop A");
        pressDialogButton(dialog, 2);
    });
    EXPECT_EQ(DeviceSetup::of(state()), before) << "Cancel opened nothing";
}

// Cancel after other devices were chosen with the keys, as a user chooses them: the choices,
// their names and the open devices stay as they were when the dialog opened.
TEST_F(MidiSetupTest, CancelLeavesTheChoicesAndTheOpenDevicesAsTheyWere) {
    DeviceSetup before{};
    openSetup([&](Dialog* dialog) {
        before = DeviceSetup::of(state());
        chooseOutput(dialog, kPortACombo, "Loop B");
        chooseOutput(dialog, kPortBCombo, "Loop A");
        chooseComboEntry(showDialogWindow("MIDI / Memory Setup"), dialog, kInputCombo, 0);
        EXPECT_EQ(DeviceSetup::of(state()), before) << "a choice takes effect only with OK";
        pressDialogButton(dialog, 2);
        EXPECT_TRUE(dialogEnded(dialog));
    });
    EXPECT_TRUE(before.open[0] && before.open[2] && !before.open[1]) << "Loop A and Loop In open at the start";
    EXPECT_EQ(DeviceSetup::of(state()), before);
    DeviceNames names;
    ASSERT_TRUE(readDeviceNames(kDeviceNamesFileName, names));
    EXPECT_EQ(names.portA, "Loop A");
    EXPECT_EQ(names.portB, "");
}

// The keyboard chosen last time is unplugged: its old place in the list belongs to another
// device now.
class UnpluggedKeyboardSetupTest : public MidiSetupTest {
protected:
    void beforeStart() override {
        midi::loopback::setDevices({"Loop A"}, {"Loop In"});
        Settings settings = defaultSettings(1024, 768, folder.path().toLocal8Bit().constData());
        settings.portAChoice = outputChoiceByName("Loop A");
        settings.inputChoice = inputChoiceByName("Loop In");  // where "USB Keys" stood
        ASSERT_TRUE(writeSettings(kSettingsFileName, settings));
        ASSERT_TRUE(writeDeviceNames(kDeviceNamesFileName, {"Loop A", "", "USB Keys"}));
    }
};

TEST_F(UnpluggedKeyboardSetupTest, NoOtherDeviceOpensInItsPlaceAndTheDialogFindsItOncePluggedIn) {
    EXPECT_EQ(state().midiIn.load(), 0);
    EXPECT_FALSE(midi::loopback::isOpen("Loop In")) << "not opened by the keyboard's old index";
    EXPECT_EQ(state().deviceMissing.load(), 1) << "the start-up hint leads to the dialog";

    midi::loopback::setDevices({"Loop A"}, {"Loop In", "USB Keys"});
    openSetup([](Dialog* dialog) {
        EXPECT_EQ(itemText(dialog, kInputCombo), "USB Keys");
        pressDialogButton(dialog, 1);
    });
    EXPECT_TRUE(midi::loopback::isOpen("USB Keys"));
    EXPECT_FALSE(midi::loopback::isOpen("Loop In"));
    EXPECT_EQ(state().deviceMissing.load(), 0);
}

TEST_F(MidiSetupTest, ScreenshotOfTheDialog) {
    openSetup([](Dialog* dialog) {
        saveDialogScreenshot("MIDI / Memory Setup", "midi_setup.png");
        pressDialogButton(dialog, 2);
    });
}

// The program with the sound systems the installed program loads from beside its library
// (the test program has no such place): the JACK ports of other clients are listed.
class JackSetupTest : public MidiSetupTest {
protected:
    void beforeStart() override {
        ASSERT_NE(dlopen(TAVELO_BINARY_DIR "/libtav_sound.so", RTLD_NOW | RTLD_GLOBAL), nullptr) << dlerror();
        MidiSetupTest::beforeStart();
    }
};

// Another program's JACK port chosen in the dialog: playback arrives there, and the next
// start of the program opens it again by its name.
TEST_F(JackSetupTest, PortOfAnotherClientChosenPlaysThereAndSurvivesARestart) {
    JackTestClient::silenceJackMessages();
    JackTestClient peer;
    if (!peer.ready()) GTEST_SKIP() << "no JACK server reachable";
    const std::string port = peer.inPortName();
    openSetup([&](Dialog* dialog) {
        chooseOutput(dialog, kPortACombo, port);
        pressDialogButton(dialog, 1);
    });
    ASSERT_NE(state().midiOutA.load(), 0);
    EXPECT_EQ(countStarting(kOpenFailedPortA), 0);
    auto heardNote = [&] {
        for (const JackTestClient::Received& r : peer.received())
            if (r.bytes.size() == 3 && r.bytes[0] == 0x90 && r.bytes[1] == 60 && r.bytes[2] > 0) return true;
        return false;
    };
    midi::loopback::clearSent();
    writeNotes();
    ASSERT_NO_FATAL_FAILURE(startPlaying());
    EXPECT_TRUE(QTest::qWaitFor(heardNote, 4000)) << "the song plays into " << port;
    EXPECT_TRUE(midi::loopback::sentMessages().empty()) << "nothing goes to the loopback device any more";
    state().stopped.store(1);

    sendMessage(window, Message::Close);
    QTest::qWait(20);
    ASSERT_EQ(shell().window, nullptr);
    resetProgramState();
    window = start();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(deviceEntryName(state().outputDeviceList, state().outputDeviceCount, state().portAChoice), port);
    ASSERT_NE(state().midiOutA.load(), 0);
    const size_t before = peer.received().size();
    writeNotes();
    ASSERT_NO_FATAL_FAILURE(startPlaying());
    EXPECT_TRUE(QTest::qWaitFor([&] { return peer.received().size() > before; }, 4000)) << "after the restart too";
}

}  // namespace

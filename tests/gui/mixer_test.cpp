// The mixer in the main window: opening and closing, the click rule on its cells, drags,
// solo and groups, what reaches the engine on the loopback port, snapshots in the song file.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <fstream>
#include <iterator>

#include <QTest>
#include <QTimer>

#include "driver/device_names.h"
#include "editors/home/home_view.h"
#include "drawing/main_layout.h"
#include "files/device_names_file.h"
#include "files/settings_file.h"
#include "mixer/mixer_values.h"
#include "mixer/mixer_view.h"
#include "platform/midi/jack/peer/jack_test_client.h"
#include "platform/midi/loopback/loopback.h"
#include "platform/ui/controls.h"
#include "platform/ui/keys.h"
#include "platform/ui/system.h"
#include "program/program_values.h"
#include "resources/command_ids.h"
#include "song/song_structure.h"
#include "tests/gui/program_window_fixture.h"
#include "tests/support/chain_fixture.h"
#include "tests/support/sent_messages.h"
#include "transport/record_store.h"

namespace {

class MixerTest : public ProgramWindowFixture {
protected:
    // The settings are written before the program starts, so port A opens on the loopback device
    // whose sent messages the tests read back as "Loop A".
    void beforeStart() override { writeLoopbackSettings(false); }

    // Port A is the first entry of mixerPort. Its value rows are atomics read with load(), while
    // solo, mute and group are read directly.
    static MixerPortBlock& portA() { return state().mixerPort[0]; }
    // Gives the centre of a mixer field's rectangle, with integer halves, so clicks land inside
    // the field at every zoom level.
    static QPoint middle(int number) {
        Rect r = mixerFieldRect(number);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // The pointer's y where the fader shows the value.
    static int faderY(int value) {
        // Inverts the fader's drawing. Value v sits (3·V·v + 63) / 64 pixels, so rounded up, above
        // a point half a unit over the range bottom. For example, V = 16 and v = 60 give (2880 +
        // 63) / 64 = 45 pixels above bottom − 8.
        const int V = homeView().panels.units.V;
        return faderRangeBottom(homeView().panels.units) - V / 2 - (value * 3 * V + 63) / 64;
    }
    // A failed ASSERT here returns from this helper only, so callers continue with the view
    // unchecked.
    void openWithJ() {
        QTest::keyClick(client(), Qt::Key_J);
        ASSERT_EQ(programValues().view, View::mixer);
    }
    // Pressed at from, moved to `to` and let go, all while the mixer's drag runs.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* area = client();
        bool released = false;
        // The pointer is moved to the start first, so the press arrives where the pointer already
        // rests.
        QTest::mouseMove(area, from);
        QTest::mousePress(area, Qt::LeftButton, modifiers, from);
        // The move and the release are posted on timers 80 ms apart. Whatever event loop runs
        // after the press delivers them, so the mixer sees a real move before the release.
        QTimer::singleShot(80, [&] { QTest::mouseMove(area, to); });
        QTimer::singleShot(160, [&] {
            QTest::mouseRelease(area, Qt::LeftButton, modifiers, to);
            released = true;
        });
        // Waiting for the flag keeps `area` and `released`, which the timers capture by reference,
        // alive until both timers have run. The extra 40 ms lets the events after the release be
        // handled.
        ASSERT_TRUE(QTest::qWaitFor([&] { return released; }, 2000));
        QTest::qWait(40);
    }
    void play() {
        Rect r{};
        // Play is clicked 8 pixels in from the button's left edge and halfway down. The helper
        // then waits until the engine clears its stopped flag.
        findFieldRect(homeView().panels.tree.root(), kPlayButton, r);
        click({r.left + 8, (r.top + r.bottom) / 2}, 1);
        ASSERT_TRUE(QTest::qWaitFor([] { return state().stopped.load() == 0; }, 2000));
    }
    void screenshot(const char* name) {
        // Invalidating and waiting lets a repaint happen, so the grab shows the current state
        // rather than a stale picture.
        invalidate(window);
        QTest::qWait(60);
        saveScreenshot(client(), name);
    }
};

TEST_F(MixerTest, OpensWithJAndTheButtonAndClosesWithEnterAndOk) {
    // Opening the mixer copies the song entry into songEditEntry and turns record-follows-song
    // off. Closing with Return turns it back on.
    state().songEntry.store(3);
    openWithJ();
    EXPECT_EQ(state().recordFollowsSong, 0);
    EXPECT_EQ(state().songEditEntry, 3);
    QTest::keyClick(client(), Qt::Key_Return);
    EXPECT_EQ(programValues().view, View::home);
    EXPECT_EQ(state().recordFollowsSong, 1);

    clickButton(homeView().buttons[kMixerSlot]);
    ASSERT_EQ(programValues().view, View::mixer);
    // Define opens exactly one DEFINE_MIXER_CTRL dialog, counted by the fixture. OK then leaves
    // the mixer.
    sendMessage(window, Message::Command, kMixerDefineButton);
    EXPECT_EQ(count("DEFINE_MIXER_CTRL"), 1);
    sendMessage(window, Message::Command, kMixerOkButton);
    EXPECT_EQ(programValues().view, View::home);
}

TEST_F(MixerTest, EveryZoomLevelFitsTheMixerIntoTheUpperArea) {
    openWithJ();
    for (int level = 0; level < kZoomLevels; ++level) {
        sendMessage(window, Message::Command, kFirstZoomCommand + level);
        ASSERT_EQ(programValues().zoomLevel, level);
        Rect upper{};
        findFieldRect(homeView().panels.tree.root(), kUpperFrame, upper);
        // These four fields are checked at every zoom level. Each must lie inside the upper frame,
        // and a hit test at its centre must return the same field, so the drawn layout and the hit
        // tree agree.
        for (int number : {int(kFirstProgramField), kFirstBankField + 15, int(kSnapshotField), int(kPortSwitchField)}) {
            const Rect r = mixerFieldRect(number);
            EXPECT_TRUE(r.left >= upper.left && r.right <= upper.right && r.top >= upper.top && r.bottom <= upper.bottom)
                << "field " << number << " at zoom " << level;
            const QPoint at = middle(number);
            EXPECT_EQ(fieldNumber(hitTest(homeView().panels.tree.root(), at.x(), at.y())), number) << level;
        }
    }
    QTest::keyClick(client(), Qt::Key_Return);
    // After closing, a hit near the track list's corner must find the track list again, not a
    // leftover mixer field.
    const Rect list = fieldRect(kTrackList);
    EXPECT_EQ(fieldNumber(hitTest(homeView().panels.tree.root(), list.left + 5, list.top + 5)), kTrackList)
        << "the home view's panels are back";
}

TEST_F(MixerTest, ClosingEndsAnArmedRecording) {
    openWithJ();
    // Space arms recording from inside the mixer. Leaving the mixer with Return must disarm it or
    // stop it.
    QTest::keyClick(client(), Qt::Key_Space);
    ASSERT_TRUE(state().recordArmed.load() || state().recording.load());
    QTest::keyClick(client(), Qt::Key_Return);
    EXPECT_FALSE(state().recordArmed.load());
    EXPECT_FALSE(state().recording.load());
}

TEST_F(MixerTest, ClicksStepValuesAndControlSetsReverbToTheMiddle) {
    // Double clicks are off, so the two quick clicks on chorus 2 count as two steps, 0 → 2,
    // instead of opening the typed-value prompt.
    doubleClicksOff();
    openWithJ();
    click(middle(kFirstChorusField + 2), 1);
    click(middle(kFirstChorusField + 2), 1);
    click(middle(kFirstBankField + 2), 1);
    // Control-click sets reverb to the middle, 64, whatever value it had.
    click(middle(kFirstReverbField + 4), 1, Qt::ControlModifier);
    // Button 2 steps downward, and the result must stay inside 0..127, so reverb 5 ends at 0.
    click(middle(kFirstReverbField + 5), 2);
    EXPECT_EQ(portA().mixerChorus[2].load(), 2);
    EXPECT_EQ(portA().mixerBank[2].load(), 1);
    EXPECT_EQ(portA().mixerReverb[4].load(), 64);
    EXPECT_EQ(portA().mixerReverb[5].load(), 0) << "kept within 0..127";
    // The changed rows went to the engine, which sent them and took the pending values.
    EXPECT_TRUE(QTest::qWaitFor([] { return portA().pendingChorus[2].load() == -1 && portA().pendingBank[2].load() == -1; }, 1000));
}

TEST_F(MixerTest, TypedValueIsClampedToTheRow) {
    openWithJ();
    // `typed` is what the fixture answers when a double-click asks for a value. 200 is held to 127
    // on the chorus row, and 20000 is held to 16383, the largest 14-bit value, on the bank row.
    typed = "200";
    QTest::mouseDClick(client(), Qt::LeftButton, {}, middle(kFirstChorusField + 7));
    QTest::qWait(40);
    EXPECT_EQ(portA().mixerChorus[7].load(), 127);
    typed = "20000";
    QTest::mouseDClick(client(), Qt::LeftButton, {}, middle(kFirstBankField + 7));
    QTest::qWait(40);
    EXPECT_EQ(portA().mixerBank[7].load(), 16383);
}

TEST_F(MixerTest, SoloIsExclusiveUnlessControlIsHeld) {
    openWithJ();
    // Soloing channel 5 without Control clears the solo on channel 3. With Control, channel 3
    // joins, and anySolo reports that at least one solo is set.
    click(middle(kFirstSoloField + 2), 1);
    click(middle(kFirstSoloField + 4), 1);
    EXPECT_EQ(portA().solo[2], 0);
    EXPECT_EQ(portA().solo[4], 1);
    click(middle(kFirstSoloField + 2), 1, Qt::ControlModifier);
    EXPECT_EQ(portA().solo[2], 1);
    EXPECT_EQ(portA().solo[4], 1);
    EXPECT_EQ(portA().anySolo, 1);
    // Mute is a separate row, unaffected by the solo clicks above.
    click(middle(kFirstMuteField + 8), 1);
    EXPECT_EQ(portA().mute[8], 1);
}

// The engine plays no note-off on a channel it silences: solo and mute release what sounds.
TEST_F(MixerTest, SoloAndMuteReleaseTheNotesTheySilence) {
    // A release counts as either a note-off status (0x80) or a note-on (0x90) with velocity 0. It
    // must be a 3-byte message on Loop A for that key, on any channel, because the status low
    // nibble is masked off.
    auto released = [](int key) {
        for (const auto& sent : midi::loopback::sentMessages()) {
            if (sent.device != "Loop A" || sent.bytes.size() != 3 || sent.bytes[1] != key) continue;
            if ((sent.bytes[0] & 0xF0) == 0x80 || ((sent.bytes[0] & 0xF0) == 0x90 && sent.bytes[2] == 0)) return true;
        }
        return false;
    };
    // The first pass mutes channel 1 itself. The second solos channel 2, which silences channel 1
    // where track 1 plays its note.
    for (int number : {kFirstMuteField + 0, kFirstSoloField + 1}) {
        // The note lasts from bar one + 10 to bar one + 6000, so it still sounds when the field is
        // clicked.
        storeRecords(state(), 0, 0, {noteOn(kBarOne + 10, 60), noteOff(kBarOne + 6000, 60)});
        openWithJ();
        // Sent messages are cleared before play, so a release seen later can only come from the
        // click.
        midi::loopback::clearSent();
        play();
        ASSERT_TRUE(QTest::qWaitFor([] { return notesPlayed().size() == 1; }, 2000));
        ASSERT_FALSE(released(60));
        click(middle(number), 1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return released(60); }, 1000)) << number;
        // The engine is stopped, the mixer closed and the ports reset, so the second pass starts
        // with no mute or solo left from the first.
        state().stopped.store(1);
        QTest::keyClick(client(), Qt::Key_Return);
        resetMixerPorts(state());
    }
}

TEST_F(MixerTest, GroupedFadersMoveTogetherAndRememberTheOverflow) {
    // Fader 1 starts at 60 and fader 2 at 120, so grouped moves push fader 1 over the top first.
    writeMixerValue(portA(), MixerRow::volume, 0, 120);
    writeMixerValue(portA(), MixerRow::volume, 1, 60);
    openWithJ();
    click(middle(kFirstGroupField + 0), 1);
    click(middle(kFirstGroupField + 1), 1);
    ASSERT_EQ(portA().group[0] + portA().group[1], 2);
    const int x = middle(kFirstFaderField + 1).x();
    // Dragging fader 2 from 60 to 80 adds 20. Fader 1 would reach 120 + 20 = 140, so it holds at
    // 127 and stores the 13 it could not take as the group overflow. Fader 3 is not grouped and
    // keeps 100.
    drag({x, faderY(60)}, {x, faderY(80)});
    EXPECT_EQ(portA().mixerVolume[1].load(), 80);
    EXPECT_EQ(portA().mixerVolume[0].load(), 127);
    EXPECT_EQ(portA().groupOverflow[0], 13);
    EXPECT_EQ(portA().mixerVolume[2].load(), 100);
    screenshot("mixer_port_a.png");

    // With Shift the drag moves only the dragged fader, 80 → 70. The grouped fader stays at 127.
    drag({x, faderY(80)}, {x, faderY(70)}, Qt::ShiftModifier);
    EXPECT_EQ(portA().mixerVolume[1].load(), 70);
    EXPECT_EQ(portA().mixerVolume[0].load(), 127) << "Shift moves this fader only";
}

TEST_F(MixerTest, PanFollowsTheDragAndControlCentresIt) {
    openWithJ();
    const QPoint at = middle(kFirstPanField + 3);
    // After this drag, right 10 and up 5, the pan reads 79, which is 15 above the centre 64.
    drag(at, at + QPoint(10, -5));
    EXPECT_EQ(portA().mixerPan[3].load(), 79);
    // Control centres the pan at 64 regardless of how far the pointer moved.
    drag(at, at + QPoint(5, 0), Qt::ControlModifier);
    EXPECT_EQ(portA().mixerPan[3].load(), 64);
}

TEST_F(MixerTest, ProgramChangeWhilePlayingIsSentOnceAndShown) {
    storeRecords(state(), 0, 0, {noteOn(kBarOne + 10, 60), noteOff(kBarOne + 6000, 60)});
    openWithJ();
    play();
    midi::loopback::clearSent();
    doubleClicksOff();
    // One click raises program 10 from 0 to 1 while the song plays. 0xC9 is a program change on
    // channel 10.
    click(middle(kFirstProgramField + 9), 1);
    ASSERT_TRUE(QTest::qWaitFor([] { return !sentWithStatus("Loop A", 0xC9).empty(); }, 1000));
    // The extra 60 ms gives a second, duplicate program change time to show up before the count is
    // checked.
    QTest::qWait(60);
    const auto programs = sentWithStatus("Loop A", 0xC9);
    ASSERT_EQ(programs.size(), 1u);
    EXPECT_EQ(programs[0].bytes, (std::vector<uint8_t>{0xC9, 1}));
    EXPECT_EQ(portA().mixerProgram[9].load(), 1);
    // The song position shown beside the mixer must keep advancing while the mixer is open.
    EXPECT_TRUE(QTest::qWaitFor([] { return homeView().panels.shownPosition > kBarOne; }, 2000))
        << "the song position beside the mixer counts on";
}

TEST_F(MixerTest, ProgramPlayedByATrackShowsInTheProgramRow) {
    // Track 1 plays on channel 1, whatever channel its events carry.
    storeRecords(state(), 0, 0, {makeRecord(0xC0, kBarOne + 10, 42), noteOn(kBarOne + 20, 60), noteOff(kBarOne + 3000, 60)});
    openWithJ();
    play();
    EXPECT_TRUE(QTest::qWaitFor([] { return portA().mixerProgram[0].load() == 42; }, 2000));
    // Bit 0 of mixerChangedPorts stands for port A. It must be clear once the mixer update has
    // consumed the change.
    EXPECT_EQ(state().mixerChangedPorts.load() & 1, 0) << "the update took it";
}

TEST_F(MixerTest, GeneralMidiPopupChoosesTheProgram) {
    // Marking channel 1 of port A as General MIDI makes a click on its program field open a popup.
    programValues().generalMidiChannels[0][0] = true;
    openWithJ();
    // The popup item ids here start at 101, so choosing 141 selects program 40.
    popupChoice = 101 + 40;
    click(middle(kFirstProgramField + 0), 1);
    EXPECT_EQ(portA().mixerProgram[0].load(), 40);
    EXPECT_TRUE(QTest::qWaitFor([] { return !sentWithStatus("Loop A", 0xC0).empty(); }, 1000));
}

TEST_F(MixerTest, SnapshotsSurviveSavingAndLoadingTheSong) {
    openWithJ();
    writeMixerValue(portA(), MixerRow::program, 9, 33);
    writeMixerValue(portA(), MixerRow::bank, 9, 300);
    writeMixerValue(portA(), MixerRow::volume, 2, 50);
    portA().mute[5] = 1;
    // The snapshot field click selects snapshot 1, the second of the four. The store button then
    // saves the current values into it.
    click(middle(kSnapshotField), 1);
    ASSERT_EQ(mixerSnapshot(), 1);
    sendMessage(window, Message::Command, kMixerStoreButton);
    chosenFile = folder.path().toStdString() + "/MIX.SNG";
    sendMessage(window, Message::Command, kSaveSongCommand);

    {
        // Section 3 of the song file: its marker, then the four snapshots of 322 bytes.
        std::ifstream in(chosenFile, std::ios::binary);
        // The whole saved song file is read into memory to find the snapshot section.
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        const uint8_t marker[] = {0x64, 0xD2, 0x0C, 0x40};
        const auto at = std::search(bytes.begin(), bytes.end(), std::begin(marker), std::end(marker));
        ASSERT_NE(at, bytes.end());
        // Snapshot 1 starts after the 4-byte marker and one full snapshot.
        const size_t second = size_t(at - bytes.begin()) + 4 + kMixerSnapshotBytes;
        ASSERT_LT(second + kMixerSnapshotBytes, bytes.size());
        // Values are 16-bit little-endian words. Word offsets are 2·(row·16 + channel), with rows
        // 0 volume, 1 pan, 4 program, 5 bank and 9 mute. For example, program of channel 10 is at
        // 2·(64 + 9) = 146.
        auto word = [&](int offset) { return int(bytes[second + offset] | (bytes[second + offset + 1] << 8)); };
        EXPECT_EQ(word(2 * 2), 50) << "volume of channel 3";
        EXPECT_EQ(word(2 * (16 + 2)), 64) << "pan of channel 3";
        EXPECT_EQ(word(2 * (4 * 16 + 9)), 33) << "program of channel 10";
        EXPECT_EQ(word(2 * (5 * 16 + 9)), 300) << "bank of channel 10";
        EXPECT_EQ(word(2 * (9 * 16 + 5)), 1) << "mute of channel 6";
    }
    // Clearing the song resets the mixer to its defaults.
    sendMessage(window, Message::Command, kClearSongCommand);
    EXPECT_EQ(portA().mixerVolume[2].load(), 100) << "a new song resets the mixer";
    EXPECT_EQ(portA().mute[5], 0);
    // Loading the song brings the snapshots back without applying them, so program 10 is still 0
    // until Recall.
    sendMessage(window, Message::Command, kLoadSongCommand);
    EXPECT_EQ(portA().mixerProgram[9].load(), 0);
    midi::loopback::clearSent();
    // Recall applies the stored snapshot to the live mixer values.
    sendMessage(window, Message::Command, kMixerRecallButton);
    EXPECT_EQ(portA().mixerProgram[9].load(), 33);
    EXPECT_EQ(portA().mixerBank[9].load(), 300);
    EXPECT_EQ(portA().mixerVolume[2].load(), 50);
    EXPECT_EQ(portA().mute[5], 1);
    // The program goes out once, after the bank.
    EXPECT_TRUE(QTest::qWaitFor([] { return !sentWithStatus("Loop A", 0xC9).empty(); }, 1000));
    EXPECT_EQ(sentWithStatus("Loop A", 0xC9).size(), 1u);
}

// The quarter second is counted in whole milliseconds of the program's clock (systemMs), read
// by the tick that sees the note; the test reads the same clock before and after that tick.
TEST_F(MixerTest, MeterLightsForAQuarterSecondAtANote) {
    constexpr uint32_t kLitMs = 250;
    openWithJ();
    ChannelMeter& meter = state().channelMeter[0];
    // beforeNote is read before the note flag is set, so it is a lower bound for the tick that
    // sees the note.
    const uint32_t beforeNote = systemMs();
    meter.noteSeen[3].store(1);
    uint32_t litSeen = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // litSeen is taken on every poll, so it ends as the time of the first poll that saw the
        // meter lit, an upper bound for that tick.
        litSeen = systemMs();
        return meter.meterLit[3] == 1;
    }, 500));
    // The tick that lights the meter also clears noteSeen.
    EXPECT_EQ(meter.noteSeen[3].load(), 0);
    // The off time is 250 ms after the tick's clock reading. It must therefore be at least 250 ms
    // after beforeNote and at most 250 ms after litSeen. Unsigned subtraction keeps both checks
    // correct across a wrap of the millisecond clock.
    EXPECT_GE(meter.meterOffTime[3] - beforeNote, kLitMs);
    EXPECT_LE(meter.meterOffTime[3] - beforeNote, litSeen - beforeNote + kLitMs);
    uint32_t outSeen = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        outSeen = systemMs();
        return meter.meterLit[3] == 0;
    }, 1000));
    EXPECT_GE(outSeen - beforeNote, kLitMs) << "lit for the whole quarter second";
}

TEST_F(MixerTest, RecordingNeedsTheCurrentTrackOnThePortShown) {
    openWithJ();
    // The port switch shows port B, while the current track stays on port A.
    click(middle(kPortSwitchField), 1);
    ASSERT_EQ(mixerPortShown(), 1);
    QTest::keyClick(client(), Qt::Key_Space);
    // Space on port B only shows the port message and arms nothing. Switching back to port A lets
    // Space arm recording.
    EXPECT_EQ(count(kMixerPortMessage), 1);
    EXPECT_FALSE(state().recordArmed.load());
    click(middle(kPortSwitchField), 1);
    QTest::keyClick(client(), Qt::Key_Space);
    EXPECT_TRUE(state().recordArmed.load() || state().recording.load());
}

TEST_F(MixerTest, PortSwitchShowsPortB) {
    openWithJ();
    // These solo and group settings on port A exist only for the screenshot. They must not show on
    // port B.
    click(middle(kFirstSoloField + 6), 1);
    click(middle(kFirstGroupField + 2), 1);
    click(middle(kFirstGroupField + 3), 1);
    screenshot("mixer_group_solo.png");
    click(middle(kPortSwitchField), 1);
    EXPECT_EQ(mixerPortShown(), 1);
    click(middle(kFirstMuteField + 0), 1);
    // The mute click while port B is shown changes mixerPort[1] only, leaving port A's mute alone.
    EXPECT_EQ(state().mixerPort[1].mute[0], 1);
    EXPECT_EQ(portA().mute[0], 0);
    screenshot("mixer_port_b.png");
    click(middle(kPortSwitchField), 1);
    EXPECT_EQ(mixerPortShown(), 0);
}

// Port A on another JACK client's input, with the sound systems loaded as the installed
// program loads them.
class MixerJackTest : public MixerTest {
protected:
    void beforeStart() override {
        // The sound library is loaded with RTLD_GLOBAL before the program starts, so its symbols
        // are available to everything loaded after it.
        ASSERT_NE(dlopen(TAVELO_BINARY_DIR "/libtav_sound.so", RTLD_NOW | RTLD_GLOBAL), nullptr) << dlerror();
        JackTestClient::silenceJackMessages();
        peer = std::make_unique<JackTestClient>();
        // Without a reachable JACK server the default settings stay in place, and the test skips
        // itself.
        if (!peer->ready()) return;
        Settings settings = defaultSettings(1024, 768, folder.path().toLocal8Bit().constData());
        // A positive choice means the peer's input port was found among the program's outputs.
        // Port A is then pointed at it.
        settings.portAChoice = outputChoiceByName(peer->inPortName());
        ASSERT_GT(settings.portAChoice, 0);
        ASSERT_TRUE(writeSettings("TAVELO.SET", settings));
        ASSERT_TRUE(writeDeviceNames("TAVELO.DEV", {peer->inPortName(), "", ""}));
    }
    std::unique_ptr<JackTestClient> peer;
};

TEST_F(MixerJackTest, FaderMovedWhilePlayingArrivesAsTheFaderController) {
    if (!peer->ready()) GTEST_SKIP() << "no JACK server reachable";
    storeRecords(state(), 0, 0, {noteOn(kBarOne + 10, 60), noteOff(kBarOne + 6000, 60)});
    // Fader moves go out as controller 11 because faderController is set to 11.
    state().faderController = 11;
    openWithJ();
    play();
    const int x = middle(kFirstFaderField + 5).x();
    drag({x, faderY(100)}, {x, faderY(90)});
    ASSERT_EQ(portA().mixerVolume[5].load(), 90);
    auto heard = [&] {
        for (const JackTestClient::Received& r : peer->received())
            if (r.bytes == std::vector<uint8_t>{0xB5, 11, 90}) return true;
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor(heard, 2000)) << "controller 11 on channel 6 with the value 90";
}

}  // namespace

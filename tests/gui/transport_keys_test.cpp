// The transport in the real main window: what the library posts from its own thread, the
// transport keys, and the record button recording what arrives at the input.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/commands.h"
#include "app/main_window.h"
#include "app/program.h"
#include "app/shell_state.h"
#include "editors/home/home_view.h"
#include "drawing/main_layout.h"
#include "platform/midi/loopback/loopback.h"
#include "platform/midi/timer.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "resources/command_ids.h"
#include "program/program_values.h"
#include "song/song_structure.h"
#include "tests/gui/program_window_fixture.h"
#include "tests/support/chain_fixture.h"
#include "tests/support/pool_checker.h"

namespace {

// One bar in position ticks, as the step tests count it: from kStart + 100, one + lands on kStart
// + 768 and a second on kStart + 1536.
constexpr uint32_t kBar = 768;
// The position the transport treats as the song's start: play begins within the bar after it, and
// stop while stopped returns exactly here.
constexpr uint32_t kStart = 3072;

// Runs the real main window, drives it with synthetic keys and mouse events, and reads the
// transport's atomics directly from the shared state block.
class TransportKeysTest : public ProgramWindowFixture {
protected:
    // Every test closes the window with the transport flagged stopped, whatever the test left
    // running.
    void beforeClose() override { state().stopped.store(1); }

    // Only message boxes go to messageBoxAnswer, which lets the cycle/punch test count the
    // refusals shown. Every other modal request is answered with 1 and empty text.
    ModalAnswer answer(const ModalRequest& request) override {
        if (request.kind != ModalKind::MessageBox) return {1, {}, {}};
        return messageBoxAnswer(request);
    }

    static uint32_t position() { return state().position.load(); }
    // Running means the stopped flag is exactly 0; any other value counts as stopped.
    static bool running() { return state().stopped.load() == 0; }
    static int16_t fieldValue(int number) { return findField(homeView().panels.tree.array(), number).value; }

    // The 20 ms wait lets the window handle the key, and let its timer tick, before the test reads
    // the state the key changed.
    static void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(client(), key, modifiers);
        QTest::qWait(20);
    }
    // The keypad modifier turns Key_0, Key_Period and similar keys into their keypad variants,
    // which the transport keys tell apart from the main keys.
    static void keypad(Qt::Key key) { TransportKeysTest::key(key, Qt::KeypadModifier); }

    // A press on a field with the buttons (1 left, 2 right), held until a timer tick took it.
    static void click(int number, int buttons) {
        QWidget* area = client();
        Rect rect = rectOf(number);
        // Eight pixels inside the field's left edge, at its vertical middle. The song position
        // test relies on this landing on the field's bar part.
        QPoint at(rect.left + 8, (rect.top + rect.bottom) / 2);
        QTest::mouseMove(area, at);
        // With buttons == 3, both buttons are pressed (left first) and both stay down together
        // until the tick.
        if (buttons & 1) QTest::mousePress(area, Qt::LeftButton, {}, at);
        if (buttons & 2) QTest::mousePress(area, Qt::RightButton, {}, at);
        bool released = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const ClickState& c = homeView().click;
            // The view's pressed flags clear only once its timer tick has taken the press.
            // Releasing before that would make the press and release arrive within one tick.
            if (released || c.leftPressed || c.rightPressed) return;
            if (buttons & 2) QTest::mouseRelease(area, Qt::RightButton, {}, at);
            if (buttons & 1) QTest::mouseRelease(area, Qt::LeftButton, {}, at);
            released = true;
        });
        poll.start();
        // Three seconds for a tick to take the press; on timeout the buttons stay pressed and the
        // test fails here.
        EXPECT_TRUE(QTest::qWaitFor([&] { return released; }, 3000));
        poll.stop();
        QTest::qWait(20);
    }
};

// The target is 3072 + 5 × 768 + 96 = 7008, deliberately not a bar start. The post is made from a
// separate thread, as the library does from its own thread.
TEST_F(TransportKeysTest, LocatePostedFromAnotherThreadMovesThePositionOnTheProgramThread) {
    const uint32_t target = kStart + 5 * kBar + 96;
    ASSERT_NE(state().postMessage, nullptr);
    std::thread engine([] { state().postMessage(state().mainWindow, kLocateMessage, 0, intptr_t(target)); });
    // After the join the message is queued, but this test thread has not yet returned to the event
    // loop, so the window cannot have handled it.
    engine.join();
    EXPECT_NE(position(), target) << "the window thread has not run yet, so nothing may have moved";
    ASSERT_TRUE(QTest::qWaitFor([&] { return position() == target; }, 1000));
    EXPECT_EQ(state().targetPosition, target);
    EXPECT_FALSE(running()) << "a locate keeps a stopped transport stopped";
    EXPECT_TRUE(QTest::qWaitFor([&] { return homeView().panels.shownPosition == target; }, 1000));
}

TEST_F(TransportKeysTest, ReturnedInputBufferGoesBackByItsMessageAndLostOnesByTheTimer) {
    // Without the timer only the message can give a buffer back.
    killTimer(window, kMainTimerId);
    // Marks buffers 3 and 5 as handed back by the library but not yet reclaimed by the window.
    state().returnedInputBuffers.fetchOr((1u << 3) | (1u << 5));
    std::thread engine([] {
        // The first message names buffer 5 and clears only bit 5. The second names buffer 99,
        // which was never marked, so it must clear nothing.
        state().postMessage(state().mainWindow, kInputBufferMessage, 5, 0);
        state().postMessage(state().mainWindow, kInputBufferMessage, 99, 0);
    });
    engine.join();
    ASSERT_TRUE(QTest::qWaitFor([] { return (state().returnedInputBuffers.load() & (1u << 5)) == 0; }, 1000));
    // Gives the second message time to be handled before checking that bit 3 (value 8) alone
    // survives.
    QTest::qWait(30);
    EXPECT_EQ(state().returnedInputBuffers.load(), 1u << 3) << "only the buffer named was given back";
    // With the main timer back, its tick reclaims buffers that had no message, here buffer 3.
    ASSERT_TRUE(setTimer(window, kMainTimerId, kMainTimerMs));
    EXPECT_TRUE(QTest::qWaitFor([] { return state().returnedInputBuffers.load() == 0; }, 1000));
}

TEST_F(TransportKeysTest, ClosingUnhooksTheLibraryBeforeItIsCleanedUp) {
    ASSERT_NE(state().postMessage, nullptr);
    // The block is taken before the close so it can still be inspected after the window and shell
    // have released it.
    SequencerState* block = programValues().state;
    sendMessage(window, Message::Close);
    QTest::qWait(20);
    EXPECT_EQ(shell().window, nullptr);
    // A cleared postMessage means the library can no longer post to a window that no longer
    // exists.
    EXPECT_EQ(block->postMessage, nullptr);
}

// The keypad's keys, and beside them the keys a laptop has: the main 0 and point, and the comma
// for the keypad's Enter.
TEST_F(TransportKeysTest, PlayKeyStartsAtTheStartPauseContinuesEnterStopsAndReturns) {
    const struct {
        const char* keys;
        Qt::KeyboardModifiers modifiers;
        Qt::Key stop;
    } keySets[] = {{"keypad", Qt::KeypadModifier, Qt::Key_Enter}, {"laptop", Qt::NoModifier, Qt::Key_Comma}};
    for (const auto& k : keySets) {
        SCOPED_TRACE(k.keys);
        ASSERT_FALSE(running());
        // Four bars in, so a play that resumed from here would fail the next check.
        state().position.store(kStart + 4 * kBar);
        key(Qt::Key_0, k.modifiers);
        ASSERT_TRUE(QTest::qWaitFor(running, 1000));
        // Below kStart + kBar means still inside the first bar (3072 to 3839) after up to a second
        // of playback.
        EXPECT_LT(position(), kStart + kBar) << "play starts from the start, not from where the song stood";
        EXPECT_EQ(fieldValue(kPlayButton), 1);
        EXPECT_EQ(fieldValue(kStopButton), 0);

        key(Qt::Key_Period, k.modifiers);
        ASSERT_FALSE(running());
        const uint32_t paused = position();
        // A second point continues the paused song. The position may only grow from the paused
        // value.
        key(Qt::Key_Period, k.modifiers);
        ASSERT_TRUE(QTest::qWaitFor(running, 1000));
        EXPECT_GE(position(), paused) << "pause continues where it stopped";

        key(k.stop, k.modifiers);
        ASSERT_FALSE(running());
        EXPECT_GT(position(), kStart);
        EXPECT_EQ(fieldValue(kStopButton), 1);
        // The first stop leaves the position where playback was. Only a second stop, made while
        // already stopped, resets it to kStart.
        key(k.stop, k.modifiers);
        EXPECT_EQ(position(), kStart) << "stop when stopped returns to the start";
    }
}

TEST_F(TransportKeysTest, SongPositionClickedWhilePlayingMovesTheSongAtTheNextTick) {
    keypad(Qt::Key_0);
    ASSERT_TRUE(QTest::qWaitFor(running, 1000));
    const uint32_t before = position();
    click(kSongPositionField, 1);
    // A left click on the bar part adds one bar (768). The upper bound of before + 3 × 768 leaves
    // room for playback moving on during the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return position() >= before + kBar; }, 1000)) << "the bar part moves a bar on";
    EXPECT_LT(position(), before + 3 * kBar);
    EXPECT_TRUE(running()) << "the song keeps playing from there";
}

// Keypad + and -, and the main + (or = on the same key, without Shift) and -.
TEST_F(TransportKeysTest, KeypadPlusAndMinusStepBars) {
    const struct {
        const char* keys;
        Qt::KeyboardModifiers modifiers;
        Qt::Key forward;
    } keySets[] = {{"keypad", Qt::KeypadModifier, Qt::Key_Plus},
                   {"laptop +", Qt::NoModifier, Qt::Key_Plus},
                   {"laptop =", Qt::NoModifier, Qt::Key_Equal}};
    for (const auto& k : keySets) {
        SCOPED_TRACE(k.keys);
        // 100 ticks into the first bar, so the first forward step snaps to the next bar start
        // rather than adding a whole bar.
        state().position.store(kStart + 100);
        key(k.forward, k.modifiers);
        EXPECT_EQ(position(), kStart + kBar) << "first to the next bar start";
        key(k.forward, k.modifiers);
        EXPECT_EQ(position(), kStart + 2 * kBar);
        key(Qt::Key_Minus, k.modifiers);
        key(Qt::Key_Minus, k.modifiers);
        key(Qt::Key_Minus, k.modifiers);
        // Minus from kStart + 1536 gives kStart + 768, then kStart, then kStart − 768 = 2304. So
        // minus goes below the start position too.
        EXPECT_EQ(position(), kStart - kBar);
    }
}

TEST_F(TransportKeysTest, FunctionKeysStoreAndRecallPositionsAndLocators) {
    const uint32_t positions[] = {kStart + kBar, kStart + 2 * kBar, kStart + 3 * kBar, kStart + 4 * kBar};
    for (int i = 0; i < 4; ++i) {
        state().position.store(positions[i]);
        // Shift stores the current position under F1 to F4.
        key(Qt::Key(Qt::Key_F1 + i), Qt::ShiftModifier);
    }
    // Recalled in reverse order, so each key must hold its own position rather than the last one
    // stored.
    for (int i = 3; i >= 0; --i) {
        key(Qt::Key(Qt::Key_F1 + i));
        EXPECT_EQ(position(), positions[i]) << "F" << i + 1;
    }
    for (int i = 0; i < 4; ++i) {
        // Each F5 to F8 slot stores a locator pair two bars wide: left at kStart + i bars, right
        // at kStart + (i + 2) bars.
        state().leftLocator.store(kStart + uint32_t(i) * kBar);
        state().rightLocator.store(kStart + uint32_t(i + 2) * kBar);
        key(Qt::Key(Qt::Key_F5 + i), Qt::ShiftModifier);
    }
    // The locators are zeroed so that each recall below must really restore both values.
    state().leftLocator.store(0);
    state().rightLocator.store(0);
    for (int i = 0; i < 4; ++i) {
        key(Qt::Key(Qt::Key_F5 + i));
        EXPECT_EQ(state().leftLocator.load(), kStart + uint32_t(i) * kBar) << "F" << i + 5;
        EXPECT_EQ(state().rightLocator.load(), kStart + uint32_t(i + 2) * kBar) << "F" << i + 5;
    }
}

TEST_F(TransportKeysTest, CycleAndPunchKeysExcludeEachOtherAndAreRefusedWhileRecording) {
    key(Qt::Key_C);
    EXPECT_TRUE(state().cycleOn.load());
    EXPECT_TRUE(buttonHighlighted(homeView().buttons[kCycleSlot]));
    // Punch and cycle exclude each other, so switching punch on switches cycle off.
    key(Qt::Key_P);
    EXPECT_TRUE(state().punchEnabled.load());
    EXPECT_FALSE(state().cycleOn.load());
    EXPECT_TRUE(buttonHighlighted(homeView().buttons[kPunchSlot]));
    EXPECT_FALSE(buttonHighlighted(homeView().buttons[kCycleSlot]));

    // Space starts a recording. Because the transport is stopped, the recording is only armed and
    // waits for the next continue.
    key(Qt::Key_Space);
    EXPECT_TRUE(state().recording.load());
    EXPECT_TRUE(state().recordArmed.load()) << "stopped, the recording waits for the next continue";
    EXPECT_FALSE(state().punchEnabled.load()) << "recording at once switches punch off";
    EXPECT_EQ(fieldValue(kDropButton), 1);
    key(Qt::Key_C);
    key(Qt::Key_P);
    // Each refused key shows its own message, so two refusals give exactly two message boxes.
    EXPECT_EQ(count("Can't do this while recording!"), 2);
    EXPECT_FALSE(state().cycleOn.load());
    EXPECT_FALSE(state().punchEnabled.load());
    key(Qt::Key_Space);
    EXPECT_FALSE(state().recording.load());
    EXPECT_FALSE(state().recordArmed.load());
    EXPECT_EQ(fieldValue(kDropButton), 0);
}

// Port A and the input on loopback devices: a test reads what is sent and plays into the
// recording.
class LoopbackTransportTest : public TransportKeysTest {
protected:
    // The loopback settings must be written before the program starts so that it opens the
    // loopback devices.
    void beforeStart() override { writeLoopbackSettings(true); }

    static void play(const std::vector<uint8_t>& bytes) {
        // The bytes arrive at the "Loop In" device stamped with the current MIDI clock, as if
        // played live.
        ASSERT_TRUE(midi::loopback::inject("Loop In", bytes, midi::msClock()));
    }

    // Plays one note once the count-in is over and stops with the Stop button.
    void recordOneNote(int buttons) {
        click(kRecordButton, buttons);
        ASSERT_TRUE(QTest::qWaitFor(running, 1000));
        EXPECT_EQ(fieldValue(kRecordButton), 1);
        // The recording only takes input once the position is past the start and record is
        // enabled, i.e. once the count-in is over. This wait allows up to four seconds.
        ASSERT_TRUE(QTest::qWaitFor([] { return position() > kStart + 20 && state().recordEnabled.load(); }, 4000));
        // A note-on then note-off on channel 1, pitch 62, 60 ms apart, gives one note of two
        // events.
        play({0x90, 62, 90});
        QTest::qWait(60);
        play({0x80, 62, 0});
        QTest::qWait(60);
        click(kStopButton, 1);
        ASSERT_FALSE(running());
        ASSERT_FALSE(state().recording.load());
        EXPECT_EQ(fieldValue(kRecordButton), 0);
    }

    static ::testing::AssertionResult consistent() { return poolConsistent(state()); }

    static Events notes(const TrackSlot& slot) {
        Events found;
        if (!slot.hasData) return found;
        for (const EventRecord& r : chainRecords(state(), slot.firstEvent)) {
            // Masking with 0xE0 keeps statuses 0x80 to 0x9F, i.e. note-offs and note-ons on any
            // channel. For example, 0x90 & 0xE0 = 0x80 is kept, while 0xB0 & 0xE0 = 0xA0 is
            // skipped. An empty slot gives an empty list.
            if ((r.status() & 0xE0) == 0x80) found.push_back(r);
        }
        return found;
    }
};

TEST_F(LoopbackTransportTest, LeftReplacesTheCurrentTrackWithWhatArrivesAtTheInput) {
    TrackSlot& slot = trackSlot(state(), state().currentPattern, state().currentTrack);
    // Old notes at pitch 40 that the recording must replace and that undo must bring back.
    storeRecords(state(), state().currentPattern, state().currentTrack, {noteOn(kStart + 10, 40), noteOff(kStart + 50, 40)});
    ASSERT_TRUE(consistent());
    recordOneNote(1);
    ASSERT_TRUE(slot.hasData);
    const Events recorded = notes(slot);
    ASSERT_EQ(recorded.size(), 2u) << "the old notes are gone, the played one is there";
    EXPECT_EQ(recorded[0].status(), 0x90);
    EXPECT_EQ(recorded[0].data1(), 62);
    EXPECT_EQ(recorded[0].data2(), 90);
    EXPECT_GE(recorded[0].tick(), kStart);
    EXPECT_LT(recorded[0].tick(), recorded[1].tick());
    EXPECT_TRUE(consistent());
    sendMessage(window, Message::Command, kUndoCommand);
    EXPECT_EQ(notes(slot).front().data1(), 40) << "Undo brings the replaced notes back";
    EXPECT_TRUE(consistent());
    // After recording, every input buffer the library handed back must already have been
    // reclaimed.
    EXPECT_EQ(state().returnedInputBuffers.load(), 0u);
}

TEST_F(LoopbackTransportTest, RightOverdubsAndAnEmptyTrackIsNamedRecorded) {
    TrackSlot& slot = trackSlot(state(), state().currentPattern, state().currentTrack);
    recordOneNote(1);
    ASSERT_EQ(notes(slot).size(), 2u);
    // The 10 bytes of the name are compared raw, so the name must be padded with spaces.
    EXPECT_EQ(std::string(slot.name, 10), " recorded ");
    ASSERT_TRUE(consistent());
    // The right button records again, adding to the first take; the track then holds two notes
    // (four events).
    recordOneNote(2);
    EXPECT_EQ(notes(slot).size(), 4u) << "the second take is merged with the first";
    EXPECT_TRUE(consistent());
}

TEST_F(LoopbackTransportTest, DropButtonArmsAndEndsARecordingAtThePosition) {
    // Clicked while stopped, the drop button only arms the recording, as Space does.
    click(kDropButton, 1);
    EXPECT_TRUE(state().recordArmed.load());
    EXPECT_EQ(fieldValue(kDropButton), 1);
    keypad(Qt::Key_Period);
    ASSERT_TRUE(QTest::qWaitFor(running, 1000));
    EXPECT_TRUE(state().recordEnabled.load()) << "continuing starts the armed recording";
    ASSERT_TRUE(QTest::qWaitFor([] { return position() > kStart + 20; }, 4000));
    play({0x90, 64, 80});
    QTest::qWait(60);
    play({0x80, 64, 0});
    QTest::qWait(60);
    click(kDropButton, 1);
    EXPECT_FALSE(state().recording.load());
    // Dropping out ends the recording but not playback.
    EXPECT_TRUE(running()) << "dropping out keeps the song playing";
    EXPECT_EQ(notes(trackSlot(state(), state().currentPattern, state().currentTrack)).size(), 2u);
    EXPECT_TRUE(consistent());
}

TEST_F(LoopbackTransportTest, ShiftSpacePunchesInAtThePositionMutingTheTrackUntilItEnds) {
    TrackSlot& slot = trackSlot(state(), state().currentPattern, state().currentTrack);
    keypad(Qt::Key_0);
    ASSERT_TRUE(QTest::qWaitFor(running, 1000));
    ASSERT_TRUE(QTest::qWaitFor([] { return position() > kStart + 20; }, 4000));
    // Shift+Space starts recording at once at the playing position, which must lie at or after the
    // position waited for above.
    key(Qt::Key_Space, Qt::ShiftModifier);
    ASSERT_TRUE(state().recordEnabled.load());
    EXPECT_TRUE(state().recordStartValid);
    EXPECT_GE(state().recordStartPosition, kStart + 20);
    EXPECT_EQ(slot.mute, 1) << "the track is silent while it is punched into";
    play({0x90, 67, 70});
    QTest::qWait(60);
    play({0x80, 67, 0});
    QTest::qWait(60);
    key(Qt::Key_Space);
    EXPECT_FALSE(state().recording.load());
    // Ending the punch with Space restores the track's mute to its value from before the punch.
    EXPECT_EQ(slot.mute, 0) << "the mute comes back when the punch ends";
    ASSERT_EQ(notes(slot).size(), 2u);
    EXPECT_EQ(notes(slot)[0].data1(), 67);
    EXPECT_TRUE(consistent());
}

TEST_F(LoopbackTransportTest, F12SilencesAndResetsEveryChannel) {
    midi::loopback::clearSent();
    key(Qt::Key_F12);
    std::vector<bool> reset(kChannelCount, false);
    for (const auto& sent : midi::loopback::sentMessages()) {
        // Looks for three-byte control changes to Loop A with controller 123, marking the channel
        // given by the status byte's low nibble.
        if (sent.device == "Loop A" && sent.bytes.size() == 3 && (sent.bytes[0] & 0xF0) == 0xB0 && sent.bytes[1] == 123)
            reset[sent.bytes[0] & 0x0F] = true;
    }
    // Every channel from 0 to kChannelCount − 1 must have received one.
    for (int channel = 0; channel < kChannelCount; ++channel) EXPECT_TRUE(reset[channel]) << channel;
}

}  // namespace

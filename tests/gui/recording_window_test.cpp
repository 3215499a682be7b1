// Recording in the real main window with the keys a musician uses, each step shown in the
// pictures of the "Recording" help page.
#include <gtest/gtest.h>

#include <QTest>

#include <memory>
#include <vector>

#include "platform/midi/loopback/loopback.h"
#include "platform/midi/timer.h"
#include "program/program_values.h"
#include "song/chain_check.h"
#include "song/song_structure.h"
#include "state/engine_lock.h"
#include "tests/gui/program_window_fixture.h"
#include "tests/gui/track_checks.h"
#include "tests/support/chain_fixture.h"

namespace {

// Every position in these tests is counted from this tick; playback starts from it, and kStart +
// 20 is the first point the tests wait for.
constexpr uint32_t kStart = 3072;
// The bar length the tests use: locators kStart and kStart + kBar bound a one-bar cycle, and the
// punch window runs from one bar after kStart to two bars after it.
constexpr uint32_t kBar = 768;

class RecordingWindowTest : public ProgramWindowFixture {
protected:
    // The input is written too, so that notes can be injected at "Loop In".
    void beforeStart() override { writeLoopbackSettings(true); }
    // This replaces the fixture's hook, so before the close only the transport is stopped.
    void beforeClose() override { state().stopped.store(1); }

    static uint32_t position() { return state().position.load(); }
    static bool running() { return state().stopped.load() == 0; }
    static TrackSlot& currentSlot() { return trackSlot(state(), state().currentPattern, state().currentTrack); }

    // Each key is followed by 20 ms of event processing, so the window has handled it before the
    // next check.
    static void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(client(), key, modifiers);
        QTest::qWait(20);
    }
    // On the keypad, 0 plays, Enter stops, Period pauses and continues, and Asterisk starts with a
    // count-in, as the tests below use them.
    static void keypad(Qt::Key key) { RecordingWindowTest::key(key, Qt::KeypadModifier); }

    // A key pressed and let go at the input, at the present moment.
    static void playNote(uint8_t note) {
        ASSERT_TRUE(midi::loopback::inject("Loop In", {0x90, note, 90}, midi::msClock()));
        QTest::qWait(60);
        ASSERT_TRUE(midi::loopback::inject("Loop In", {0x80, note, 0}, midi::msClock()));
        QTest::qWait(40);
    }
    // Waits up to 8 s for the song position to pass t; returns false on timeout.
    static bool waitForPosition(uint32_t t) {
        return QTest::qWaitFor([t] { return position() > t; }, 8000);
    }

    // Note-ons with velocity 0 are skipped, since they act as note-offs. A slot without data gives
    // an empty list.
    static std::vector<int> keysOf(const TrackSlot& slot) {
        std::vector<int> keys;
        if (!slot.hasData) return keys;
        for (const EventRecord& r : chainRecords(state(), slot.firstEvent))
            if ((r.status() & 0xF0) == 0x90 && r.data2() > 0) keys.push_back(r.data1());
        return keys;
    }
    // Both locators are stored under one EngineHalt, so the engine never sees one new and one old
    // value.
    static void setLocators(uint32_t left, uint32_t right) {
        EngineHalt engine(state());
        state().leftLocator.store(left);
        state().rightLocator.store(right);
    }
    // What breaks the chain rules in the current track ("" when nothing does): every note-on
    // with its note-off and every note-off with its note-on.
    static std::string takeFault() {
        const TrackSlot& slot = currentSlot();
        return slot.hasData ? chainFault(state(), slot.firstEvent) : std::string();
    }
    // Starts playback without recording and returns once the position is past kStart + 20.
    void startPlaying() {
        keypad(Qt::Key_0);
        ASSERT_TRUE(QTest::qWaitFor(running, 1000));
        ASSERT_TRUE(waitForPosition(kStart + 20));
    }
    // Space, then from the mixer the grid (G), the event list (E) and the mixer again (J): the
    // take goes on, the mixer stays, and each editor is refused as it is without the mixer.
    void openTheMixerWhileRecordingAndTryTheEditors() {
        // Space while playing starts the take (recordEnabled).
        key(Qt::Key_Space);
        ASSERT_TRUE(state().recordEnabled.load());
        key(Qt::Key_J);
        ASSERT_EQ(programValues().view, View::mixer);
        for (const Qt::Key opener : {Qt::Key_G, Qt::Key_E, Qt::Key_J}) {
            key(opener);
            EXPECT_TRUE(state().recordEnabled.load()) << "the take ended at key " << char(opener);
            EXPECT_EQ(programValues().view, View::mixer);
        }
        // Two refusals: G and E. Pressing J again with the mixer already open adds none.
        EXPECT_EQ(count(kCantWhileRecordingMessage), 2);
    }
};

TEST_F(RecordingWindowTest, SpaceArmsAndPlayRecordsFromTheStart) {
    key(Qt::Key_Space);
    ASSERT_TRUE(state().recordArmed.load());
    // Gives the window time to redraw the armed state before the picture is taken.
    QTest::qWait(60);
    saveScreenshot(client(), "recording_armed.png");
    keypad(Qt::Key_0);
    ASSERT_TRUE(QTest::qWaitFor(running, 1000));
    EXPECT_TRUE(state().recordEnabled.load()) << "Play starts the armed recording";
    ASSERT_TRUE(waitForPosition(kStart + 20));
    playNote(60);
    keypad(Qt::Key_Enter);
    EXPECT_FALSE(state().recording.load());
    EXPECT_EQ(keysOf(currentSlot()), std::vector<int>{60});
}

TEST_F(RecordingWindowTest, PunchRecordsOnlyBetweenTheLocators) {
    // The punch window is the second bar from kStart: from kStart + kBar to kStart + 2 * kBar.
    setLocators(kStart + kBar, kStart + 2 * kBar);
    key(Qt::Key_P);
    ASSERT_TRUE(state().punchEnabled.load());
    QTest::qWait(60);
    saveScreenshot(client(), "recording_punch.png");
    keypad(Qt::Key_0);
    ASSERT_TRUE(QTest::qWaitFor(running, 1000));
    ASSERT_TRUE(waitForPosition(kStart + 100));
    playNote(60);  // before the punch-in: not recorded
    ASSERT_TRUE(waitForPosition(kStart + kBar + 100));
    EXPECT_TRUE(state().recordEnabled.load());
    playNote(62);
    // At the right locator the recording ends by itself; the test waits up to 8 s for that
    // punch-out.
    ASSERT_TRUE(QTest::qWaitFor([] { return !state().recording.load(); }, 8000)) << "no punch-out";
    keypad(Qt::Key_Enter);
    EXPECT_EQ(keysOf(currentSlot()), std::vector<int>{62});
}

TEST_F(RecordingWindowTest, ShiftSpaceDropsInAndSpaceDropsOut) {
    // Stored while the transport is stopped, before keypad 0 starts it: an old note at the third
    // bar from kStart that the drop-in will span.
    storeRecords(state(), state().currentPattern, state().currentTrack,
                 {noteOn(kStart + 2 * kBar, 40), noteOff(kStart + 2 * kBar + 50, 40)});
    keypad(Qt::Key_0);
    ASSERT_TRUE(QTest::qWaitFor(running, 1000));
    ASSERT_TRUE(waitForPosition(kStart + 100));
    key(Qt::Key_Space, Qt::ShiftModifier);
    ASSERT_TRUE(state().recordEnabled.load());
    EXPECT_EQ(currentSlot().mute, 1) << "the old take is silent while dropped in";
    QTest::qWait(60);
    saveScreenshot(client(), "recording_drop_in.png");
    playNote(64);
    // Past kStart + 3 * kBar the drop-in, begun near kStart + 100, covers the old note at kStart +
    // 2 * kBar.
    ASSERT_TRUE(waitForPosition(kStart + 3 * kBar));
    key(Qt::Key_Space);
    EXPECT_FALSE(state().recording.load());
    EXPECT_TRUE(running()) << "dropping out keeps the song playing";
    EXPECT_EQ(currentSlot().mute, 0);
    EXPECT_EQ(keysOf(currentSlot()), std::vector<int>{64}) << "the old note inside the drop-in is replaced";
    keypad(Qt::Key_Enter);
}

TEST_F(RecordingWindowTest, CycleTakesWithACountInAndBDropsTheLastTake) {
    setLocators(kStart, kStart + kBar);
    key(Qt::Key_C);
    ASSERT_TRUE(state().cycleOn.load());
    keypad(Qt::Key_Asterisk);
    ASSERT_TRUE(QTest::qWaitFor(running, 1000));
    // Checked right after start: the position is still before kStart during the count-in bar.
    EXPECT_LT(position(), kStart) << "a bar of count-in before the left locator";
    QTest::qWait(300);
    saveScreenshot(client(), "recording_count_in.png");
    ASSERT_TRUE(waitForPosition(kStart + 100));
    playNote(60);
    // takeIndex 1 with the position past kStart + 100 means the cycle has wrapped once, so note 62
    // falls in the second pass.
    ASSERT_TRUE(QTest::qWaitFor([] { return state().takeIndex >= 1 && position() > kStart + 100; }, 8000));
    playNote(62);
    ASSERT_TRUE(QTest::qWaitFor([] { return state().takeIndex >= 2 && position() > kStart + 100; }, 8000));
    key(Qt::Key_B);  // the second take goes
    // B drops the second take, the one with 62; that take is track 1 of kTakePattern, which is now
    // muted.
    EXPECT_EQ(trackSlot(state(), kTakePattern, 1).mute, 1);
    QTest::qWait(60);
    saveScreenshot(client(), "recording_cycle_takes.png");
    playNote(64);
    keypad(Qt::Key_Enter);
    EXPECT_FALSE(state().recording.load());
    std::vector<int> keys = keysOf(currentSlot());
    // Sorted because only the set of kept keys is checked, not their order.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<int>{60, 64}));
}

TEST_F(RecordingWindowTest, NothingThatWouldEndTheTakeOpensFromTheMixer) {
    startPlaying();
    openTheMixerWhileRecordingAndTryTheEditors();
    QTest::qWait(60);
    saveScreenshot(client(), "recording_mixer_keeps_take.png");
    playNote(60);
    keypad(Qt::Key_Enter);
    EXPECT_FALSE(state().recording.load());
    EXPECT_EQ(keysOf(currentSlot()), std::vector<int>{60}) << "what was played after the refusal is kept";
    EXPECT_EQ(takeFault(), "");
}

// A keyboard on another JACK client, chosen as the input by its port's name.
class RecordingJackTest : public RecordingWindowTest {
protected:
    // The keyboard is made before the program starts, since its settings are read at start.
    void beforeStart() override { keyboard = writeJackKeyboardSettings(); }
    void SetUp() override {
        RecordingWindowTest::SetUp();
        // GTEST_SKIP in SetUp skips the test body; the window opened by the base SetUp is still
        // closed in TearDown.
        if (!keyboard->ready()) GTEST_SKIP() << "no JACK server reachable";
        ASSERT_NE(state().midiIn.load(), 0) << "the keyboard's port opened as the input";
    }
    void TearDown() override {
        // The window is closed while the keyboard client still exists; the keyboard goes only
        // after.
        RecordingWindowTest::TearDown();
        keyboard.reset();
    }
    // Each press and release waits 60 ms, so the program receives it through JACK before the next
    // step.
    void press(uint8_t note) {
        keyboard->play({0x90, note, 90});
        QTest::qWait(60);
    }
    void release(uint8_t note) {
        keyboard->play({0x80, note, 0});
        QTest::qWait(60);
    }
    std::unique_ptr<JackTestClient> keyboard;
};

TEST_F(RecordingJackTest, NothingThatWouldEndTheTakeOpensFromTheMixer) {
    startPlaying();
    openTheMixerWhileRecordingAndTryTheEditors();
    press(60);
    release(60);
    keypad(Qt::Key_Enter);
    EXPECT_FALSE(state().recording.load());
    EXPECT_EQ(keysOf(currentSlot()), std::vector<int>{60}) << "what was played after the refusal is kept";
    EXPECT_EQ(takeFault(), "");
}

// Keys let go while the take listens whose note-ons it never heard: one held when Space
// began the take, one pressed during a pause. An overdub keeps the old note of that key
// whole; a key held across the pause ends at the pause.
TEST_F(RecordingJackTest, ATakeStoresNoNoteOffWithoutItsNoteOn) {
    // The overdub begins over an old note 60 held for four bars.
    const uint32_t oldEnd = kStart + 4 * kBar;
    storeRecords(state(), state().currentPattern, state().currentTrack, {noteOn(kStart, 60), noteOff(oldEnd, 60)});
    startPlaying();
    press(60);
    key(Qt::Key_Space);
    ASSERT_TRUE(state().recordEnabled.load());
    // The take never heard this 60 start, because the key went down before Space; its note-off is
    // dropped, and the old note 60 stays whole.
    release(60);
    press(62);
    keypad(Qt::Key_Period);  // pause
    ASSERT_TRUE(QTest::qWaitFor([] { return !running(); }, 1000));
    const uint32_t pausedAt = position();
    // 62 was heard starting, so letting it go during the pause ends the note at pausedAt - 1.
    release(62);
    press(64);
    keypad(Qt::Key_Period);  // continue
    ASSERT_TRUE(QTest::qWaitFor(running, 1000));
    // 64 went down during the pause, so its note-off has no note-on in the take and is not stored.
    release(64);
    QTest::qWait(100);
    keypad(Qt::Key_Enter);
    EXPECT_FALSE(state().recording.load());
    const std::vector<Note> notes = notesOf(state(), state().currentPattern, state().currentTrack);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0], (Note{kStart, 60, oldEnd})) << "the old note is not cut short";
    EXPECT_EQ(notes[1].pitch, 62);
    EXPECT_EQ(notes[1].end, pausedAt - 1) << "a key held across the pause ends there";
    EXPECT_EQ(takeFault(), "");
}

// A keyboard unplugged with a key down: the note ends where the keyboard went away.
TEST_F(RecordingJackTest, AKeyHeldWhenTheKeyboardGoesAwayEndsThere) {
    startPlaying();
    key(Qt::Key_Space);
    press(60);
    // Dropping the client takes the keyboard away with 60 still down; the program is expected to
    // close the input (midiIn 0) within 5 s.
    keyboard.reset();
    ASSERT_TRUE(QTest::qWaitFor([] { return state().midiIn.load() == 0; }, 5000)) << "the input was not closed";
    const uint32_t goneAt = position();
    // Waiting a further bar shows the note was ended when the keyboard went (within 40 ticks), not
    // by the later Stop.
    ASSERT_TRUE(waitForPosition(goneAt + kBar));
    keypad(Qt::Key_Enter);
    const std::vector<Note> notes = notesOf(state(), state().currentPattern, state().currentTrack);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_LE(notes[0].end, goneAt + 40) << "ended where the keyboard went away, not at Stop";
    EXPECT_EQ(takeFault(), "");
}

}  // namespace

// Recording in the real main window with the keys a musician uses, each step shown in the
// pictures of the "Recording" help page.
#include <gtest/gtest.h>

#include <QTest>

#include <vector>

#include "state/engine_lock.h"
#include "platform/midi/loopback/loopback.h"
#include "platform/midi/timer.h"
#include "song/song_structure.h"
#include "tests/gui/program_window_fixture.h"
#include "tests/support/chain_fixture.h"

namespace {

constexpr uint32_t kStart = 3072;
constexpr uint32_t kBar = 768;

class RecordingWindowTest : public ProgramWindowFixture {
protected:
    void beforeStart() override { writeLoopbackSettings(true); }
    void beforeClose() override { state().stopped.store(1); }

    static uint32_t position() { return state().position.load(); }
    static bool running() { return state().stopped.load() == 0; }
    static TrackSlot& currentSlot() { return trackSlot(state(), state().currentPattern, state().currentTrack); }

    static void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(client(), key, modifiers);
        QTest::qWait(20);
    }
    static void keypad(Qt::Key key) { RecordingWindowTest::key(key, Qt::KeypadModifier); }

    // A key pressed and let go at the input, at the present moment.
    static void playNote(uint8_t note) {
        ASSERT_TRUE(midi::loopback::inject("Loop In", {0x90, note, 90}, midi::msClock()));
        QTest::qWait(60);
        ASSERT_TRUE(midi::loopback::inject("Loop In", {0x80, note, 0}, midi::msClock()));
        QTest::qWait(40);
    }
    static bool waitForPosition(uint32_t t) {
        return QTest::qWaitFor([t] { return position() > t; }, 8000);
    }

    static std::vector<int> keysOf(const TrackSlot& slot) {
        std::vector<int> keys;
        if (!slot.hasData) return keys;
        for (const EventRecord& r : chainRecords(state(), slot.firstEvent))
            if ((r.status() & 0xF0) == 0x90 && r.data2() > 0) keys.push_back(r.data1());
        return keys;
    }
    static void setLocators(uint32_t left, uint32_t right) {
        EngineHalt engine(state());
        state().leftLocator.store(left);
        state().rightLocator.store(right);
    }
};

TEST_F(RecordingWindowTest, SpaceArmsAndPlayRecordsFromTheStart) {
    key(Qt::Key_Space);
    ASSERT_TRUE(state().recordArmed.load());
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
    ASSERT_TRUE(QTest::qWaitFor([] { return !state().recording.load(); }, 8000)) << "no punch-out";
    keypad(Qt::Key_Enter);
    EXPECT_EQ(keysOf(currentSlot()), std::vector<int>{62});
}

TEST_F(RecordingWindowTest, ShiftSpaceDropsInAndSpaceDropsOut) {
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
    EXPECT_LT(position(), kStart) << "a bar of count-in before the left locator";
    QTest::qWait(300);
    saveScreenshot(client(), "recording_count_in.png");
    ASSERT_TRUE(waitForPosition(kStart + 100));
    playNote(60);
    ASSERT_TRUE(QTest::qWaitFor([] { return state().takeIndex >= 1 && position() > kStart + 100; }, 8000));
    playNote(62);
    ASSERT_TRUE(QTest::qWaitFor([] { return state().takeIndex >= 2 && position() > kStart + 100; }, 8000));
    key(Qt::Key_B);  // the second take goes
    EXPECT_EQ(trackSlot(state(), kTakePattern, 1).mute, 1);
    QTest::qWait(60);
    saveScreenshot(client(), "recording_cycle_takes.png");
    playNote(64);
    keypad(Qt::Key_Enter);
    EXPECT_FALSE(state().recording.load());
    std::vector<int> keys = keysOf(currentSlot());
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<int>{60, 64}));
}

}  // namespace

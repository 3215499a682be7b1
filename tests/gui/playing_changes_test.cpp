// Changes made while the song plays take effect at once: the metre the engine counts and
// clicks in, the tempo source, and the tempo an external clock brings.
#include <gtest/gtest.h>

#include <QTest>

#include "state/engine_lock.h"
#include "editors/home/home_view.h"
#include "drawing/main_layout.h"
#include "drawing/main_panels.h"
#include "platform/ui/controls.h"
#include "program/program_values.h"
#include "platform/midi/loopback/loopback.h"
#include "song/song_structure.h"
#include "song/timebase.h"
#include "tests/gui/program_window_fixture.h"
#include "tests/support/chain_fixture.h"

namespace {

class PlayingChangesTest : public ProgramWindowFixture {
protected:
    // Finds the field's rectangle in the home view's panel tree and returns a point 4 pixels
    // inside its left edge, at its vertical centre.
    static QPoint fieldPoint(int number) {
        Rect rect{};
        findFieldRect(homeView().panels.tree.root(), number, rect);
        return {rect.left + 4, (rect.top + rect.bottom) / 2};
    }

    void play() {
        // Waits up to 2 s for the engine to report that it is running, so later checks see a
        // playing song.
        click(fieldPoint(kPlayButton) + QPoint(4, 0), 1);
        ASSERT_TRUE(QTest::qWaitFor([] { return state().stopped.load() == 0; }, 2000));
    }
};

TEST_F(PlayingChangesTest, MetreChangesReachThePlayingEngineAtOnce) {
    {
        // The engine is halted only for this block, so the byte is written while it is stopped and
        // the engine can run again before play.
        EngineHalt halt(state());
        state().signatureTrack.firstEvent->bytes[0] = 3;  // the signature track holds 3/4
    }
    play();
    // Playing starts at 4 beats although the track holds 3/4, so the signature track counts only
    // while Sign T is on.
    ASSERT_EQ(state().beatsPerBar, 4);
    clickButton(homeView().buttons[kSignSlot]);
    EXPECT_EQ(state().beatsPerBar, 3) << "Sign T on";
    clickButton(homeView().buttons[kSignSlot]);
    EXPECT_EQ(state().beatsPerBar, 4) << "Sign T off";

    // With double clicks off, the single click on the numerator raises it from 4 to 5.
    doubleClicksOff();
    click(fieldPoint(kNumeratorField), 1);
    EXPECT_EQ(signatureOf(*state().defaultSignature.firstEvent).numerator, 5);
    EXPECT_EQ(state().beatsPerBar, 5) << "the song signature in the lower panel";
    // The song is still playing after each change.
    EXPECT_EQ(state().stopped.load(), 0);
}

TEST_F(PlayingChangesTest, TempoTrackSwitchedWhilePlayingSetsTheTempoAtOnce) {
    {
        EngineHalt halt(state());
        state().tempoTrack.firstEvent->bytes[0] = 60;
    }
    ASSERT_EQ(tempoAt(state(), kBarOne), 60);
    play();
    // The speed is given in hundredths of a tempo: the default gives engineSpeed(12000), and the
    // tempo track's 60 gives engineSpeed(6000) once switched on.
    ASSERT_EQ(state().tempoIncrement.load(), engineSpeed(12000));
    clickButton(homeView().buttons[kTempoSlot]);
    EXPECT_EQ(state().tempoIncrement.load(), engineSpeed(6000));
    clickButton(homeView().buttons[kTempoSlot]);
    EXPECT_EQ(state().tempoIncrement.load(), engineSpeed(12000));
}

TEST_F(PlayingChangesTest, ExternalClockTempoIsShown) {
    // Running under external sync, displayTempo 90 should show as 9000; once stopped, the display
    // falls back to 12000.
    state().externalSync.store(1);
    state().stopped.store(0);
    state().displayTempo.store(90);
    EXPECT_TRUE(QTest::qWaitFor([] { return homeView().panels.shownTempo == 9000; }, 2000))
        << homeView().panels.shownTempo;
    state().externalSync.store(0);
    state().stopped.store(1);
    EXPECT_TRUE(QTest::qWaitFor([] { return homeView().panels.shownTempo == 12000; }, 2000));
}

// Port A on a loopback device, so that what the engine plays can be read back.
class SoloTest : public PlayingChangesTest {
protected:
    // Written before the program starts, so it opens with port A on Loop A and no input.
    void beforeStart() override { writeLoopbackSettings(false); }
    static bool released(int key) {
        for (const auto& sent : midi::loopback::sentMessages()) {
            if (sent.device != "Loop A" || sent.bytes.size() != 3 || sent.bytes[1] != key) continue;
            // A release is either a note off or a note on with velocity 0 for that key.
            if ((sent.bytes[0] & 0xF0) == 0x80 || ((sent.bytes[0] & 0xF0) == 0x90 && sent.bytes[2] == 0)) return true;
        }
        return false;
    }
};

// Solo silences the other tracks at once; their notes do not keep sounding without an end.
TEST_F(SoloTest, SoloReleasesTheNotesOfTheTracksItSilences) {
    ASSERT_TRUE(storeRecords(state(), 0, 0, {noteOn(kBarOne + 10, 60), noteOff(kBarOne + 3000, 60)}));
    ASSERT_TRUE(storeRecords(state(), 0, 1, {noteOn(kBarOne + 10, 64), noteOff(kBarOne + 3000, 64)}));
    state().currentTrack = 0;
    play();
    // Both note ons have been sent and note 64 is still held before solo is pressed.
    ASSERT_TRUE(QTest::qWaitFor([] { return notesPlayed().size() == 2; }, 2000));
    ASSERT_FALSE(released(64));
    // Solo on current track 0 disables track 1, and its held note 64 must be released.
    clickButton(homeView().buttons[kSoloSlot]);
    EXPECT_TRUE(QTest::qWaitFor([] { return released(64); }, 1000));
    EXPECT_EQ(state().trackEnabled[0][1], 0);
    EXPECT_EQ(state().trackEnabled[0][0], 1);
}

}  // namespace

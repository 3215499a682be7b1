// What a take holds of the keys played: never a note-off whose note-on it does not hold, and
// every note it holds ended where it stopped hearing the key (a pause, an input gone).
#include <chrono>
#include <functional>
#include <thread>

#include "song/chain.h"
#include "song/song_structure.h"
#include "tests/transport/transport_harness.h"
#include "transport/record_start.h"
#include "transport/record_store.h"

namespace {

using namespace std::chrono_literals;

struct TakeNotesTest : TransportTest {
    void SetUp() override {
        TransportTest::SetUp();
        trackSlot(*state, 0, 0).channel = 0;
    }

    // Bytes at the input while the song stands still.
    void playNow(const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(midi::loopback::inject("Loop In", bytes, clockMs));
        advance(30);
    }
    // Runs on until the cycle has jumped back below tick t.
    void runPastTheJumpBack(uint32_t t) {
        for (int ms = 0; state->position.load() >= t; ++ms) {
            ASSERT_LT(ms, 5000);
            advance(1);
        }
    }
};

// A key held when the take began, or pressed while it did not listen, is let go while it
// does: its note-off stays out of the take, so it neither stands alone nor ends an older
// note of the same key in the track it joins.
TEST_F(TakeNotesTest, ATakeKeepsNoNoteOffWhoseNoteOnItDoesNotHold) {
    struct Case {
        const char* name;
        Events before;  // the track before the take
        std::function<void()> take;
        std::vector<Heard> after;
    };
    const Case cases[] = {
        {"held when recording began at once (overdub)",
         {noteOn(3450, 60), noteOff(3900, 60)},
         [&] {
             playFromStart(transport);
             playInto(3300, {0x90, 60, 100});
             ASSERT_TRUE(runUntil(3400));
             recordToggle(transport, false);
             playInto(3500, {0x80, 60, 0});
             playInto(3600, {0x90, 64, 100});
             playInto(3700, {0x80, 64, 0});
             ASSERT_TRUE(runUntil(4000));
             stopButton(transport);
         },
         {{3450, 0x90, 60}, {3600, 0x90, 64}, {3700, 0x80, 64}, {3900, 0x80, 60}}},
        {"held at a drop-in (Shift)",
         {},
         [&] {
             playFromStart(transport);
             playInto(3300, {0x90, 60, 100});
             ASSERT_TRUE(runUntil(3400));
             recordToggle(transport, true);
             playInto(3500, {0x90, 60, 0});  // a note-on of velocity 0 lets go too
             playInto(3600, {0x90, 60, 100});
             playInto(3700, {0x80, 60, 0});
             ASSERT_TRUE(runUntil(3800));
             recordToggle(transport, false);
             stopButton(transport);
         },
         {{3600, 0x90, 60}, {3700, 0x80, 60}}},
        {"held at the punch-in",
         {},
         [&] {
             state->leftLocator.store(3400);
             state->rightLocator.store(4000);
             ASSERT_TRUE(togglePunch(transport));
             playFromStart(transport);
             playInto(3300, {0x90, 60, 100});
             playInto(3500, {0x80, 60, 0});
             playInto(3600, {0x90, 62, 100});
             playInto(3700, {0x80, 62, 0});
             for (int ms = 0; state->recording.load(); ms += 10) {
                 ASSERT_LT(ms, 5000) << "no punch-out";
                 runWindow(10);
             }
             stopButton(transport);
         },
         {{3600, 0x90, 62}, {3700, 0x80, 62}}},
        {"held over the cycle's jump back, let go before the next pass plays the key",
         {},
         [&] {
             state->leftLocator.store(3072);
             state->rightLocator.store(3840);
             ASSERT_TRUE(toggleCycle(transport));
             recordFromStart(transport, RecordMode::replace);
             playInto(3700, {0x90, 60, 100});
             ASSERT_TRUE(runUntil(3800));
             runPastTheJumpBack(3500);
             playInto(3150, {0x80, 60, 0});
             playInto(3300, {0x90, 60, 100});
             playInto(3400, {0x80, 60, 0});
             ASSERT_TRUE(runUntil(3500));
             stopButton(transport);
             ASSERT_TRUE(toggleCycle(transport));
         },
         {{3300, 0x90, 60}, {3400, 0x80, 60}, {3700, 0x90, 60}, {3839, 0x80, 60}}},
        {"pressed while paused, let go after Continue",
         {},
         [&] {
             playFromStart(transport);
             ASSERT_TRUE(runUntil(3200));
             recordToggle(transport, false);
             playInto(3300, {0x90, 62, 100});
             playInto(3400, {0x80, 62, 0});
             ASSERT_TRUE(runUntil(3500));
             pauseContinue(transport);
             playNow({0x90, 60, 100});
             pauseContinue(transport);
             playInto(3700, {0x80, 60, 0});
             ASSERT_TRUE(runUntil(3800));
             stopButton(transport);
         },
         {{3300, 0x90, 62}, {3400, 0x80, 62}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearTrack(*state, 0, 0);
        if (!c.before.empty()) writeTrack(0, 0, c.before);
        c.take();
        EXPECT_EQ(state->recording.load(), 0);
        EXPECT_EQ(track(0, 0), c.after);
        EXPECT_TRUE(poolAndPairsConsistent(*state));
        stopButton(transport);
    }
}

// Keys held across a pause end at the pause, whether they are let go during it or after
// Continue; what is played after Continue is recorded as before.
TEST_F(TakeNotesTest, KeysHeldAcrossAPauseEndAtThePause) {
    playFromStart(transport);
    ASSERT_TRUE(runUntil(3200));
    recordToggle(transport, false);
    playInto(3300, {0x90, 60, 100});
    playInto(3350, {0x90, 64, 100});
    ASSERT_TRUE(runUntil(3500));
    pauseContinue(transport);
    const uint32_t pausedAt = state->position.load();
    playNow({0x80, 60, 0});  // let go during the pause
    pauseContinue(transport);
    playInto(pausedAt + 100, {0x80, 64, 0});  // let go after Continue
    playInto(pausedAt + 200, {0x90, 67, 100});
    playInto(pausedAt + 300, {0x80, 67, 0});
    ASSERT_TRUE(runUntil(4600));
    stopButton(transport);
    EXPECT_EQ(track(0, 0), (std::vector<Heard>{{3300, 0x90, 60},
                                               {3350, 0x90, 64},
                                               {pausedAt - 1, 0x80, 60},
                                               {pausedAt - 1, 0x80, 64},
                                               {pausedAt + 200, 0x90, 67},
                                               {pausedAt + 300, 0x80, 67}}));
    EXPECT_TRUE(poolAndPairsConsistent(*state));
}

// A jump back while recording (a position memory, the Rewind key) ends the held keys where
// the song jumped from: let go after the jump, no note-off lands before its note-on.
TEST_F(TakeNotesTest, KeysHeldOverAJumpWhileRecordingEndAtTheJump) {
    playFromStart(transport);
    ASSERT_TRUE(runUntil(3200));
    recordToggle(transport, false);
    playInto(3400, {0x90, 60, 100});
    ASSERT_TRUE(runUntil(3600));
    const uint32_t jumpedFrom = state->position.load();
    locate(transport, 3072);
    playInto(3200, {0x80, 60, 0});
    ASSERT_TRUE(runUntil(3300));
    stopButton(transport);
    EXPECT_EQ(track(0, 0), (std::vector<Heard>{{3400, 0x90, 60}, {jumpedFrom - 1, 0x80, 60}}));
    EXPECT_TRUE(poolAndPairsConsistent(*state));
}

// A keyboard unplugged with a key down never lets it go: the note ends where the input went
// away, not when the take is stopped.
TEST_F(TakeNotesTest, AKeyHeldWhenTheInputGoesAwayEndsThere) {
    playFromStart(transport);
    ASSERT_TRUE(runUntil(3200));
    recordToggle(transport, false);
    playInto(3300, {0x90, 60, 100});
    ASSERT_TRUE(runUntil(3500));
    const uint32_t unpluggedAt = state->position.load();
    midi::loopback::setDevices({"Loop A", "Loop B"}, {});
    // The device thread closes the input in real time; the engine notices in its next turn.
    for (auto waited = 0ms; state->midiIn.load() != 0; waited += 10ms) {
        ASSERT_LT(waited, 5000ms) << "the input was not closed";
        std::this_thread::sleep_for(10ms);
    }
    advance(30);
    ASSERT_TRUE(runUntil(4600));
    stopButton(transport);
    const std::vector<Heard> heard = track(0, 0);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], (Heard{3300, 0x90, 60}));
    EXPECT_EQ(heard[1].status, 0x80);
    EXPECT_LE(heard[1].tick, unpluggedAt + 30) << "ended where the input went away";
    EXPECT_GE(heard[1].tick, 3300u);
    EXPECT_TRUE(poolAndPairsConsistent(*state));
}

}  // namespace

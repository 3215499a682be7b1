#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "state/engine_lock.h"
#include "state/exports.h"
#include "functions/check_track/check_track.h"
#include "functions/delete_events/delete_events.h"
#include "functions/mirror_pitches/mirror_pitches.h"
#include "functions/reverse_pitches/reverse_pitches.h"
#include "platform/midi/loopback/loopback.h"
#include "song/song_structure.h"
#include "song/timebase.h"
#include "tests/support/chain_fixture.h"
#include "tests/support/loopback_library.h"
#include "tests/support/pool_checker.h"
#include "tests/support/sent_messages.h"
#include "transport/engine_control.h"

namespace {

using namespace std::chrono_literals;

constexpr uint32_t kDenseLength = 1200;           // ticks of a note on every tick
constexpr uint32_t kDenseEnd = kBarOne + kDenseLength;
const uint32_t kFastTempoIncrement = engineSpeed(25000);  // 250 beats per minute
// A long timer period: each turn plays many 2-ms steps, so a release served in one of them
// is mostly followed by notes of the same turn, started before the program can take the
// lock for its change.
constexpr uint16_t kLongTimerMs = 20;

// The library on the loopback devices with its real timer thread: the engine plays while a
// function runs, so a release that comes before the change leaves the notes the engine
// starts in between sounding.
struct ReleaseOnRealTimer : ::testing::Test {
    SequencerState* state = nullptr;

    static void ignorePost(uint16_t, uint32_t, uintptr_t, intptr_t) {}

    void SetUp() override {
        midi::loopback::setDevices({"Loop A", "Loop B"}, {"Loop In"});
        state = GET_POINTER_TO_DLL_DATA();
        *state = SequencerState{};
        ASSERT_NO_FATAL_FAILURE(startLibraryOnLoopback(*state, "Loop A", "Loop B", "Loop In"));
        state->postMessage = ignorePost;
        state->tempoIncrement.store(kFastTempoIncrement);
        state->timerDelayMs = kLongTimerMs;
        ASSERT_TRUE(restartTimer(*state));
    }
    void TearDown() override {
        stopEngine(*state);
        releaseLoopbackDevices(*state);
    }

    // A note on every tick, keys 40 to 79 in turn, each one tick long (without note-offs
    // when asked), so no two notes of one key ever sound together.
    void writeDenseTrack(bool noteOffs) {
        Events records;
        for (uint32_t i = 0; i < kDenseLength; ++i) {
            const uint8_t key = uint8_t(40 + i % 40);
            records.push_back(noteOn(kBarOne + i, key));
            if (noteOffs) records.push_back(noteOff(kBarOne + i + 1, key));
        }
        std::sort(records.begin(), records.end(), [](const EventRecord& a, const EventRecord& b) { return a.tick() < b.tick(); });
        EngineHalt halt(*state);
        ASSERT_NE(storeRecords(*state, 0, 0, records), nullptr);
    }

    // The keys sounding on port A for longer than a note of the track lasts: each note-on
    // counts up, each note-off (or note-on of velocity 0) of its key counts down, and a key
    // still up has been sounding without a break since more than 40 ms before the last
    // message. A key that hangs is played again by later notes of the track, so the time
    // counts from when it began to sound, not from its latest note-on.
    static std::vector<int> keysHanging() {
        std::vector<int> open(128, 0);
        std::vector<uint32_t> since(128, 0);
        uint32_t last = 0;
        for (const auto& m : sentTo("Loop A")) {
            last = std::max(last, m.stampMs);
            if (m.bytes.size() != 3 || (m.bytes[0] & 0xE0) != 0x80) continue;
            const bool on = (m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] > 0;
            int& count = open[m.bytes[1]];
            if (on) {
                if (count++ == 0) since[m.bytes[1]] = m.stampMs;
            } else if (count > 0) {
                --count;
            }
        }
        std::vector<int> keys;
        for (int key = 0; key < 128; ++key)
            if (open[size_t(key)] > 0 && since[size_t(key)] + 40 < last) keys.push_back(key);
        return keys;
    }
};

TEST_F(ReleaseOnRealTimer, NoNoteTheEngineStartedKeepsSoundingAfterAFunction) {
    struct Case {
        const char* name;
        bool noteOffs;
        void (*run)(SequencerState& state, int round);
    };
    const Case cases[] = {
        {"transform", true,
         [](SequencerState& s, int round) {
             EventCondition notes;
             notes.type = kTypeNote;
             TransformResult moved;
             moved.type = 1;
             moved.operator1 = round % 2 ? '-' : '+';
             moved.value1 = 1;
             transform(s, notes, moved, 0, kLastTick, 0, 0);
         }},
        {"mirror", true, [](SequencerState& s, int) { mirrorPitches(s, 0, 0, MirrorSettings{}); }},
        {"reverse", true, [](SequencerState& s, int) { reversePitches(s, 0, 0); }},
        {"check track", false, [](SequencerState& s, int) { checkTrack(s, 0, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stopEngine(*state);
        ASSERT_NO_FATAL_FAILURE(writeDenseTrack(c.noteOffs));
        locateEngine(*state, kBarOne);
        midi::loopback::clearSent();
        startEngine(*state);
        // Each round is checked before the next, whose release would end what hangs.
        int rounds = 0;
        while (state->position.load() < kDenseEnd - 100) {
            // Check Track mends the track in its first round; broken afresh, every round can
            // show notes started between a release and the change.
            if (!c.noteOffs && rounds > 0) {
                ASSERT_NO_FATAL_FAILURE(writeDenseTrack(false));
                resynchronise(*state);
            }
            c.run(*state, rounds);
            std::this_thread::sleep_for(60ms);
            // A loaded machine may keep the engine from serving the release that long.
            for (int waited = 0; state->releaseTrackRequest.load() != 0 && waited < 200; ++waited)
                std::this_thread::sleep_for(10ms);
            EXPECT_EQ(keysHanging(), std::vector<int>{}) << "round " << rounds;
            ++rounds;
        }
        ASSERT_GT(rounds, 5);
        stopEngine(*state);
        EXPECT_TRUE(poolConsistent(*state));
    }
}

}  // namespace

// Track list changes while cycle recording collects takes: the takes follow the change and
// what they sound under the old setting is released at once.
#include <atomic>
#include <chrono>
#include <thread>

#include "editors/track_list/track_list_changes.h"
#include "editors/track_list/track_list_columns.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "tests/transport/transport_harness.h"
#include "transport/record_start.h"
#include "transport/record_store.h"

namespace {

// The key played into every take.
constexpr uint8_t kKey = 60;

struct CycleRecordChanges : TransportTest {
    // The program waits for the engine to answer its requests; the engine runs beside it.
    void changeWhileEngineRuns(int column, int value) {
        // storeTrackValue waits for the engine's answer, so a thread advances the clock 1 ms every
        // 200 µs until the call returns; otherwise no answer would come.
        std::atomic<bool> done{false};
        std::thread engine([&] {
            while (!done) {
                advance(1);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        storeTrackValue(*state, 0, 0, column, value, 4);
        // done is set only after the call returns, and the thread is joined before the state is
        // read.
        done = true;
        engine.join();
    }

    void runIntoNextPass(uint32_t t) {
        // First waits up to 2000 ms for the position to fall below t (the jump back to the left
        // locator), then runs forward to t in the new pass.
        for (int ms = 0; state->position.load() >= t; ++ms) {
            ASSERT_LT(ms, 2000) << "no jump back to the left locator";
            advance(1);
        }
        ASSERT_TRUE(runUntil(t));
    }

    // Matches only 3-byte messages with exactly this status, channel included, and key.
    static bool sent(const std::string& device, uint8_t status, uint8_t key) {
        for (const auto& m : sentTo(device))
            if (m.bytes.size() == 3 && m.bytes[0] == status && m.bytes[1] == key) return true;
        return false;
    }
};

TEST_F(CycleRecordChanges, TakesFollowTheChangeAndReleaseWhatTheySounded) {
    const struct {
        int column;
        int value;
        const char* device;  // where the take plays afterwards
        uint8_t status;
        uint8_t key;
    } cases[] = {
        {kTransposeColumn, 5, "Loop B", 0x90, kKey + 5},
        {kChannelColumn, 3, "Loop B", 0x93, kKey},
        {kPortColumn, 0, "Loop A", 0x90, kKey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        midi::loopback::clearSent();
        // The take plays on port B, channel 1, untransposed.
        TrackSlot& record = trackSlot(*state, 0, 0);
        record.port = 1;
        record.channel = 0;
        record.transpose = 0;
        // Toggled only while off, so every case records with the cycle on.
        if (!state->cycleOn.load()) {
            ASSERT_TRUE(toggleCycle(transport));
        }
        // Each pass runs from 3072 to 3840, so the notes at 3200 and 3700 fall inside it.
        state->rightLocator.store(3840);
        recordFromStart(transport, RecordMode::replace);
        ASSERT_EQ(state->takesMode, 1);
        playInto(3200, {0x90, kKey, 100});
        playInto(3700, {0x80, kKey, 0});
        // Reaching 3300 in the second pass plays the take's note-on at 3200 but not its note-off
        // at 3700.
        runIntoNextPass(3300);
        ASSERT_EQ(state->takesRecorded.load(), 1) << "the first pass became take 1";
        ASSERT_TRUE(sent("Loop B", 0x90, kKey)) << "the take sounds its note";
        midi::loopback::clearSent();

        changeWhileEngineRuns(c.column, c.value);
        ASSERT_LT(state->position.load(), 3700u) << "the take's own note-off is still to come";
        // Every track of the take pattern gets the new value, not only the one holding take 1.
        for (int take = 0; take < kTracksPerPattern; ++take)
            EXPECT_EQ(columnValue(trackSlot(*state, kTakePattern, take), c.column, 4), c.value) << take;
        EXPECT_TRUE(sent("Loop B", 0x80, kKey)) << "the note sounded under the old setting is released";

        runIntoNextPass(3300);
        EXPECT_TRUE(sent(c.device, c.status, c.key)) << "the take plays through the new setting";
        stopButton(transport);
        EXPECT_EQ(state->takesMode, 0);
        EXPECT_TRUE(poolConsistent(*state));
    }
}

// Velocity and compress only change what later notes sound like: no release is needed.
TEST_F(CycleRecordChanges, VelocityAndCompressReachEveryTake) {
    ASSERT_TRUE(toggleCycle(transport));
    recordFromStart(transport, RecordMode::overdub);
    ASSERT_EQ(state->takesMode, 1);
    // Cleared first, so any release request made by the two changes would show.
    state->releaseTrackRequest.store(0);
    storeTrackValue(*state, 0, 0, kVelocityColumn, -20, 4);
    storeTrackValue(*state, 0, 0, kCompressColumn, 2, 4);
    for (int take = 0; take < kTracksPerPattern; ++take) {
        EXPECT_EQ(trackSlot(*state, kTakePattern, take).velocity, -20) << take;
        EXPECT_EQ(trackSlot(*state, kTakePattern, take).compress, 2) << take;
    }
    EXPECT_EQ(state->releaseTrackRequest.load(), 0);
    stopButton(transport);
}

// Without a cycle recording the take pattern is left alone.
TEST_F(CycleRecordChanges, OutsideCycleRecordingTheTakesStayAsTheyAre) {
    storeTrackValue(*state, 0, 0, kTransposeColumn, 7, 4);
    EXPECT_EQ(trackSlot(*state, 0, 0).transpose, 7);
    for (int take = 0; take < kTracksPerPattern; ++take) EXPECT_EQ(trackSlot(*state, kTakePattern, take).transpose, 0);
}

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "state/engine_lock.h"
#include "state/exports.h"
#include "driver/output.h"
#include "platform/midi/timer.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "song/timebase.h"
#include "platform/midi/jack/peer/jack_test_client.h"
#include "tests/support/chain_fixture.h"
#include "tests/support/library_on_ports.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The library on its real timer thread plays a pattern through the JACK backend into a
// client of the test's own.
struct JackPlayback : ::testing::Test {
    JackTestClient peer;
    SequencerState* state = nullptr;

    void SetUp() override {
        if (!peer.ready()) GTEST_SKIP() << "no JACK server reachable";
        state = GET_POINTER_TO_DLL_DATA();
        // By name: other test programs' JACK clients come and go, moving the indexes.
        ASSERT_NO_FATAL_FAILURE(startLibraryOnPorts(*state, {.portA = peer.inPortName()}));
    }
    void TearDown() override {
        if (state && state->patternTable) CLEANUP_FUNC_IN_DLL();
    }

    void writeTrack(int track, const Events& records) {
        EngineHalt halt(*state);
        ASSERT_NE(storeRecords(*state, 0, track, records), nullptr);
    }

    // Starts pattern 0 at bar 1; returns the msClock time at which bar 1 is due.
    uint32_t playFromBarOne() {
        lockEngine(*state);
        ArrangementEntry& entry = arrangementEntry(*state, 0);
        entry.pattern = &state->patternTable[0];
        state->playEntry[0] = &entry;
        for (int i = 0; i < kTracksPerPattern; ++i) {
            TrackSlot& slot = entry.pattern->track[i];
            int32_t position = int32_t(kBarOne);
            if (slot.hasData) slot.playEvent = findPlayPosition(*state, slot.firstEvent, position, slot.loopEnd);
            state->trackPosition[0][i] = uint32_t(position);
        }
        state->targetPosition = kBarOne;
        state->position.store(kBarOne);
        state->positionAccumulator = kBarOne * kAccumulatorUnit;
        state->nextDueTime = midi::msClock();
        state->releaseTrackRequest.store(0);  // writing the track asked for it; nothing sounds yet
        const uint32_t start = state->nextDueTime;
        state->stopped.store(0);
        unlockEngine(*state);
        return start;
    }
};

// Bytes in order, and each message at the time of its tick on the tempo grid: 16ths at
// 120 bpm are 125 ms apart, to within a frame or two of JACK's clock.
TEST_F(JackPlayback, PatternArrivesWithItsBytesAndSpacing) {
    Events notes;
    std::vector<Bytes> expected;
    for (uint32_t n = 0; n < 16; ++n) {
        const uint8_t key = uint8_t(60 + n % 12);
        notes.push_back(noteOn(kBarOne + n * 48, key, uint8_t(100 - n), 2));
        notes.push_back(noteOff(kBarOne + n * 48 + 24, key, 2));
        expected.push_back({0x92, key, uint8_t(100 - n)});
        expected.push_back({0x82, key, 0});
    }
    writeTrack(0, notes);
    state->patternTable[0].track[0].channel = 2;
    const double usPerFrame = 1e6 / peer.sampleRate();
    // A shared machine may stall the server or the engine for a while: a message can then
    // come late, never early. The pattern gets three tries, and in the best at least half of
    // the messages must be at their stamp's frame (a misplaced frame misses nearly all).
    size_t best = 0;
    for (int attempt = 0; attempt < 3 && best < expected.size(); ++attempt) {
        const size_t before = peer.received().size();
        const uint32_t startMs = playFromBarOne();
        for (int i = 0; i < 300 && peer.received().size() < before + expected.size(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        lockEngine(*state);
        state->stopped.store(1);
        unlockEngine(*state);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        auto got = peer.received();
        got.erase(got.begin(), got.begin() + long(before));
        ASSERT_EQ(got.size(), expected.size());

        const int64_t offsetUs = jackClockOffsetUs();
        size_t onTime = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].bytes[0], expected[i][0]) << "message " << i;
            EXPECT_EQ(got[i].bytes[1], expected[i][1]) << "message " << i;
            if ((expected[i][0] & 0xF0) == 0x90) {
                EXPECT_EQ(got[i].bytes[2], expected[i][2]) << "message " << i;
            }
            // The stamp: the tick's time on the engine's grid in whole milliseconds (rounded
            // either way), plus the output latency.
            const uint32_t tick = uint32_t(i / 2 * 48 + (i % 2) * 24);
            const double gridMs = tick * 1000.0 / 384;
            const double earliestUs = (double(startMs) + std::floor(gridMs) + kOutputLatencyMs) * 1000 + double(offsetUs);
            const double latestUs = earliestUs + (std::ceil(gridMs) - std::floor(gridMs)) * 1000;
            const double slackUs = 2 * usPerFrame + 50;
            EXPECT_GE(double(got[i].timeUs), earliestUs - slackUs) << "message " << i << " came early";
            onTime += double(got[i].timeUs) <= latestUs + slackUs;
        }
        best = std::max(best, onTime);
    }
    EXPECT_GE(best, expected.size() / 2) << "messages at the frame of their stamp";
}

}  // namespace

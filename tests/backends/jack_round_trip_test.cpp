#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "driver/engine.h"
#include "state/engine_lock.h"
#include "state/exports.h"
#include "driver/output.h"
#include "platform/midi/jack/peer/jack_test_client.h"
#include "platform/midi/timer.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "song/timebase.h"
#include "tests/support/chain_fixture.h"
#include "tests/support/library_on_ports.h"
#include "tests/support/pool_checker.h"
#include "transport/record_store.h"
#include "transport/transport_control.h"

namespace {

// The library on its real timer plays a track out of port A into a JACK client that sends
// every message straight back into the library's input, and the program's transport
// records it into the current track.
struct JackRoundTrip : ::testing::Test {
    JackTestClient peer;
    SequencerState* state = nullptr;
    Transport transport;

    static void printShown(const char* text, MessageIcon) { ADD_FAILURE() << "message box: " << text; }

    void SetUp() override {
        if (!peer.ready()) GTEST_SKIP() << "no JACK server reachable";
        peer.setEcho(true);
        state = GET_POINTER_TO_DLL_DATA();
        // By name: other test programs' JACK clients come and go, moving the indexes.
        ASSERT_NO_FATAL_FAILURE(startLibraryOnPorts(*state, {.portA = peer.inPortName(), .input = peer.outPortName()}));
        {
            EngineHalt halt(*state);
            state->tempoIncrement.store(engineSpeed(12000));
            state->thruOn.store(0);              // thru would send the echo round again
        }
        transport.state = state;
        transport.show = printShown;
        transport.chaseEvents = false;
    }
    void TearDown() override {
        if (state && state->patternTable) CLEANUP_FUNC_IN_DLL();
    }

    // Plays pattern 0 from bar 1 while recording into track 1, through the program's
    // transport, until the position passes `end` and the peer has heard expectedAtPeer
    // messages in all; stores the take as stopping does.
    void recordRoundTrip(uint32_t end, size_t expectedAtPeer) {
        locate(transport, kBarOne);
        recordToggle(transport, false);
        pauseContinue(transport);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (state->position.load() < end && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            periodicUpdate(transport);
        }
        // A loaded machine holds the last messages back in the graph: the peer hears them all
        // first, then their echo is on its way back for a JACK period or two.
        while (peer.received().size() < expectedAtPeer && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stopTransport(transport, 1);
    }

    Events recordedTrack() {
        Events records;
        const TrackSlot& slot = trackSlot(*state, 0, 1);
        if (!slot.hasData) return records;
        for (EventRecord* r = slot.firstEvent; !isChainEnd(r); r = nextEvent(*state, r)) records.push_back(*r);
        return records;
    }

    // How many ticks later than its place on the tempo grid each message reached the peer,
    // counted from the one that came earliest: a stalled machine may delay the playback
    // itself, and the echo carries that delay back.
    static std::vector<double> heardLate(const std::vector<JackTestClient::Received>& arrived, const Events& played) {
        std::vector<double> late;
        for (size_t i = 0; i < arrived.size(); ++i)
            late.push_back(double(arrived[i].timeUs - arrived[0].timeUs) / kUsPerTick -
                           double(played[i].tick() - played[0].tick()));
        const double earliest = *std::min_element(late.begin(), late.end());
        for (double& ticks : late) ticks -= earliest;
        return late;
    }

    static constexpr double kUsPerTick = 1e6 / 384;  // at 120 beats per minute
};

// What comes back is what was played: the same messages, each on the tick at which the peer
// heard it, within one, after one delay common to all of them: the output latency and the
// feedback connection of the JACK graph, which may hold the echo back by a period. The dummy
// server's clock wanders on a loaded machine, so the delay is measured, not assumed.
TEST_F(JackRoundTrip, RecordedTrackEqualsThePlayedOne) {
    Events played;
    for (uint32_t n = 0; n < 24; ++n) {
        const uint32_t t = kBarOne + n * 48 + (n % 3) * 5;  // off the sixteenth grid too
        const uint8_t key = uint8_t(48 + n % 24);
        played.push_back(noteOn(t, key, uint8_t(40 + n * 3), 4));
        played.push_back(noteOff(t + 20, key, 4));
        if (n % 6 == 0) played.push_back(controller(t + 30, 7, uint8_t(100 - n), 4));
    }
    {
        EngineHalt halt(*state);
        ASSERT_NE(storeRecords(*state, 0, 0, played), nullptr);
        trackSlot(*state, 0, 0).channel = 4;
        state->currentPattern = 0;
        state->currentTrack = 1;
    }
    const uint32_t end = played.back().tick() + 96;
    const int periodTicks = int(std::ceil(peer.periodFrames() * 1e6 / peer.sampleRate() / kUsPerTick));

    // A stall of the machine makes the engine skip what it could only send late; such a pass
    // says nothing about the round trip and is played again.
    size_t before = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        {
            EngineHalt halt(*state);
            if (trackSlot(*state, 0, 1).hasData) clearTrack(*state, 0, 1);
        }
        const uint32_t resyncs = engineResyncs();
        before = peer.received().size();
        recordRoundTrip(end, before + played.size());
        if (engineResyncs() == resyncs) break;
    }
    std::vector<JackTestClient::Received> arrived = peer.received();
    arrived.erase(arrived.begin(), arrived.begin() + long(before));
    ASSERT_EQ(arrived.size(), played.size()) << "what the peer received";
    const std::vector<double> heard = heardLate(arrived, played);

    const Events got = recordedTrack();
    ASSERT_EQ(got.size(), played.size());
    std::vector<double> delay;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].status(), played[i].status()) << "event " << i;
        EXPECT_EQ(got[i].data1(), played[i].data1()) << "event " << i;
        EXPECT_EQ(got[i].data2(), played[i].data2()) << "event " << i;
        delay.push_back(double(got[i].tick()) - double(played[i].tick()) - heard[i]);
    }
    // One tick, plus the half tick the common delay may be off by, measured from whole ticks.
    constexpr double kWithinOneTick = 1.5;
    std::vector<double> sorted = delay;
    std::sort(sorted.begin(), sorted.end());
    const double common = sorted[sorted.size() / 2];
    const double latencyTicks = kOutputLatencyMs * 1000.0 / kUsPerTick;
    EXPECT_GE(common, -1.0);
    EXPECT_LE(common, latencyTicks + 2 * periodTicks + 1);
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(delay[i], common, kWithinOneTick)
            << "event " << i << " played on " << played[i].tick() << ", recorded on " << got[i].tick() << ", heard "
            << heard[i] << " ticks late";
    EXPECT_TRUE(poolConsistent(*state));
}

}  // namespace

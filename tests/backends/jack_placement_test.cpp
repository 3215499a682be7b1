#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "driver/engine.h"
#include "state/engine_lock.h"
#include "state/exports.h"
#include "platform/midi/jack/peer/jack_test_client.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "song/timebase.h"
#include "tests/support/chain_fixture.h"
#include "tests/support/library_on_ports.h"
#include "transport/record_store.h"
#include "transport/transport_control.h"

namespace {

constexpr uint32_t kClickTicks = 96;  // an eighth note: 250 ms at 120 beats per minute
constexpr int kClicks = 40;
constexpr int kNotes = 32;
constexpr double kUsPerTick = 1e6 / 384;  // at 120 beats per minute
// A note is stamped with the frame it came at, so it is placed on the nearest tick (half a
// tick off at most); the dummy server's clock wanders against the machine's, and a loaded
// machine wakes the keyboard a little late now and then.
constexpr double kLoadedMachineTicks = 0.34;

// A keyboard on one JACK client plays on the clicks the library sends to another (a click
// track, so that no connection feeds back into the graph and delays anything by a period);
// where each note was recorded is compared with the tick the listener heard at the moment
// the key went down.
struct JackPlacement : ::testing::Test {
    JackTestClient listener;
    JackTestClient keyboard;
    SequencerState* state = nullptr;
    Transport transport;

    static void failShown(const char* text, MessageIcon) { ADD_FAILURE() << "message box: " << text; }

    void SetUp() override {
        if (!listener.ready() || !keyboard.ready()) GTEST_SKIP() << "no JACK server reachable";
        state = GET_POINTER_TO_DLL_DATA();
        ASSERT_NO_FATAL_FAILURE(
            startLibraryOnPorts(*state, {.portA = listener.inPortName(), .input = keyboard.outPortName()}));
        Events clicks;
        for (int i = 0; i < kClicks; ++i) {
            clicks.push_back(noteOn(kBarOne + uint32_t(i) * kClickTicks, 76, 100));
            clicks.push_back(noteOff(kBarOne + uint32_t(i) * kClickTicks + 10, 76));
        }
        EngineHalt halt(*state);
        state->tempoIncrement.store(engineSpeed(12000));
        state->thruOn.store(0);
        ASSERT_NE(storeRecords(*state, 0, 0, clicks), nullptr);
        state->currentPattern = 0;
        state->currentTrack = 1;
        transport.state = state;
        transport.show = failShown;
        transport.chaseEvents = false;
    }
    void TearDown() override {
        if (state && state->patternTable) CLEANUP_FUNC_IN_DLL();
    }

    std::vector<JackTestClient::Received> clicksHeard() const {
        std::vector<JackTestClient::Received> heard;
        for (const auto& r : listener.received())
            if (r.bytes.size() == 3 && (r.bytes[0] & 0xF0) == 0x90 && r.bytes[2] > 0) heard.push_back(r);
        return heard;
    }

    // The tick the listener heard at JACK time us, between the clicks around it.
    static double tickHeardAt(const std::vector<JackTestClient::Received>& clicks, int64_t us) {
        size_t j = 0;
        while (j + 2 < clicks.size() && clicks[j + 1].timeUs <= us) ++j;
        const double span = double(clicks[j + 1].timeUs - clicks[j].timeUs);
        return double(kBarOne + j * kClickTicks) + double(us - clicks[j].timeUs) / span * kClickTicks;
    }
};

TEST_F(JackPlacement, ANotePlayedOnTheHeardClickLandsOnItsTick) {
    const uint32_t resyncs = engineResyncs();
    locate(transport, kBarOne);
    recordToggle(transport, false);
    pauseContinue(transport);
    std::vector<int64_t> pressedUs;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int k = 0; k < kNotes && std::chrono::steady_clock::now() < limit; ++k) {
        // Heard click k: the next one comes a click later, and the key goes down with it.
        std::vector<JackTestClient::Received> heard;
        while ((heard = clicksHeard()).size() <= size_t(k) && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_GT(heard.size(), size_t(k));
        const int64_t nextClickUs = heard[size_t(k)].timeUs + int64_t(kClickTicks * kUsPerTick);
        const int64_t wakeUs = nextClickUs - jackClockOffsetUs() - int64_t(listener.periodFrames() * 1e6 / listener.sampleRate());
        std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::microseconds(wakeUs)));
        const uint8_t key = uint8_t(48 + k % 24);
        pressedUs.push_back(keyboard.playAndWait({0x90, key, 100}));
        keyboard.playAndWait({0x80, key, 0});
    }
    ASSERT_EQ(pressedUs.size(), size_t(kNotes));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stopTransport(transport, 1);
    ASSERT_EQ(engineResyncs(), resyncs) << "the machine stalled: the engine skipped ahead";

    const std::vector<JackTestClient::Received> clicks = clicksHeard();
    std::vector<uint32_t> recorded;
    const TrackSlot& slot = trackSlot(*state, 0, 1);
    ASSERT_TRUE(slot.hasData);
    for (EventRecord* r = slot.firstEvent; !isChainEnd(r); r = nextEvent(*state, r))
        if (isNoteOn(r)) recorded.push_back(r->tick());
    ASSERT_EQ(recorded.size(), pressedUs.size());
    std::vector<double> error;
    for (size_t i = 0; i < recorded.size(); ++i) error.push_back(double(recorded[i]) - tickHeardAt(clicks, pressedUs[i]));
    const auto [low, high] = std::minmax_element(error.begin(), error.end());
    double mean = 0;
    for (double e : error) mean += e / double(error.size());
    std::printf("placement error over %zu notes: %.2f to %.2f ticks, mean %.2f\n", error.size(), *low, *high, mean);
    for (size_t i = 0; i < error.size(); ++i)
        EXPECT_NEAR(error[i], 0, 0.5 + kLoadedMachineTicks) << "note " << i << " recorded on " << recorded[i];
    EXPECT_NEAR(mean, 0, 0.25);
}

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "state/engine_lock.h"
#include "state/exports.h"
#include "platform/midi/jack/jack_backend.h"
#include "platform/midi/jack/peer/jack_ports_client.h"
#include "platform/midi/jack/peer/jack_test_client.h"
#include "song/song_structure.h"
#include "song/timebase.h"
#include "tests/support/chain_fixture.h"
#include "tests/support/library_on_ports.h"
#include "tests/support/wait_until.h"
#include "transport/transport_control.h"

namespace {

using namespace std::chrono_literals;

bool heard(const JackTestClient& monitor, bool noteOn) {
    for (const JackTestClient::Received& message : monitor.received()) {
        if (message.bytes.size() != 3 || message.bytes[1] != 60) continue;
        const uint8_t kind = message.bytes[0] & 0xF0;
        const bool on = kind == 0x90 && message.bytes[2] > 0;
        const bool off = kind == 0x80 || (kind == 0x90 && message.bytes[2] == 0);
        if (noteOn ? on : off) return true;
    }
    return false;
}

// Port A's device (another program) quits while a key held on the input sounds through port
// A, which a monitor hears too: the monitor hears the note end, and the loss is handed to
// the program once.
TEST(JackDeviceAway, LostPortEndsItsNotesAndIsReportedOnce) {
    JackTestClient::silenceJackMessages();
    JackTestClient keys;  // the keyboard, and the monitor on port A
    if (!keys.ready()) GTEST_SKIP() << "no JACK server reachable";
    auto synth = std::make_unique<JackPortsClient>("leaving-synthesizer", std::vector<std::string>{"midi in"},
                                                   std::vector<std::string>{});
    ASSERT_TRUE(synth->ready());

    SequencerState& state = *GET_POINTER_TO_DLL_DATA();
    ASSERT_NO_FATAL_FAILURE(startLibraryOnPorts(state, {synth->receiverName(0), keys.outPortName()}));
    state.thruOn.store(1);
    ASSERT_TRUE(keys.connect(midi::jack::clientName() + ":port_a", keys.inPortName()));
    std::this_thread::sleep_for(100ms);
    keys.play({0x90, 60, 100});
    ASSERT_TRUE(waitUntil([&] { return heard(keys, true); }, 2000ms)) << "the key does not sound";
    EXPECT_EQ(state.devicesLost.load(), 0);

    synth.reset();
    EXPECT_TRUE(waitUntil([&] { return heard(keys, false); }, 3000ms)) << "the held key hangs on the monitor";
    EXPECT_TRUE(waitUntil([&] { return state.devicesLost.load() != 0; }, 3000ms)) << "the loss is not reported";
    EXPECT_EQ(state.devicesLost.exchange(0), kLostPortA);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(state.devicesLost.load(), 0) << "reported more than once";
    CLEANUP_FUNC_IN_DLL();
}

constexpr uint32_t kSixteenth = 48;
constexpr int64_t kSixteenthUs = 125000;  // at 120 beats per minute

// When the monitor heard each note-on of key 60, in JACK time.
std::vector<int64_t> noteOnsHeard(const JackTestClient& monitor) {
    std::vector<int64_t> times;
    for (const JackTestClient::Received& message : monitor.received())
        if (message.bytes.size() == 3 && (message.bytes[0] & 0xF0) == 0x90 && message.bytes[1] == 60 &&
            message.bytes[2] > 0)
            times.push_back(message.timeUs);
    return times;
}

int64_t longestGapUs(const std::vector<int64_t>& times) {
    int64_t longest = 0;
    for (size_t i = 1; i < times.size(); ++i) longest = std::max(longest, times[i] - times[i - 1]);
    return longest;
}

void failShown(const char* text, MessageIcon) { ADD_FAILURE() << "message box: " << text; }

// Port A's device (another program) quits while a song of sixteenths plays through port A,
// which a monitor hears too, and starts again a second later. The monitor hears every note
// on its grid throughout, also after OK in MIDI Setup while the device is away; the device,
// back, is connected to port A again; the loss is reported once.
TEST(JackDeviceAway, TheLostPortPlaysOnToItsOtherConnections) {
    JackTestClient::silenceJackMessages();
    JackTestClient monitor;
    if (!monitor.ready()) GTEST_SKIP() << "no JACK server reachable";
    const std::string synthName = "returning-synthesizer";
    auto synth = std::make_unique<JackPortsClient>(synthName, std::vector<std::string>{"midi in"},
                                                   std::vector<std::string>{});
    ASSERT_TRUE(synth->ready());
    const std::string device = synth->receiverName(0);

    SequencerState& state = *GET_POINTER_TO_DLL_DATA();
    ASSERT_NO_FATAL_FAILURE(startLibraryOnPorts(state, {device}));
    const std::string portA = midi::jack::clientName() + ":port_a";
    ASSERT_TRUE(monitor.connect(portA, monitor.inPortName()));
    Events notes;
    for (uint32_t n = 0; n < 200; ++n) {
        notes.push_back(noteOn(kBarOne + n * kSixteenth, 60, 100));
        notes.push_back(noteOff(kBarOne + n * kSixteenth + kSixteenth / 2, 60));
    }
    {
        EngineHalt halt(state);
        ASSERT_NE(storeRecords(state, 0, 0, notes), nullptr);
    }
    Transport transport;
    transport.state = &state;
    transport.show = failShown;
    transport.chaseEvents = false;
    locate(transport, kBarOne);
    pauseContinue(transport);
    ASSERT_TRUE(waitUntil([&] { return noteOnsHeard(monitor).size() >= 4; }, 3000ms)) << "nothing arrived";

    synth.reset();
    ASSERT_TRUE(waitUntil([&] { return state.devicesLost.load() != 0; }, 3000ms)) << "the loss is not reported";
    EXPECT_EQ(state.devicesLost.exchange(0), kLostPortA);
    const size_t heardAtLoss = noteOnsHeard(monitor).size();
    // OK in MIDI Setup meanwhile reports the device missing and leaves its port as it is.
    const uint16_t handle = state.midiOutA.load();
    state.deviceSetupRequest.store(1);
    ASSERT_TRUE(waitUntil([&] { return state.deviceSetupRequest.load() == 0; }, 3000ms));
    EXPECT_EQ(state.deviceSetupResult.load(), kSetupOpenFailedA);
    EXPECT_EQ(state.midiOutA.load(), handle);
    std::this_thread::sleep_for(1000ms);
    EXPECT_GE(noteOnsHeard(monitor).size(), heardAtLoss + 6) << "the monitor hears nothing while the device is away";

    synth = std::make_unique<JackPortsClient>(synthName, std::vector<std::string>{"midi in"},
                                              std::vector<std::string>{});
    ASSERT_TRUE(synth->ready());
    ASSERT_EQ(synth->receiverName(0), device);
    EXPECT_TRUE(waitUntil([&] { return synth->receiverConnectedTo(0, portA); }, 3000ms)) << "not connected again";
    std::this_thread::sleep_for(500ms);
    stopTransport(transport, 1);
    EXPECT_EQ(state.devicesLost.load(), 0) << "reported more than once";
    CLEANUP_FUNC_IN_DLL();

    const std::vector<int64_t> heard = noteOnsHeard(monitor);
    const int64_t longest = longestGapUs(heard);
    std::printf("%zu notes heard, the longest gap between two %.1f ms\n", heard.size(), double(longest) / 1000);
    EXPECT_GE(heard.size(), 12u);
    // A period of the dummy server either way.
    EXPECT_LT(longest, kSixteenthUs + 15000) << "a gap in what the monitor hears";
}

}  // namespace

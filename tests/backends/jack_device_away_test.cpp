#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "state/exports.h"
#include "platform/midi/jack/jack_backend.h"
#include "platform/midi/jack/peer/jack_ports_client.h"
#include "platform/midi/jack/peer/jack_test_client.h"
#include "tests/support/library_on_ports.h"
#include "tests/support/wait_until.h"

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

}  // namespace

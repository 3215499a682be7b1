#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "driver/device_names.h"
#include "state/engine_lock.h"
#include "state/exports.h"
#include "platform/midi/devices.h"
#include "platform/midi/jack/jack_backend.h"
#include "platform/midi/jack/peer/dummy_jack_server.h"
#include "platform/midi/jack/peer/jack_test_client.h"
#include "platform/midi/timer.h"
#include "song/song_structure.h"
#include "song/timebase.h"
#include "tests/support/chain_fixture.h"
#include "tests/support/library_on_ports.h"
#include "tests/support/wait_until.h"

namespace {

using namespace std::chrono_literals;

// A peer on the server, waiting up to 5 s for the server to answer.
std::unique_ptr<JackTestClient> connectPeer() {
    for (int i = 0; i < 50; ++i) {
        auto peer = std::make_unique<JackTestClient>();
        if (peer->ready()) return peer;
        std::this_thread::sleep_for(100ms);
    }
    return nullptr;
}

uint32_t readPosition(SequencerState& state) { return state.position.load(); }

// A JACK server of this test's own, so that it can be killed under the library. The whole
// program talks to it: nothing else in this suite uses JACK.
struct DeviceLoss : ::testing::Test {
    DummyJackServer server{"tavelo-loss"};
    SequencerState* state = GET_POINTER_TO_DLL_DATA();

    void SetUp() override {
        server.makeDefault();
        JackTestClient::silenceJackMessages();
        // The library's client from an earlier test, on a server now gone, must be closed
        // before a peer of this process can reach the new server.
        ASSERT_TRUE(waitUntil([] { return midi::jack::clientName().empty(); }, 3000ms));
        if (!server.start()) GTEST_SKIP() << "jackd cannot be started";
    }
    void TearDown() override {
        if (state->patternTable) CLEANUP_FUNC_IN_DLL();
    }

    // Starts the library with port A on the peer's input and the peer's output as input.
    void startLibrary(JackTestClient& peer) {
        ASSERT_NO_FATAL_FAILURE(startLibraryOnPorts(
            *state, {.portA = peer.inPortName(), .input = peer.outPortName(), .keepNames = false}));
        EXPECT_EQ(state->deviceMissing.load(), 0);
    }

    // Plays a track of 16ths on pattern 0 from bar 1 for the rest of the test.
    void play() {
        Events notes;
        for (uint32_t n = 0; n < 400; ++n) {
            notes.push_back(noteOn(kBarOne + n * 48, 60, 100));
            notes.push_back(noteOff(kBarOne + n * 48 + 24, 60));
        }
        {
            EngineHalt halt(*state);
            ASSERT_NE(storeRecords(*state, 0, 0, notes), nullptr);
        }
        lockEngine(*state);
        ArrangementEntry& entry = arrangementEntry(*state, 0);
        entry.pattern = &state->patternTable[0];
        state->playEntry[0] = &entry;
        TrackSlot& slot = entry.pattern->track[0];
        slot.playEvent = slot.firstEvent;
        for (uint32_t& position : state->trackPosition[0]) position = kBarOne;
        state->targetPosition = kBarOne;
        state->position.store(kBarOne);
        state->positionAccumulator = kBarOne * kAccumulatorUnit;
        state->tempoIncrement.store(engineSpeed(12000));
        state->nextDueTime = midi::msClock();
        state->releaseTrackRequest.store(0);
        state->stopped.store(0);
        unlockEngine(*state);
    }
};

// The server dies while the engine plays: nothing crashes or hangs, the engine keeps
// running into the silent port, the loss shows as a missing device, and the next start
// of the library works against a new server.
TEST_F(DeviceLoss, ServerKilledWhilePlaying) {
    {
        std::unique_ptr<JackTestClient> peer = connectPeer();
        ASSERT_TRUE(peer);
        startLibrary(*peer);
        play();
        ASSERT_TRUE(waitUntil([&] { return peer->received().size() >= 4; }, 3000ms)) << "nothing arrived";

        server.kill(SIGKILL);
        EXPECT_TRUE(waitUntil([&] { return state->deviceMissing.load() == 1; }, 3000ms))
            << "the loss was not noticed";
        EXPECT_TRUE(midi::outputLost(state->midiOutA.load()));
        EXPECT_TRUE(midi::inputLost(state->midiIn.load()));
        const uint32_t before = readPosition(*state);
        std::this_thread::sleep_for(300ms);
        EXPECT_GT(readPosition(*state), before + 50) << "the engine stopped ticking";
        EXPECT_EQ(state->stopped.load(), 0);
        CLEANUP_FUNC_IN_DLL();
    }

    ASSERT_TRUE(server.start());
    std::unique_ptr<JackTestClient> peer = connectPeer();
    ASSERT_TRUE(peer);
    startLibrary(*peer);
    EXPECT_FALSE(midi::outputLost(state->midiOutA.load()));
    ASSERT_TRUE(midi::sendShort(state->midiOutA.load(), 0x93, 70, 71, stampAtMs(midi::msClock())));
    EXPECT_TRUE(waitUntil([&] { return !peer->received().empty(); }, 2000ms)) << "the new server hears nothing";
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(state->deviceMissing.load(), 0);
}

std::atomic<int> inputsHeard{0};
void countInput(uint32_t, uint32_t message, uintptr_t, uintptr_t, uintptr_t) {
    if (message == kInputShortData) inputsHeard.fetch_add(1);
}

// As the MIDI setup does it: with the devices of the dead server still open, one of them
// is closed and opened again on the new server, while the others stay stale and harmless.
TEST_F(DeviceLoss, DeviceReopensOnANewServerWhileOthersAreStillOpen) {
    MidiHandle output = 0, input = 0;
    {
        std::unique_ptr<JackTestClient> peer = connectPeer();
        ASSERT_TRUE(peer);
        output = midi::openOutput(outputChoiceByName(peer->inPortName()) - 1, midi::PortRole::portA, nullptr, 0);
        input = midi::openInput(inputChoiceByName(peer->outPortName()) - 1, countInput, 0);
        ASSERT_NE(output, 0);
        ASSERT_NE(input, 0);
        server.kill(SIGKILL);
        EXPECT_TRUE(waitUntil([&] { return midi::outputLost(output) && midi::inputLost(input); }, 3000ms));
        EXPECT_TRUE(midi::sendShort(output, 0x90, 1, 1, stampAtMs(midi::msClock()))) << "the dead device swallows it";
    }

    ASSERT_TRUE(server.start());
    midi::outputCount();  // the listing closes the dead client, though its devices are still open
    std::unique_ptr<JackTestClient> peer = connectPeer();
    ASSERT_TRUE(peer);
    EXPECT_TRUE(midi::outputLost(output)) << "a device of the old server stays lost";
    midi::closeOutput(output);
    const int16_t choice = outputChoiceByName(peer->inPortName());
    ASSERT_GT(choice, 0) << "the new server's ports are listed";
    output = midi::openOutput(choice - 1, midi::PortRole::portA, nullptr, 0);
    ASSERT_NE(output, 0);
    EXPECT_FALSE(midi::outputLost(output));

    MidiHandle freshInput = midi::openInput(inputChoiceByName(peer->outPortName()) - 1, countInput, 0);
    ASSERT_NE(freshInput, 0) << "the stale input does not hold the new client's input port";
    ASSERT_TRUE(midi::startInput(freshInput));
    midi::closeInput(input);  // the stale one: must leave the new connection alone
    EXPECT_FALSE(midi::inputLost(freshInput));

    ASSERT_TRUE(midi::sendShort(output, 0x93, 70, 71, stampAtMs(midi::msClock())));
    EXPECT_TRUE(waitUntil([&] { return !peer->received().empty(); }, 2000ms)) << "the new server hears nothing";
    inputsHeard.store(0);
    peer->play({0x94, 40, 41});
    EXPECT_TRUE(waitUntil([&] { return inputsHeard.load() > 0; }, 2000ms)) << "the reopened input hears nothing";
    midi::closeInput(freshInput);
    midi::closeOutput(output);
}

}  // namespace

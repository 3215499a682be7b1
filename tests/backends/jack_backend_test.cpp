#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/midi/devices.h"
#include "platform/midi/jack/jack_backend.h"
#include "platform/midi/jack/jack_frames.h"
#include "platform/midi/timer.h"
#include "platform/midi/jack/peer/jack_ports_client.h"
#include "platform/midi/jack/peer/jack_test_client.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Device number of a device in a fresh list, by its whole name; -1 when absent.
int deviceNumber(bool outputs, const std::string& name) {
    const int count = outputs ? midi::outputCount() : midi::inputCount();
    for (int i = 0; i < count; ++i) {
        MidiDeviceCaps caps{};
        if ((outputs ? midi::outputCaps(i, caps) : midi::inputCaps(i, caps)) && name == caps.productName) return i;
    }
    return -1;
}

std::vector<std::string> deviceNames(bool outputs) {
    std::vector<std::string> names;
    const int count = outputs ? midi::outputCount() : midi::inputCount();
    for (int i = 0; i < count; ++i) {
        MidiDeviceCaps caps{};
        if (outputs ? midi::outputCaps(i, caps) : midi::inputCaps(i, caps)) names.push_back(caps.productName);
    }
    return names;
}

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

struct Arrival {
    uint32_t message;
    uintptr_t param1;
    uint64_t stampUs;
};
std::vector<Arrival> arrivals;

void recordInput(uint32_t, uint32_t message, uintptr_t, uintptr_t param1, uintptr_t param2) {
    arrivals.push_back({message, param1, uint64_t(param2)});
}

struct JackBackend : ::testing::Test {
    JackTestClient peer;
    void SetUp() override {
        if (!peer.ready()) GTEST_SKIP() << "no JACK server reachable";
        arrivals.clear();
    }
    // Waits until the peer has recorded `count` events or a second has passed.
    std::vector<JackTestClient::Received> waitFor(size_t count) {
        for (int i = 0; i < 100 && peer.received().size() < count; ++i) sleepMs(10);
        return peer.received();
    }
};

TEST_F(JackBackend, ListsOtherClientsPortsButNotOurOwn) {
    const std::vector<std::string> outputs = deviceNames(true);
    const std::vector<std::string> inputs = deviceNames(false);
    EXPECT_NE(std::find(outputs.begin(), outputs.end(), peer.inPortName()), outputs.end());
    EXPECT_NE(std::find(inputs.begin(), inputs.end(), peer.outPortName()), inputs.end());
    const std::string own = midi::jack::clientName() + ":";
    ASSERT_NE(own, ":");
    for (const auto* list : {&outputs, &inputs})
        for (const std::string& name : *list) EXPECT_NE(name.rfind(own, 0), 0u) << name;
    EXPECT_EQ(std::find(outputs.begin(), outputs.end(), peer.outPortName()), outputs.end())
        << "a port we cannot write to is no output";
}

// Messages come out at the frame of their stamp: the spacing of the stamps, and the
// absolute time on JACK's clock within a frame or two. A shared machine may hold up the
// server or this thread for tens of milliseconds, so a schedule gets three tries.
TEST_F(JackBackend, OutputLandsAtTheFrameOfItsStamp) {
    const int device = deviceNumber(true, peer.inPortName());
    ASSERT_GE(device, 0);
    MidiHandle handle = midi::openOutput(device, midi::PortRole::portA, nullptr, 0);
    ASSERT_NE(handle, 0);
    const std::vector<std::string> connections = peer.inPortConnections();
    ASSERT_FALSE(connections.empty());
    EXPECT_NE(connections[0].find(":port_a"), std::string::npos) << connections[0];

    // Spacings that fall on, between and across period boundaries (256 frames = 5.3 ms).
    const std::vector<uint32_t> gaps = {0, 1, 3, 7, 10, 13, 2, 25, 5, 6, 11, 40, 1, 1};
    const double usPerFrame = 1e6 / peer.sampleRate();
    std::vector<std::string> faults;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const size_t before = peer.received().size();
        std::vector<uint32_t> stamps;
        uint32_t stamp = midi::msClock() + 100;
        for (size_t i = 0; i < gaps.size(); ++i) {
            stamp += gaps[i];
            stamps.push_back(stamp);
            ASSERT_TRUE(midi::sendShort(handle, 0x90, uint8_t(60 + i), uint8_t(100 - i), stampAtMs(stamp)));
        }
        auto got = waitFor(before + stamps.size());
        got.erase(got.begin(), got.begin() + long(before));
        // Only ours: other test programs may share the server.
        std::erase_if(got, [&](const JackTestClient::Received& r) {
            return r.bytes.size() != 3 || r.bytes[0] != 0x90 || r.bytes[1] < 60 || r.bytes[1] >= 60 + gaps.size();
        });
        ASSERT_EQ(got.size(), stamps.size());
        const int64_t offsetUs = jackClockOffsetUs();
        faults.clear();
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].bytes, (Bytes{0x90, uint8_t(60 + i), uint8_t(100 - i)})) << "message " << i;
            const double errorUs = double(got[i].timeUs - (int64_t(stamps[i]) * 1000 + offsetUs));
            if (std::abs(errorUs) > 2 * usPerFrame + 50)
                faults.push_back("message " + std::to_string(i) + " off by " + std::to_string(errorUs) + " us");
            if (i == 0) continue;
            const double apartUs = double(got[i].timeUs - got[i - 1].timeUs);
            if (std::abs(apartUs - (stamps[i] - stamps[i - 1]) * 1000.0) > 1.5 * usPerFrame)
                faults.push_back("message " + std::to_string(i) + " " + std::to_string(apartUs) + " us after the one before");
        }
        if (faults.empty()) break;
    }
    midi::closeOutput(handle);
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

TEST_F(JackBackend, LateMessageGoesOutAtOnceAndLongMessageWhole) {
    const int device = deviceNumber(true, peer.inPortName());
    ASSERT_GE(device, 0);
    MidiHandle handle = midi::openOutput(device, midi::PortRole::portA, nullptr, 0);
    ASSERT_NE(handle, 0);
    Bytes sysex(1000, 0x11);
    sysex.front() = 0xF0;
    sysex.back() = 0xF7;
    MidiHeader header{sysex.data(), uint32_t(sysex.size()), 0, 0, 0};
    midi::prepareHeader(header);
    ASSERT_TRUE(midi::sendShort(handle, 0xB3, 7, 90, stampAtMs(midi::msClock() - 500)));
    ASSERT_TRUE(midi::sendLong(handle, header, stampAtMs(midi::msClock() + 5)));
    const auto got = waitFor(2);
    midi::closeOutput(handle);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].bytes, (Bytes{0xB3, 7, 90}));
    EXPECT_EQ(got[1].bytes, sysex);
}

// Port A opens on port_a and port B on port_b, whichever comes first and whatever the other
// has: connections are remembered by port name. A port in use refuses a second device, and
// a freed port is taken again.
TEST_F(JackBackend, EachPortOpensOnItsOwnJackPort) {
    using midi::PortRole;
    const int device = deviceNumber(true, peer.inPortName());
    ASSERT_GE(device, 0);
    const std::string own = midi::jack::clientName();
    const auto connected = [&] {
        std::vector<std::string> ports = peer.inPortConnections();
        std::sort(ports.begin(), ports.end());
        return ports;
    };
    MidiHandle b = midi::openOutput(device, PortRole::portB, nullptr, 0);
    ASSERT_NE(b, 0);
    EXPECT_EQ(connected(), std::vector<std::string>{own + ":port_b"}) << "port B alone, port A at no device";
    MidiHandle a = midi::openOutput(device, PortRole::portA, nullptr, 0);
    ASSERT_NE(a, 0);
    EXPECT_EQ(connected(), (std::vector<std::string>{own + ":port_a", own + ":port_b"}));
    for (PortRole role : {PortRole::portA, PortRole::portB}) {
        EXPECT_EQ(midi::openOutput(device, role, nullptr, 0), 0) << "port " << int(role) << " is in use";
        EXPECT_NE(midi::openFailure().find(role == PortRole::portA ? "port A" : "port B"), std::string::npos)
            << midi::openFailure();
    }
    const uint32_t now = midi::msClock();
    midi::sendShort(a, 0x91, 1, 1, stampAtMs(now + 20));
    midi::sendShort(b, 0x92, 2, 2, stampAtMs(now + 20));
    const auto got = waitFor(2);
    ASSERT_EQ(got.size(), 2u);
    std::vector<Bytes> bytes = {got[0].bytes, got[1].bytes};
    std::sort(bytes.begin(), bytes.end());
    EXPECT_EQ(bytes, (std::vector<Bytes>{{0x91, 1, 1}, {0x92, 2, 2}}));
    midi::closeOutput(a);
    EXPECT_EQ(connected(), std::vector<std::string>{own + ":port_b"}) << "port B keeps its device";
    MidiHandle again = midi::openOutput(device, PortRole::portA, nullptr, 0);
    EXPECT_NE(again, 0);
    EXPECT_EQ(connected(), (std::vector<std::string>{own + ":port_a", own + ":port_b"}));
    midi::closeOutput(again);
    midi::closeOutput(b);
}

TEST_F(JackBackend, InputArrivesCompleteWithItsArrivalTime) {
    const int device = deviceNumber(false, peer.outPortName());
    ASSERT_GE(device, 0);
    MidiHandle handle = midi::openInput(device, recordInput, 0);
    ASSERT_NE(handle, 0);
    ASSERT_TRUE(midi::startInput(handle));
    const int64_t playedUs = peer.playAndWait({0x94, 64, 33});
    for (int i = 0; i < 100 && arrivals.empty(); ++i) sleepMs(10);
    midi::closeInput(handle);
    ASSERT_EQ(arrivals.size(), 1u);
    EXPECT_EQ(arrivals[0].message, kInputShortData);
    EXPECT_EQ(arrivals[0].param1, 0x94u | 64u << 8 | 33u << 16);
    // Arrival is the time of the frame it was played at, on the msClock time line to the
    // microsecond (a whole-millisecond stamp would be off by up to a millisecond); the two
    // clients each measure JACK time against the machine's clock, a few microseconds apart.
    constexpr double kOffsetsApartUs = 250;
    EXPECT_NEAR(double(int64_t(arrivals[0].stampUs) - (playedUs - jackClockOffsetUs())), 0, kOffsetsApartUs);
}

// A patchbay or session manager may have connected our ports already: opening finds the
// connection made and uses it, for output and input alike.
TEST_F(JackBackend, AConnectionMadeBeforeOpeningIsUsed) {
    const int output = deviceNumber(true, peer.inPortName());
    const int input = deviceNumber(false, peer.outPortName());
    ASSERT_GE(output, 0);
    ASSERT_GE(input, 0);
    const std::string own = midi::jack::clientName();
    ASSERT_TRUE(peer.connect(own + ":port_a", peer.inPortName()));
    ASSERT_TRUE(peer.connect(peer.outPortName(), own + ":input"));

    MidiHandle out = midi::openOutput(output, midi::PortRole::portA, nullptr, 0);
    MidiHandle in = midi::openInput(input, recordInput, 0);
    ASSERT_NE(out, 0) << "an existing connection is no failure";
    ASSERT_NE(in, 0) << "an existing connection is no failure";
    ASSERT_TRUE(midi::startInput(in));
    ASSERT_TRUE(midi::sendShort(out, 0x93, 5, 6, stampAtMs(midi::msClock() + 20)));
    const auto got = waitFor(1);
    peer.play({0x94, 64, 33});
    for (int i = 0; i < 100 && arrivals.empty(); ++i) sleepMs(10);
    midi::closeInput(in);
    midi::closeOutput(out);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes, (Bytes{0x93, 5, 6}));
    ASSERT_EQ(arrivals.size(), 1u);
    EXPECT_EQ(arrivals[0].param1, 0x94u | 64u << 8 | 33u << 16);
}

// An ALSA bridge's ports: names far beyond 64 characters that agree up to the last one.
// Each is listed whole, and opening one connects exactly that one, output and input alike.
TEST_F(JackBackend, LongPortNamesSharingAPrefixChooseExactly) {
    const std::string stem = "USB MIDI interface with a long descriptive name as bridges give, port ";
    const JackPortsClient bridge("usb-midi-interface-bridge", {"playback to " + stem + "1", "playback to " + stem + "2"},
                                 {"capture from " + stem + "1", "capture from " + stem + "2"});
    ASSERT_TRUE(bridge.ready());
    for (size_t chosen = 0; chosen < 2; ++chosen) {
        const std::string receiver = bridge.receiverName(chosen);
        const std::string sender = bridge.senderName(chosen);
        ASSERT_GT(receiver.size(), 64u);
        const int output = deviceNumber(true, receiver);
        const int input = deviceNumber(false, sender);
        ASSERT_GE(output, 0) << receiver << " is listed whole";
        ASSERT_GE(input, 0) << sender << " is listed whole";
        const MidiHandle out = midi::openOutput(output, midi::PortRole::portA, nullptr, 0);
        const MidiHandle in = midi::openInput(input, recordInput, 0);
        EXPECT_NE(out, 0);
        EXPECT_NE(in, 0);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(bridge.receiverConnected(i), i == chosen) << "port " << i + 1 << ", chosen " << chosen + 1;
            EXPECT_EQ(bridge.senderConnected(i), i == chosen) << "port " << i + 1 << ", chosen " << chosen + 1;
        }
        midi::closeInput(in);
        midi::closeOutput(out);
    }
}

// Two identical interfaces bridged into JACK: two clients whose ports have the same long
// name. JACK gives the second client a name of its own; each port is listed whole and
// opening one connects exactly that one.
TEST_F(JackBackend, TwinInterfacesWithTheSameLongPortNamesChooseExactly) {
    const std::string portName = "playback to USB MIDI interface with a long descriptive name as bridges give";
    const JackPortsClient first("usb-midi-interface-bridge-twin", {portName}, {});
    const JackPortsClient second("usb-midi-interface-bridge-twin", {portName}, {});
    ASSERT_TRUE(first.ready());
    ASSERT_TRUE(second.ready());
    const JackPortsClient* twins[2] = {&first, &second};
    const std::string names[2] = {first.receiverName(0), second.receiverName(0)};
    ASSERT_NE(names[0], names[1]);
    for (int chosen = 0; chosen < 2; ++chosen) {
        ASSERT_GT(names[chosen].size(), 64u);
        const int output = deviceNumber(true, names[chosen]);
        ASSERT_GE(output, 0) << names[chosen] << " is listed whole";
        const MidiHandle out = midi::openOutput(output, midi::PortRole::portA, nullptr, 0);
        EXPECT_NE(out, 0);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(twins[i]->receiverConnected(0), i == chosen) << "twin " << i + 1 << ", chosen " << chosen + 1;
        midi::closeOutput(out);
    }
}

// Clients and ports coming and going are announced by JACK; the device lists count them
// as changes, so the library looks for its devices at once instead of now and then.
TEST_F(JackBackend, ClientsAndPortsComingAndGoingAreCountedAsChanges) {
    ASSERT_FALSE(deviceNames(true).empty()) << "our client is there to be told";
    const auto changedSince = [](uint64_t before) {
        for (int i = 0; i < 300 && midi::deviceChanges() == before; ++i) sleepMs(10);
        return midi::deviceChanges() != before;
    };
    uint64_t before = midi::deviceChanges();
    auto other = std::make_unique<JackTestClient>();
    ASSERT_TRUE(other->ready());
    EXPECT_TRUE(changedSince(before)) << "a client and its ports came";
    sleepMs(50);
    before = midi::deviceChanges();
    other.reset();
    EXPECT_TRUE(changedSince(before)) << "a client and its ports went";
}

std::atomic<int> deliveries{0};
void countInput(uint32_t, uint32_t, uintptr_t, uintptr_t, uintptr_t) { deliveries.fetch_add(1); }

// Input keeps streaming while the input is opened and closed again and again: every
// open hears it, and nothing reaches the callback once closeInput has returned.
TEST_F(JackBackend, NoInputIsDeliveredAfterCloseReturns) {
    const int device = deviceNumber(false, peer.outPortName());
    ASSERT_GE(device, 0);
    std::atomic<bool> streaming{true};
    std::thread player([&] {
        while (streaming.load()) peer.play({0x95, 61, 20});
    });
    for (int round = 0; round < 10; ++round) {
        deliveries.store(0);
        MidiHandle handle = midi::openInput(device, countInput, 0);
        ASSERT_NE(handle, 0);
        ASSERT_TRUE(midi::startInput(handle));
        for (int i = 0; i < 200 && deliveries.load() < 3; ++i) sleepMs(5);
        EXPECT_GE(deliveries.load(), 3) << "round " << round;
        midi::closeInput(handle);
        const int atClose = deliveries.load();
        sleepMs(30);
        EXPECT_EQ(deliveries.load(), atClose) << "round " << round;
    }
    streaming.store(false);
    player.join();
}

// Pure arithmetic of the frame placement, checked without a server.
TEST(JackFrames, OffsetsInsideAPeriod) {
    const struct {
        int64_t eventUs;
        int64_t expected;
    } cases[] = {
        {1000000, 0},           // at the cycle start
        {999000, 0},            // late: at once
        {1000000 + 2667, 128},  // half of a 5333-us period of 256 frames
        {1000000 + 5333, 256},  // the next cycle's first frame
        {1000000 + 21, 1},      // one frame at 48 kHz
        {1000000 + 100000, 4800},
    };
    for (const auto& c : cases) EXPECT_EQ(midi::jack::frameOffset(c.eventUs, 1000000, 5333.33f, 256), c.expected) << c.eventUs;
}

TEST(JackFrames, StampsAndJackTimeMeetThroughTheOffset) {
    for (int64_t offset : {int64_t(0), int64_t(-123456789), int64_t(987654)}) {
        EXPECT_EQ(midi::jack::jackTimeOfStamp(stampAtMs(5000), offset), 5000000 + offset);
        EXPECT_EQ(midi::jack::jackTimeOfStamp(MidiStamp{5000333}, offset), 5000333 + offset) << "the fraction stays";
        EXPECT_EQ(midi::jack::stampOfJackTime(uint64_t(5000999 + offset), offset).us, 5000999u) << "to the microsecond";
    }
}

TEST(JackPorts, OwnClientsPortsLeftOut) {
    const std::vector<std::string> ports = {"tavelo:port_a", "synth:midi_in", "tavelo-01:input", "tavelox:in", "tavelo:input"};
    EXPECT_EQ(midi::jack::foreignPorts(ports, "tavelo"),
              (std::vector<std::string>{"synth:midi_in", "tavelo-01:input", "tavelox:in"}));
}

}  // namespace

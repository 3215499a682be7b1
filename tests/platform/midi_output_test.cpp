/*
 * Exercises the MIDI output layer against loopback devices, which the fixture installs before each
 * test and empties after it. A test finds a device number by scanning outputCaps for a product
 * name, opens it with a callback and an instance value, and sends short or long messages. It then
 * reads back what the loopback recorded for each device: its name, bytes and millisecond stamp.
 * recordOutputCallback stores each completion call in doneCalls, which SetUp clears so that each
 * test sees only its own calls.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/midi/devices.h"
#include "platform/midi/loopback/loopback.h"

namespace {

// One completion call as the output layer made it; header holds the callback's first parameter,
// which for a finished long message is the header's address.
struct DoneCall {
    uint32_t handle;
    uint32_t message;
    uintptr_t instance;
    uintptr_t header;
};
std::vector<DoneCall> doneCalls;

void recordOutputCallback(uint32_t handle, uint32_t message, uintptr_t instance, uintptr_t param1, uintptr_t) {
    doneCalls.push_back({handle, message, instance, param1});
}

// Device number of a loopback device in the current list, -1 when absent.
int outputNumber(const std::string& name) {
    int count = midi::outputCount();
    // Stops at the first match, so with duplicate product names the lower number wins.
    for (int i = 0; i < count; ++i) {
        MidiDeviceCaps caps{};
        if (midi::outputCaps(i, caps) && name == caps.productName) return i;
    }
    return -1;
}

struct OutputTest : ::testing::Test {
    void SetUp() override {
        midi::loopback::setDevices({"Loop Zeta", "Loop Alpha"}, {});
        doneCalls.clear();
    }
    void TearDown() override { midi::loopback::setDevices({}, {}); }
};

TEST_F(OutputTest, LoopbackDevicesListedByName) {
    int count = midi::outputCount();
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        MidiDeviceCaps caps{};
        ASSERT_TRUE(midi::outputCaps(i, caps));
        names.push_back(caps.productName);
    }
    auto alpha = std::find(names.begin(), names.end(), "Loop Alpha");
    auto zeta = std::find(names.begin(), names.end(), "Loop Zeta");
    ASSERT_NE(alpha, names.end());
    ASSERT_NE(zeta, names.end());
    // Zeta directly follows Alpha in the listing although setDevices was given Zeta first.
    EXPECT_EQ(zeta - alpha, 1);
    MidiDeviceCaps caps{};
    EXPECT_FALSE(midi::outputCaps(-1, caps));  // no mapper
    EXPECT_FALSE(midi::outputCaps(count, caps));
}

TEST_F(OutputTest, LongNamesCutToTheField) {
    // A name one character short of the field, plus a tail: only the first kProductNameLength - 1
    // characters fit beside the terminator.
    const std::string longName = std::string(kProductNameLength - 1, 'x') + "-tail beyond the field";
    midi::loopback::setDevices({longName}, {});
    int device = outputNumber(std::string(kProductNameLength - 1, 'x'));
    ASSERT_GE(device, 0);
    MidiDeviceCaps caps{};
    // Filling with 0x55 first means the terminator check below only passes if outputCaps writes
    // the zero itself.
    std::memset(&caps, 0x55, sizeof caps);
    ASSERT_TRUE(midi::outputCaps(device, caps));
    EXPECT_EQ(caps.productName[kProductNameLength - 1], 0);
    // The shortened name still opens the device it came from.
    MidiHandle handle = midi::openOutput(device, midi::PortRole::portA, recordOutputCallback, 0);
    // isOpen takes the full name, so the open reached the loopback device behind the shortened
    // listing.
    EXPECT_TRUE(midi::loopback::isOpen(longName));
    midi::closeOutput(handle);
}

TEST_F(OutputTest, ShortMessagesRecordedWithLengthAndStamp) {
    // Instance 7 is passed but never comes back, because short messages produce no completion
    // callback, as checked below.
    MidiHandle handle = midi::openOutput(outputNumber("Loop Alpha"), midi::PortRole::portA, recordOutputCallback, 7);
    ASSERT_NE(handle, 0);
    // The recorded length follows the status byte, not the arguments. Program change 0xC2, channel
    // pressure 0xD0 and song select 0xF3 keep one data byte. The one-byte statuses 0xF8, 0xFA and
    // 0xFC keep none, and the extra data is dropped.
    const struct {
        uint8_t status, data1, data2;
        std::vector<uint8_t> expected;
    } cases[] = {
        {0x93, 60, 100, {0x93, 60, 100}}, {0x80, 60, 64, {0x80, 60, 64}}, {0xB1, 7, 127, {0xB1, 7, 127}},
        {0xC2, 5, 99, {0xC2, 5}},         {0xD0, 40, 99, {0xD0, 40}},     {0xE0, 0, 64, {0xE0, 0, 64}},
        {0xF2, 1, 2, {0xF2, 1, 2}},       {0xF3, 4, 9, {0xF3, 4}},        {0xF8, 1, 2, {0xF8}},
        {0xFA, 0, 0, {0xFA}},             {0xFC, 0, 0, {0xFC}},
    };
    uint32_t stamp = 1000;
    // Each case gets the next stamp, so case i is stamped 1000 + i ms, which the loop below
    // checks.
    for (const auto& c : cases) ASSERT_TRUE(midi::sendShort(handle, c.status, c.data1, c.data2, stampAtMs(stamp++)));
    EXPECT_FALSE(midi::sendShort(handle, 0x40, 1, 2, stampAtMs(stamp)));  // not a status byte
    std::vector<midi::loopback::SentMessage> sent = midi::loopback::sentMessages();
    // The refused 0x40 send left no entry, so there is exactly one entry per case.
    ASSERT_EQ(sent.size(), std::size(cases));
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].device, "Loop Alpha");
        EXPECT_EQ(sent[i].bytes, cases[i].expected) << "case " << i;
        EXPECT_EQ(sent[i].stampMs, 1000 + i);
    }
    EXPECT_TRUE(doneCalls.empty());
    midi::closeOutput(handle);
    // After closeOutput the handle is no longer accepted, and the loopback device is reported
    // closed.
    EXPECT_FALSE(midi::sendShort(handle, 0x90, 1, 2, stampAtMs(0)));
    EXPECT_FALSE(midi::loopback::isOpen("Loop Alpha"));
}

TEST_F(OutputTest, LongMessageNeedsPreparedHeaderAndReportsDone) {
    MidiHandle handle = midi::openOutput(outputNumber("Loop Zeta"), midi::PortRole::portA, recordOutputCallback, 42);
    ASSERT_NE(handle, 0);
    uint8_t buffer[] = {0xF0, 0x43, 0x10, 0x4C, 0xF7};
    MidiHeader header{buffer, sizeof buffer, 0, 0, 0};
    // A header whose flags are still zero is refused without sending or calling back.
    EXPECT_FALSE(midi::sendLong(handle, header, stampAtMs(5)));
    EXPECT_TRUE(midi::loopback::sentMessages().empty());
    EXPECT_TRUE(doneCalls.empty());

    // prepareHeader is the step sendLong needs before it accepts the header.
    midi::prepareHeader(header);
    ASSERT_TRUE(midi::sendLong(handle, header, stampAtMs(77)));
    std::vector<midi::loopback::SentMessage> sent = midi::loopback::sentMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes, std::vector<uint8_t>(buffer, buffer + sizeof buffer));
    EXPECT_EQ(sent[0].stampMs, 77u);
    // The long send completes at once: the callback has already run when sendLong returns. It
    // received the open's handle, kOutputDone, the instance 42 and the header's address.
    ASSERT_EQ(doneCalls.size(), 1u);
    EXPECT_EQ(doneCalls[0].handle, handle);
    EXPECT_EQ(doneCalls[0].message, kOutputDone);
    EXPECT_EQ(doneCalls[0].instance, 42u);
    EXPECT_EQ(doneCalls[0].header, reinterpret_cast<uintptr_t>(&header));
    EXPECT_TRUE(header.flags & kHeaderDone);
    midi::closeOutput(handle);
}

TEST_F(OutputTest, FailingAndUnknownDevicesDoNotOpen) {
    midi::loopback::setFailingDevice("Loop Zeta");
    // A device the loopback is told to fail yields handle 0, and so do the numbers -1 and count,
    // outside the list.
    EXPECT_EQ(midi::openOutput(outputNumber("Loop Zeta"), midi::PortRole::portA, recordOutputCallback, 0), 0);
    EXPECT_EQ(midi::openOutput(-1, midi::PortRole::portA, recordOutputCallback, 0), 0);
    EXPECT_EQ(midi::openOutput(midi::outputCount(), midi::PortRole::portA, recordOutputCallback, 0), 0);
    MidiHandle handle = midi::openOutput(outputNumber("Loop Alpha"), midi::PortRole::portA, recordOutputCallback, 0);
    EXPECT_NE(handle, 0);
    EXPECT_TRUE(midi::loopback::isOpen("Loop Alpha"));
    EXPECT_FALSE(midi::loopback::isOpen("Loop Zeta"));
    midi::closeOutput(handle);
}

TEST_F(OutputTest, TwoOpenPortsKeepTheirOwnHandles) {
    MidiHandle a = midi::openOutput(outputNumber("Loop Alpha"), midi::PortRole::portA, recordOutputCallback, 0);
    MidiHandle b = midi::openOutput(outputNumber("Loop Zeta"), midi::PortRole::portB, recordOutputCallback, 0);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    ASSERT_NE(a, b);
    // Sends are routed by handle, not by the order of opening, and closing a leaves b working.
    midi::sendShort(b, 0x90, 1, 1, stampAtMs(0));
    midi::sendShort(a, 0x91, 2, 2, stampAtMs(0));
    midi::closeOutput(a);
    midi::sendShort(b, 0x92, 3, 3, stampAtMs(0));
    std::vector<midi::loopback::SentMessage> sent = midi::loopback::sentMessages();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].device, "Loop Zeta");
    EXPECT_EQ(sent[1].device, "Loop Alpha");
    EXPECT_EQ(sent[2].device, "Loop Zeta");
    midi::closeOutput(b);
}

}  // namespace

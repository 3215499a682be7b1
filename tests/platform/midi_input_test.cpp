/*
 * Drives MIDI input through the loopback device by injecting raw bytes and checking what the input
 * callback receives. Expected are complete short messages with running status expanded and stray
 * bytes dropped, system exclusive bytes packed into queued buffers, and microsecond timestamps.
 * The fixture opens "Loop In", then prepares and queues three eight-byte buffers in order. Nothing
 * is delivered until a test starts the input. A separate test floods the input from another thread
 * to check that no callback runs once close has returned.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/midi/devices.h"
#include "platform/midi/loopback/loopback.h"

namespace {

// What the input callback saw: a short message, or the bytes of a handed-back buffer.
struct Arrival {
    uint32_t message;
    std::vector<uint8_t> bytes;
    // The returned header's user value for a buffer, and 0 for short messages.
    uintptr_t user;
    uint64_t stampUs;
    // Defaulted so that whole lists of arrivals compare with EXPECT_EQ.
    bool operator==(const Arrival&) const = default;
};
// Global because the callback is a plain function with no pointer to the test. It is cleared in
// SetUp and before each case.
std::vector<Arrival> arrivals;

void recordInputCallback(uint32_t, uint32_t message, uintptr_t, uintptr_t param1, uintptr_t param2) {
    if (message == kInputShortData) {
        // The status sits in the low byte with each data byte above it. Messages with fewer data
        // bytes carry zeros there.
        std::vector<uint8_t> bytes = {uint8_t(param1), uint8_t(param1 >> 8), uint8_t(param1 >> 16)};
        arrivals.push_back({message, bytes, 0, uint64_t(param2)});
    } else if (message == kInputLongData) {
        // For long data, param1 points to the returned header, and only its recorded bytes are
        // copied.
        auto* header = reinterpret_cast<MidiHeader*>(param1);
        arrivals.push_back({message, std::vector<uint8_t>(header->data, header->data + header->bytesRecorded),
                            header->user, uint64_t(param2)});
    }
}

// Arrivals injected at a whole millisecond reach the callback in microseconds, in its middle.
Arrival shortMessage(uint8_t s, uint8_t d1, uint8_t d2, uint32_t stampMs) {
    return {kInputShortData, {s, d1, d2}, 0, uint64_t(stampMs) * 1000 + 500};
}
Arrival buffer(std::vector<uint8_t> bytes, uintptr_t user, uint32_t stampMs) {
    return {kInputLongData, std::move(bytes), user, uint64_t(stampMs) * 1000 + 500};
}

// Finds the device index by product name, or returns -1 when no input has that name.
int inputNumber(const std::string& name) {
    int count = midi::inputCount();
    for (int i = 0; i < count; ++i) {
        MidiDeviceCaps caps{};
        if (midi::inputCaps(i, caps) && name == caps.productName) return i;
    }
    return -1;
}

constexpr int kBuffers = 3;
constexpr uint32_t kBufferBytes = 8;

struct InputTest : ::testing::Test {
    // Each buffer holds 8 bytes, so a 12-byte exclusive message needs two buffers.
    uint8_t memory[kBuffers][kBufferBytes] = {};
    MidiHeader headers[kBuffers] = {};
    MidiHandle handle = 0;

    void SetUp() override {
        arrivals.clear();
        midi::loopback::setDevices({}, {"Loop In"});
        handle = midi::openInput(inputNumber("Loop In"), recordInputCallback, 0);
        ASSERT_NE(handle, 0);
        for (int i = 0; i < kBuffers; ++i) {
            // The user value is the buffer's index, so arrivals show which buffer came back. Each
            // header is prepared before it is queued.
            headers[i] = MidiHeader{memory[i], kBufferBytes, 0, uintptr_t(i), 0};
            midi::prepareHeader(headers[i]);
            ASSERT_TRUE(midi::addInputBuffer(handle, headers[i]));
        }
    }
    void TearDown() override {
        midi::closeInput(handle);
        // Clearing the devices keeps this loopback device from carrying over into the next test.
        midi::loopback::setDevices({}, {});
    }
};

TEST_F(InputTest, BytesBecomeCompleteMessagesWithTheirArrivalTime) {
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        std::vector<Arrival> expected;
    } cases[] = {
        {"note on", {0x90, 60, 100}, {shortMessage(0x90, 60, 100, 500)}},
        {"running status expanded",
         {0x91, 60, 100, 62, 0, 64, 90},
         {shortMessage(0x91, 60, 100, 500), shortMessage(0x91, 62, 0, 500), shortMessage(0x91, 64, 90, 500)}},
        {"two-byte messages", {0xC1, 5, 7, 0xD2, 30}, {shortMessage(0xC1, 5, 0, 500), shortMessage(0xC1, 7, 0, 500),
                                                       shortMessage(0xD2, 30, 0, 500)}},
        {"clock inside a message", {0xB0, 7, 0xF8, 100}, {shortMessage(0xF8, 0, 0, 500), shortMessage(0xB0, 7, 100, 500)}},
        {"song position pointer, then no running status", {0xF2, 1, 2, 9}, {shortMessage(0xF2, 1, 2, 500)}},
        {"data without status dropped", {5, 6, 0x80, 60, 64}, {shortMessage(0x80, 60, 64, 500)}},
        {"stray end of exclusive dropped", {0xF7, 0xFA}, {shortMessage(0xFA, 0, 0, 500)}},
    };
    for (const auto& c : cases) {
        arrivals.clear();
        midi::stopInput(handle);  // each case starts with a clean parser
        ASSERT_TRUE(midi::startInput(handle));
        // All the bytes of a case arrive in one delivery, stamped at 500 ms.
        ASSERT_TRUE(midi::loopback::inject("Loop In", c.bytes, 500));
        // The clock 0xF8 is delivered at once without breaking the pending control change. 0xF2
        // takes two data bytes and clears running status, so the 9 after it is dropped.
        EXPECT_EQ(arrivals, c.expected) << c.what;
    }
}

TEST_F(InputTest, MessagesSplitAcrossDeliveriesJoin) {
    midi::startInput(handle);
    midi::loopback::inject("Loop In", {0x90, 60}, 10);
    // The first two bytes are held until the third arrives, and the message takes the time of the
    // delivery that completes it.
    EXPECT_TRUE(arrivals.empty());
    midi::loopback::inject("Loop In", {100}, 11);
    EXPECT_EQ(arrivals, std::vector<Arrival>{shortMessage(0x90, 60, 100, 11)});
}

TEST_F(InputTest, SystemExclusiveFillsBuffersInQueueOrder) {
    midi::startInput(handle);
    // 12 bytes: the first buffer comes back full with 8, the second with the rest at 0xF7.
    midi::loopback::inject("Loop In", {0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xF7}, 300);
    // A status byte ends an unfinished message; the third buffer goes back with what it has.
    midi::loopback::inject("Loop In", {0xF0, 0x41, 0x90, 60, 1}, 301);
    std::vector<Arrival> expected = {
        buffer({0xF0, 1, 2, 3, 4, 5, 6, 7}, 0, 300),
        buffer({8, 9, 10, 0xF7}, 1, 300),
        buffer({0xF0, 0x41}, 2, 301),
        shortMessage(0x90, 60, 1, 301),
    };
    EXPECT_EQ(arrivals, expected);
    // All three buffers were handed back, each marked done and no longer queued.
    for (const MidiHeader& h : headers) {
        EXPECT_TRUE(h.flags & kHeaderDone);
        EXPECT_FALSE(h.flags & kHeaderQueued);
    }
    // No buffer left: further exclusive bytes are lost, short messages still arrive.
    arrivals.clear();
    midi::loopback::inject("Loop In", {0xF0, 1, 0xF7, 0xFE}, 302);
    // The real-time 0xFE still arrives, while the exclusive bytes before it are dropped.
    EXPECT_EQ(arrivals, std::vector<Arrival>{shortMessage(0xFE, 0, 0, 302)});
    // A buffer queued again is used again, from its start.
    ASSERT_TRUE(midi::addInputBuffer(handle, headers[1]));
    midi::loopback::inject("Loop In", {0xF0, 3, 0xF7}, 303);
    EXPECT_EQ(arrivals.back(), buffer({0xF0, 3, 0xF7}, 1, 303));
}

TEST_F(InputTest, NothingArrivesUnlessStarted) {
    midi::loopback::inject("Loop In", {0x90, 60, 100}, 1);
    midi::startInput(handle);
    midi::stopInput(handle);
    midi::loopback::inject("Loop In", {0x90, 61, 100}, 2);
    EXPECT_TRUE(arrivals.empty());
}

TEST_F(InputTest, ResetHandsBackBuffersWithoutCallbacks) {
    midi::startInput(handle);
    midi::loopback::inject("Loop In", {0xF0, 1, 2}, 1);
    // Reset hands back the partly filled buffer and the still-queued ones with no callback.
    midi::resetInput(handle);
    EXPECT_TRUE(arrivals.empty());
    for (const MidiHeader& h : headers) {
        EXPECT_TRUE(h.flags & kHeaderDone);
        EXPECT_FALSE(h.flags & kHeaderQueued);
    }
    midi::startInput(handle);
    midi::loopback::inject("Loop In", {0xF0, 1, 0xF7}, 2);
    EXPECT_TRUE(arrivals.empty());  // nothing queued any more
}

TEST_F(InputTest, UnpreparedBufferRefusedAndClosedInputDeliversNothing) {
    uint8_t spare[4];
    MidiHeader unprepared{spare, sizeof spare, 0, 9, 0};
    // A header that prepareHeader has not seen is refused.
    EXPECT_FALSE(midi::addInputBuffer(handle, unprepared));
    midi::startInput(handle);
    midi::closeInput(handle);
    // After close, the loopback reports the device closed and refuses injection.
    EXPECT_FALSE(midi::loopback::inject("Loop In", {0x90, 60, 100}, 1));
    EXPECT_FALSE(midi::loopback::isOpen("Loop In"));
    EXPECT_TRUE(arrivals.empty());
    // Cleared because the input is already closed; TearDown passes this handle to closeInput.
    handle = 0;
}

std::atomic<bool> inputClosed;
std::atomic<int> callsAfterClose;
std::atomic<int> callsSeen;

// Counts every callback, and separately those that run after inputClosed is set.
void countingCallback(uint32_t, uint32_t, uintptr_t, uintptr_t, uintptr_t) {
    callsSeen.fetch_add(1);
    if (inputClosed.load()) callsAfterClose.fetch_add(1);
}

TEST(InputCloseTest, NoCallbackOnceCloseReturns) {
    midi::loopback::setDevices({}, {"Loop In"});
    inputClosed = false;
    callsAfterClose = 0;
    callsSeen = 0;
    MidiHandle handle = midi::openInput(inputNumber("Loop In"), countingCallback, 0);
    ASSERT_NE(handle, 0);
    midi::startInput(handle);
    std::atomic<bool> stop{false};
    std::thread sender([&] {
        while (!stop.load()) midi::loopback::inject("Loop In", {0xF8}, 0);
    });
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (callsSeen.load() < 100 && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
    midi::closeInput(handle);
    // Set only after closeInput returns, so a callback still running during the close is not
    // counted. Any callback counted later ran after close had returned.
    inputClosed = true;
    // Lets the sender keep injecting for a while after the close before it is stopped.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    stop = true;
    sender.join();
    EXPECT_GE(callsSeen.load(), 100);
    EXPECT_EQ(callsAfterClose.load(), 0);
    midi::loopback::setDevices({}, {});
}

}  // namespace

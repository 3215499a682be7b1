// The MIDI setup's requests as the library serves them in its timer's turn: lists taken
// afresh with the choices following their names, ports reopened by name with each failure
// reported, and the timer started again without moving the engine's time grid.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "driver/device_names.h"
#include "tests/driver/lifecycle_fixture.h"

namespace {

struct DeviceSetupTest : LifecycleTest {
    static void name(char (&field)[kDeviceNameLength], const std::string& text) {
        std::memset(field, 0, kDeviceNameLength);
        text.copy(field, kDeviceNameLength - 1);
    }

    // The program's side: post the request and wait for the library's device thread.
    void serve(Shared<uint8_t>& request) {
        request.store(1);
        for (int i = 0; i < 2000 && request.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(request.load(), 0) << "served by the device thread";
    }

    std::string entry(const MidiDeviceCaps* list, int16_t count, int16_t choice) {
        return list && choice >= 0 && choice < count ? list[choice].productName : "(outside the list)";
    }
};

TEST_F(DeviceSetupTest, ListsTakenAfreshMoveEachChoiceToItsDeviceOrToNoDevice) {
    name(state->portAName, "Loop B");
    name(state->inputName, "Loop In");
    ASSERT_EQ(init(), 0);
    ASSERT_EQ(state->portAChoice, 2);

    midi::loopback::setDevices({"Loop 0", "Loop 1", "Loop A", "Loop B"}, {"Other In", "Loop In"});
    serve(state->deviceListRequest);
    EXPECT_EQ(state->portAChoice, 4);
    EXPECT_EQ(entry(state->outputDeviceList, state->outputDeviceCount, state->portAChoice), "Loop B");
    EXPECT_EQ(entry(state->inputDeviceList, state->inputDeviceCount, state->inputChoice), "Loop In");

    midi::loopback::setDevices({"Loop A"}, {});
    serve(state->deviceListRequest);
    EXPECT_EQ(state->portAChoice, 0) << "a device no longer listed is not chosen by a stale index";
    EXPECT_EQ(state->inputChoice, 0);
    EXPECT_EQ(entry(state->outputDeviceList, state->outputDeviceCount, 0), "No device");
}

TEST_F(DeviceSetupTest, ReopeningByNameReportsEachPortThatFailsAndLeavesItClosed) {
    name(state->portAName, "Loop A");
    ASSERT_EQ(init(), 0);
    ASSERT_NE(state->midiOutA.load(), 0);
    midi::loopback::setFailingDevice("Loop B");
    name(state->portAName, "Loop B");
    name(state->portBName, "Gone Away");
    name(state->inputName, "Loop In");
    serve(state->deviceSetupRequest);
    EXPECT_EQ(state->deviceSetupResult.load(), kSetupOpenFailedA | kSetupOpenFailedB);
    EXPECT_EQ(state->midiOutA.load(), 0);
    EXPECT_EQ(state->midiOutB.load(), 0);
    EXPECT_FALSE(midi::loopback::isOpen("Loop A")) << "the old device of port A was closed";
    EXPECT_NE(state->midiIn.load(), 0);
    EXPECT_TRUE(midi::loopback::isOpen("Loop In"));
    EXPECT_EQ(state->deviceMissing.load(), 1);

    midi::loopback::setFailingDevice("");
    name(state->portBName, "");
    serve(state->deviceSetupRequest);
    EXPECT_EQ(state->deviceSetupResult.load(), 0);
    EXPECT_TRUE(midi::loopback::isOpen("Loop B"));
    EXPECT_EQ(state->portBChoice, 0) << "no device chosen is no failure";
    EXPECT_EQ(state->deviceMissing.load(), 0);
}

// Each port that did not open says why, in the state block for the program to show: the
// device system's own reason, a device not present, nothing for a port without a device.
TEST_F(DeviceSetupTest, EachFailureKeepsItsReason) {
    name(state->portAName, "Loop B");
    name(state->inputName, "Keys Unplugged");
    midi::loopback::setFailingDevice("Loop B");
    ASSERT_EQ(init(), 0);
    EXPECT_STREQ(state->openFailure[0], midi::loopback::kRefusal);
    EXPECT_STREQ(state->openFailure[1], "") << "no device chosen";
    EXPECT_NE(std::string(state->openFailure[2]).find("not present"), std::string::npos) << state->openFailure[2];

    midi::loopback::setFailingDevice("");
    name(state->portBName, "Gone Away");
    name(state->inputName, "Loop In");
    serve(state->deviceSetupRequest);
    EXPECT_EQ(state->deviceSetupResult.load(), kSetupOpenFailedB);
    EXPECT_STREQ(state->openFailure[0], "") << "port A opened this time";
    EXPECT_NE(std::string(state->openFailure[1]).find("not present"), std::string::npos) << state->openFailure[1];
    EXPECT_STREQ(state->openFailure[2], "");
}

// Two identical interfaces: both listed, the second as "… (2)", and each choice opens
// its own device, at start-up and in the setup alike.
TEST_F(DeviceSetupTest, TwinDevicesAreListedApartAndEachOpensItself) {
    midi::loopback::setDevices({"Twin", "Twin"}, {"Keys", "Keys"});
    name(state->portAName, "Twin (2)");
    name(state->inputName, "Keys (2)");
    ASSERT_EQ(init(), 0);
    EXPECT_EQ(entry(state->outputDeviceList, state->outputDeviceCount, 1), "Twin");
    EXPECT_EQ(entry(state->outputDeviceList, state->outputDeviceCount, 2), "Twin (2)");
    EXPECT_EQ(entry(state->outputDeviceList, state->outputDeviceCount, state->portAChoice), "Twin (2)");
    EXPECT_TRUE(midi::loopback::isOpen("Twin (2)"));
    EXPECT_FALSE(midi::loopback::isOpen("Twin"));
    EXPECT_TRUE(midi::loopback::isOpen("Keys (2)"));
    EXPECT_FALSE(midi::loopback::isOpen("Keys"));

    name(state->portAName, "Twin");
    name(state->portBName, "Twin (2)");
    serve(state->deviceSetupRequest);
    EXPECT_EQ(state->deviceSetupResult.load(), 0);
    EXPECT_EQ(entry(state->outputDeviceList, state->outputDeviceCount, state->portAChoice), "Twin");
    EXPECT_EQ(entry(state->outputDeviceList, state->outputDeviceCount, state->portBChoice), "Twin (2)");
    EXPECT_TRUE(midi::loopback::isOpen("Twin"));
    EXPECT_TRUE(midi::loopback::isOpen("Twin (2)"));
}

// A chosen device that goes away is closed as soon as that is announced; when it comes
// back it is opened by itself, and one that refuses at first (announced before it is
// ready) is tried again without a further announcement.
TEST_F(DeviceSetupTest, AReturningDeviceThatRefusesAtFirstIsOpenedAtALaterLook) {
    const auto waitUntil = [](auto done) {
        for (int i = 0; i < 3000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return done();
    };
    name(state->portAName, "Loop A");
    ASSERT_EQ(init(), 0);
    ASSERT_TRUE(midi::loopback::isOpen("Loop A"));
    midi::loopback::setDevices({"Loop B"}, {"Loop In"});
    ASSERT_TRUE(waitUntil([] { return !midi::loopback::isOpen("Loop A"); }));
    EXPECT_NE(std::string(state->openFailure[0]).find("went away"), std::string::npos) << state->openFailure[0];

    midi::loopback::setDevices({"Loop A", "Loop B"}, {"Loop In"}, "Loop A");
    ASSERT_TRUE(waitUntil([&] { return std::string(state->openFailure[0]) == midi::loopback::kRefusal; }));
    midi::loopback::setFailingDevice("");
    EXPECT_TRUE(waitUntil([] { return midi::loopback::isOpen("Loop A"); })) << "tried again, nothing announced";
    EXPECT_NE(state->midiOutA.load(), 0);
}

TEST_F(DeviceSetupTest, APortWhoseHeaderCannotBePreparedIsReportedAndClosed) {
    failBuffer(LibraryBuffer::sysexOutput);
    name(state->portAName, "Loop A");
    ASSERT_EQ(init(), 0);
    serve(state->deviceSetupRequest);
    EXPECT_EQ(state->deviceSetupResult.load(), kSetupPrepareFailedA);
    EXPECT_EQ(state->midiOutA.load(), 0);
    EXPECT_FALSE(midi::loopback::isOpen("Loop A"));
}

uint32_t testClockMs;
uint32_t testClock() { return testClockMs; }

// The new timer runs at the new period; the devices are not opened again (a device reopened
// gets its old handle back, so only the count of opens tells); the engine's 2-ms grid goes on
// from the old one's next step, not from the moment of the restart.
TEST_F(DeviceSetupTest, TimerStartsAgainWithTheNewPeriodAndTheSameTimeGrid) {
    testClockMs = 100000;
    midi::setClockSource(testClock);
    name(state->portAName, "Loop A");
    name(state->inputName, "Loop In");
    ASSERT_EQ(init(), 0);
    const uint16_t before = state->timerId.load();
    ASSERT_NE(before, 0);
    ASSERT_EQ(midi::timerPeriod(before), 6);
    const uint16_t portA = state->midiOutA.load();
    ASSERT_NE(portA, 0);
    testClockMs += 7;
    TIMEFUNC(before, 0, 0, 0, 0);
    ASSERT_EQ(state->nextDueTime, 100008u) << "the grid of 2-ms steps from the start";
    ASSERT_TRUE(midi::loopback::isOpen("Loop In"));
    const int opensOfA = midi::loopback::timesOpened("Loop A"), opensOfIn = midi::loopback::timesOpened("Loop In");

    state->timerDelayMs = 10;
    serve(state->timerRestartRequest);
    const uint16_t after = state->timerId.load();
    EXPECT_NE(after, 0);
    EXPECT_NE(after, before);
    EXPECT_EQ(midi::timerPeriod(after), 10);
    EXPECT_EQ(midi::timerPeriod(before), 0) << "the old timer is gone";
    EXPECT_EQ(state->midiOutA.load(), portA);
    EXPECT_TRUE(midi::loopback::isOpen("Loop A"));
    EXPECT_EQ(midi::loopback::timesOpened("Loop A"), opensOfA) << "a timer restart leaves port A alone";
    EXPECT_EQ(midi::loopback::timesOpened("Loop In"), opensOfIn) << "a timer restart leaves the input alone";

    testClockMs += 2;  // between two steps of the grid
    TIMEFUNC(after, 0, 0, 0, 0);
    ASSERT_EQ(state->nextDueTime, 100010u);
    testClockMs += 5;
    TIMEFUNC(after, 0, 0, 0, 0);
    EXPECT_EQ(state->nextDueTime, 100014u) << "the old grid's next step after " << testClockMs;
}

}  // namespace

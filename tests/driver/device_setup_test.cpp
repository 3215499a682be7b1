// The MIDI setup's requests as the library serves them in its timer's turn: lists taken
// afresh with the choices following their names, ports reopened by name with each failure
// reported, and the timer started again without moving the engine's time grid.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "driver/device_names.h"
#include "tests/driver/lifecycle_fixture.h"

namespace {

struct DeviceSetupTest : LifecycleTest {
    static void name(char (&field)[kDeviceNameLength], const std::string& text) {
        std::memset(field, 0, kDeviceNameLength);
        text.copy(field, kDeviceNameLength - 1);
    }

    // The program's side: post the request; the library's: its next timer turn.
    void serve(Shared<uint8_t>& request) {
        request.store(1);
        TIMEFUNC(state->timerId.load(), 0, 0, 0, 0);
        EXPECT_EQ(request.load(), 0) << "served in one turn";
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
    ASSERT_NE(state->midiOutA, 0);
    midi::loopback::setFailingDevice("Loop B");
    name(state->portAName, "Loop B");
    name(state->portBName, "Gone Away");
    name(state->inputName, "Loop In");
    serve(state->deviceSetupRequest);
    EXPECT_EQ(state->deviceSetupResult.load(), kSetupOpenFailedA | kSetupOpenFailedB);
    EXPECT_EQ(state->midiOutA, 0);
    EXPECT_EQ(state->midiOutB, 0);
    EXPECT_FALSE(midi::loopback::isOpen("Loop A")) << "the old device of port A was closed";
    EXPECT_NE(state->midiIn, 0);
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

TEST_F(DeviceSetupTest, APortWhoseHeaderCannotBePreparedIsReportedAndClosed) {
    failBuffer(LibraryBuffer::sysexOutput);
    name(state->portAName, "Loop A");
    ASSERT_EQ(init(), 0);
    serve(state->deviceSetupRequest);
    EXPECT_EQ(state->deviceSetupResult.load(), kSetupPrepareFailedA);
    EXPECT_EQ(state->midiOutA, 0);
    EXPECT_FALSE(midi::loopback::isOpen("Loop A"));
}

TEST_F(DeviceSetupTest, TimerStartsAgainWithTheNewPeriodAndTheSameTimeGrid) {
    ASSERT_EQ(init(), 0);
    const uint16_t before = state->timerId.load();
    ASSERT_NE(before, 0);
    const uint32_t increment = state->tempoIncrement.load();
    state->timerDelayMs = 10;
    state->timerRestartRequest.store(1);
    TIMEFUNC(before, 0, 0, 0, 0);
    const uint32_t due = state->nextDueTime;
    EXPECT_EQ(state->timerRestartRequest.load(), 0);
    EXPECT_NE(state->timerId.load(), 0);
    EXPECT_NE(state->timerId.load(), before);
    EXPECT_EQ(state->tempoIncrement.load(), increment);
    TIMEFUNC(state->timerId.load(), 0, 0, 0, 0);
    EXPECT_GE(int32_t(state->nextDueTime - due), 0) << "the grid goes on from where it stood";
}

}  // namespace

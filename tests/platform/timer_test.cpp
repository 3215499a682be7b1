/*
 * Tests the periodic timer in its thread and manual modes, its refusals under injected faults, and
 * its millisecond clock. A shared callback counts its calls in atomics and notes the first and
 * last call times and the user value and id it received. The tests poll that count with
 * waitForCalls before killing the timer. The fixture resets mode, fault and clock source around
 * each test so that one test's settings do not reach the next.
 */
#include <gtest/gtest.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/midi/timer.h"

namespace {

int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Atomics, because the callbacks run on the timer's thread while the test thread reads these
// values.
std::atomic<int> calls;
std::atomic<int64_t> firstCallNs, lastCallNs;
std::atomic<uintptr_t> seenUser;
std::atomic<uint32_t> seenId;

// Takes at least 1 ms per tick (sleeping, so that a loaded machine does not starve it), so a
// timer that sleeps a period after each callback instead of keeping its deadlines falls
// behind by half.
void busyCallback(uint32_t id, uint32_t, uintptr_t user, uintptr_t, uintptr_t) {
    int64_t now = monotonicNs();
    // fetch_add returns the old count, so only the first call records firstCallNs.
    if (calls.fetch_add(1) == 0) firstCallNs = now;
    lastCallNs = now;
    seenUser = user;
    seenId = id;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

struct TimerTest : ::testing::Test {
    void SetUp() override {
        calls = 0;
        midi::setTimerMode(midi::TimerMode::thread);
        midi::setTimerFault(midi::TimerFault::none);
    }
    void TearDown() override {
        midi::setTimerMode(midi::TimerMode::thread);
        midi::setTimerFault(midi::TimerFault::none);
        midi::setClockSource(nullptr);
    }
    static void waitForCalls(int n) {
        // Gives up after 20 s instead of hanging; the test's own checks then report the shortfall.
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (calls.load() < n && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
};

TEST_F(TimerTest, KeepsAbsoluteDeadlines) {
    constexpr int kPeriodMs = 2;
    constexpr int kTicks = 300;
    uint16_t id = midi::startPeriodicTimer(kPeriodMs, 1, busyCallback, 99);
    ASSERT_NE(id, 0);
    waitForCalls(kTicks + 1);
    midi::killTimer(id);
    ASSERT_GT(calls.load(), kTicks);
    EXPECT_EQ(seenUser.load(), 99u);
    EXPECT_EQ(seenId.load(), id);
    // The mean period stays on the grid: no drift from the callback's own work
    // (a relative sleep would give about 3 ms).
    double meanMs = double(lastCallNs - firstCallNs) / 1e6 / (calls.load() - 1);
    EXPECT_GT(meanMs, kPeriodMs * 0.9);
    EXPECT_LT(meanMs, kPeriodMs * 1.25);
}

TEST_F(TimerTest, KillReturnsAfterTheLastCallback) {
    uint16_t id = midi::startPeriodicTimer(1, 1, busyCallback, 0);
    ASSERT_NE(id, 0);
    waitForCalls(5);
    EXPECT_GE(midi::timerTicks(id), 1u);
    midi::killTimer(id);
    int after = calls.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(calls.load(), after);
    EXPECT_EQ(midi::timerTicks(id), 0u);  // gone
}

uint16_t selfKillingId;
void killItself(uint32_t id, uint32_t, uintptr_t, uintptr_t, uintptr_t) {
    calls.fetch_add(1);
    // Killing from inside the callback must return and stop further calls, so exactly one call is
    // expected over 20 ms.
    midi::killTimer(uint16_t(id));
}

TEST_F(TimerTest, TimerMayKillItselfFromItsCallback) {
    selfKillingId = midi::startPeriodicTimer(1, 1, killItself, 0);
    ASSERT_NE(selfKillingId, 0);
    waitForCalls(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(calls.load(), 1);
}

TEST_F(TimerTest, ManualTimersHaveIdsButNoThread) {
    midi::setTimerMode(midi::TimerMode::manual);
    uint16_t a = midi::startPeriodicTimer(1, 1, busyCallback, 0);
    uint16_t b = midi::startPeriodicTimer(1, 1, busyCallback, 0);
    EXPECT_NE(a, 0);
    EXPECT_NE(b, 0);
    EXPECT_NE(a, b);
    // Manual timers get distinct non-zero ids but nothing calls them, so the count stays zero.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(calls.load(), 0);
    midi::killTimer(a);
    midi::killTimer(b);
}

TEST_F(TimerTest, RefusedRequests) {
    midi::TimerCaps caps{};
    ASSERT_TRUE(midi::timerCaps(caps));
    EXPECT_LE(caps.periodMin, 1);
    EXPECT_GE(caps.periodMax, 100);
    EXPECT_EQ(midi::startPeriodicTimer(0, 1, busyCallback, 0), 0);
    EXPECT_EQ(midi::startPeriodicTimer(5, 1, nullptr, 0), 0);
    midi::setTimerFault(midi::TimerFault::caps);
    EXPECT_FALSE(midi::timerCaps(caps));
    // The start fault leaves timerCaps working and refuses only the start itself.
    midi::setTimerFault(midi::TimerFault::start);
    EXPECT_TRUE(midi::timerCaps(caps));
    EXPECT_EQ(midi::startPeriodicTimer(5, 1, busyCallback, 0), 0);
}

uint32_t fixedClock() { return 123456; }

TEST_F(TimerTest, ClockFollowsTheMonotonicClockOrTheTestClock) {
    uint32_t before = uint32_t(monotonicNs() / 1000000);
    uint32_t clock = midi::msClock();
    uint32_t after = uint32_t(monotonicNs() / 1000000);
    // msClock is compared with CLOCK_MONOTONIC in whole milliseconds, so both must share one base.
    EXPECT_GE(clock, before);
    EXPECT_LE(clock, after);
    midi::setClockSource(fixedClock);
    EXPECT_EQ(midi::msClock(), 123456u);
    // Passing nullptr goes back to the monotonic clock, so the reading is again at least the
    // earlier after value.
    midi::setClockSource(nullptr);
    EXPECT_GE(midi::msClock(), after);
}

}  // namespace

/*
 * Implements the millisecond clock and the periodic timers. Each timer is a RunningTimer in an
 * id-keyed map under timersMutex. In thread mode its own thread sleeps on a semaphore until an
 * absolute monotonic deadline, keeping the callbacks on a fixed grid, and wakeTimer posts that
 * semaphore for an extra callback. killTimer removes the timer from the map, signals stop and
 * joins the thread; called from the timer's own callback, it hands the object to the thread to
 * free instead. Atomics switch in the test clock, manual mode and faults.
 */
#include "platform/midi/timer.h"

#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace midi {
namespace {

constexpr uint16_t kPeriodMin = 1;
constexpr uint16_t kPeriodMax = 1000;
constexpr int kRealTimePriority = 80;
constexpr int64_t kNsPerMs = 1000000;
// A thread held up longer than this starts a fresh grid instead of catching up in a burst.
constexpr int64_t kResyncNs = 100 * kNsPerMs;

std::atomic<ClockSource> clockSource{nullptr};
std::atomic<TimerMode> timerMode{TimerMode::thread};
std::atomic<TimerFault> timerFault{TimerFault::none};

int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Splits nanoseconds into the seconds and nanoseconds that sem_clockwait expects.
timespec toTimespec(int64_t ns) { return timespec{time_t(ns / 1000000000), long(ns % 1000000000)}; }

struct RunningTimer {
    RunningTimer() { sem_init(&wake, 0, 0); }
    ~RunningTimer() { sem_destroy(&wake); }
    uint16_t id = 0;
    uint16_t delayMs = 0;
    TimerCallback callback = nullptr;
    uintptr_t user = 0;
    std::atomic<bool> stop{false};
    bool ownsItself = false;  // killed from its own callback: the thread frees it on leaving
    std::atomic<uint64_t> ticks{0};
    sem_t wake;  // posted by wakeTimer, at most once until the callback runs
    std::atomic<bool> wakePending{false};
    std::thread thread;
};

std::mutex timersMutex;
std::map<uint16_t, std::unique_ptr<RunningTimer>> timers;
// The id given out last; see startPeriodicTimer for how the next one is chosen.
uint16_t lastId = 0;

// True when woken before the deadline.
bool waitUntil(RunningTimer& timer, int64_t deadline) {
    const timespec due = toTimespec(deadline);
    while (true) {
        // The deadline is absolute on CLOCK_MONOTONIC, the clock the deadlines come from. An
        // interrupt by a signal retries with the same deadline; a timeout returns false.
        if (sem_clockwait(&timer.wake, CLOCK_MONOTONIC, &due) == 0) return true;
        if (errno != EINTR) return false;
    }
}

void runTimer(RunningTimer* timer) {
    sched_param param{};
    param.sched_priority = kRealTimePriority;
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);  // without permission: normal priority

    const int64_t period = int64_t(timer->delayMs) * kNsPerMs;
    // The first callback comes one period after the thread starts.
    int64_t deadline = monotonicNs() + period;
    while (true) {
        const bool woken = waitUntil(*timer, deadline);
        if (timer->stop.load()) break;
        // The flag is cleared before the callback, so a wakeTimer during the callback posts again
        // and earns one more turn.
        timer->wakePending.store(false);
        timer->callback(timer->id, 0, timer->user, 0, 0);
        timer->ticks.fetch_add(1);
        if (timer->stop.load()) break;
        if (woken) continue;  // an extra turn: the period's deadline still stands
        int64_t now = monotonicNs();
        // E.g. with a period of 10 ms and a deadline of 1000 ms, waking at 1150 is 150 ms late.
        // That exceeds 100 ms, so the next deadline is 1160, not fifteen overdue ones in a burst.
        if (now - deadline > kResyncNs) deadline = now;
        deadline += period;
    }
    if (timer->ownsItself) {
        // Detaching first lets the std::thread be destroyed with the object without terminating
        // the process.
        timer->thread.detach();
        delete timer;
    }
}

}  // namespace

uint32_t msClock() {
    // A test clock, when set, replaces the monotonic one.
    if (ClockSource source = clockSource.load()) return source();
    return uint32_t(monotonicNs() / kNsPerMs);
}

bool timerCaps(TimerCaps& caps) {
    if (timerFault.load() == TimerFault::caps) return false;
    caps = TimerCaps{kPeriodMin, kPeriodMax};
    return true;
}

uint16_t startPeriodicTimer(uint16_t delayMs, uint16_t, TimerCallback callback, uintptr_t user) {
    // Out-of-range periods, a missing callback and the start fault all return 0, the failure id.
    if (timerFault.load() == TimerFault::start || !callback || delayMs < kPeriodMin || delayMs > kPeriodMax)
        return 0;
    auto timer = std::make_unique<RunningTimer>();
    timer->delayMs = delayMs;
    timer->callback = callback;
    timer->user = user;
    RunningTimer* started = timer.get();
    std::lock_guard lock(timersMutex);
    // Ids wrap after 65535. 0 is skipped because it means failure, and an id still held by a timer
    // is passed over.
    do ++lastId;
    while (lastId == 0 || timers.count(lastId));
    timer->id = lastId;
    // The thread may start before the map owns the timer: the object stays where it is when the
    // unique_ptr moves, and id is set before the thread starts.
    if (timerMode.load() == TimerMode::thread) timer->thread = std::thread(runTimer, started);
    timers[lastId] = std::move(timer);
    return started->id;
}

void killTimer(uint16_t id) {
    std::unique_ptr<RunningTimer> timer;
    {
        std::lock_guard lock(timersMutex);
        auto found = timers.find(id);
        if (found == timers.end()) return;
        // Once taken out under the lock, the timer is no longer found by wakeTimer, timerTicks or
        // timerPeriod.
        timer = std::move(found->second);
        timers.erase(found);
    }
    timer->stop.store(true);
    // The post cuts the current wait short, so the thread sees stop at once.
    sem_post(&timer->wake);
    // A manual timer has no thread, and the unique_ptr frees it here.
    if (!timer->thread.joinable()) return;
    // Killed from its own callback: joining here would deadlock. Ownership passes to the thread,
    // which deletes the timer after its loop ends.
    if (timer->thread.get_id() == std::this_thread::get_id()) {
        timer->ownsItself = true;
        timer.release();
        return;
    }
    timer->thread.join();
}

void wakeTimer(uint16_t id) {
    std::lock_guard lock(timersMutex);
    auto found = timers.find(id);
    if (found == timers.end()) return;
    RunningTimer& timer = *found->second;
    // The exchange keeps at most one post outstanding, so several wakes before a callback give
    // only one extra turn.
    if (!timer.wakePending.exchange(true)) sem_post(&timer.wake);
}

uint64_t timerTicks(uint16_t id) {
    std::lock_guard lock(timersMutex);
    auto found = timers.find(id);
    return found == timers.end() ? 0 : found->second->ticks.load();
}

uint16_t timerPeriod(uint16_t id) {
    std::lock_guard lock(timersMutex);
    auto found = timers.find(id);
    return found == timers.end() ? 0 : found->second->delayMs;
}

void setClockSource(ClockSource source) { clockSource.store(source); }
void setTimerMode(TimerMode mode) { timerMode.store(mode); }
void setTimerFault(TimerFault fault) { timerFault.store(fault); }

}  // namespace midi

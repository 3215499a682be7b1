#pragma once
#include <cstdint>

// Millisecond clock and periodic timer. The timer runs its callback on a dedicated thread
// at absolute deadlines on CLOCK_MONOTONIC, with real-time priority where the system allows.

namespace midi {

// Same form as TIMEFUNC.
using TimerCallback = void (*)(uint32_t timerId, uint32_t message, uintptr_t user, uintptr_t reserved1,
                               uintptr_t reserved2);

struct TimerCaps {
    uint16_t periodMin;  // ms
    uint16_t periodMax;  // ms
};

uint32_t msClock();  // milliseconds on the monotonic clock (wraps after 49 days)

bool timerCaps(TimerCaps& caps);
// Calls callback every delayMs until killTimer. Returns the timer's id, 0 = failed.
uint16_t startPeriodicTimer(uint16_t delayMs, uint16_t resolution, TimerCallback callback, uintptr_t user);
void killTimer(uint16_t id);  // returns after the last callback has finished
// Runs the timer's callback once more as soon as it can, besides its period (input has
// arrived). Nothing for a manual timer or an unknown id.
void wakeTimer(uint16_t id);
uint64_t timerTicks(uint16_t id);  // callbacks made so far by a running timer
uint16_t timerPeriod(uint16_t id);  // ms between a running timer's callbacks; 0 for an unknown id

// Test seams. A test clock replaces msClock (nullptr restores the monotonic clock).
// Manual timers get an id but no thread: the test calls the callback itself.
// A fault makes timerCaps or startPeriodicTimer fail.
using ClockSource = uint32_t (*)();
void setClockSource(ClockSource source);
enum class TimerMode { thread, manual };
void setTimerMode(TimerMode mode);
enum class TimerFault { none, caps, start };
void setTimerFault(TimerFault fault);

}  // namespace midi

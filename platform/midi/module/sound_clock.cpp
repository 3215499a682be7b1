/*
 * Gives the sound clock in milliseconds: the clock set through setSoundClock if there is one,
 * otherwise the monotonic clock, which wraps at 2^32 ms. Setting a null pointer brings back the
 * monotonic clock.
 */
#include "platform/midi/module/sound_clock.h"

#include <time.h>

#include <atomic>

namespace midi {
namespace {

std::atomic<uint32_t (*)()> givenClock{nullptr};

}  // namespace

uint32_t soundClockMs() {
    if (uint32_t (*given)() = givenClock.load()) return given();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint32_t(uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000);
}

void setSoundClock(uint32_t (*clockMs)()) { givenClock.store(clockMs); }

}  // namespace midi

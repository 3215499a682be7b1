#pragma once
#include <cstdint>

// The library's millisecond clock inside the sound module, as the module's entry was given
// it; the monotonic clock before that (a test that links a backend directly).

namespace midi {

uint32_t soundClockMs();
void setSoundClock(uint32_t (*clockMs)());

}  // namespace midi

#pragma once
#include <cstdint>

#include "platform/midi/devices.h"

// Where a time-stamped message lands inside a JACK period: pure arithmetic, tested without a
// server, and the readings of JACK's clock it works from.

namespace midi::jack {

// JACK time (microseconds) of a stamp, given JACK time minus monotonic time.
int64_t jackTimeOfStamp(MidiStamp stamp, int64_t clockOffsetUs);
// The msClock time line's stamp of a JACK time, to the microsecond.
MidiStamp stampOfJackTime(uint64_t jackUs, int64_t clockOffsetUs);

// The cycle a process callback runs in: its first frame, the JACK time it began and its
// length, from the server's cycle times where it gives them.
struct CycleTimes {
    uint32_t frames;
    uint64_t us;
    float periodUs;
};
CycleTimes currentCycle(void* jackClient, uint32_t nframes);

// JACK time minus the monotonic clock (microseconds), from the closest of a few readings.
int64_t measureJackClockOffsetUs();

// Frame offset inside the cycle that starts at cycleStartUs and lasts periodUs for
// nframes: 0 for a message already due, nframes or more for one due in a later cycle.
int64_t frameOffset(int64_t eventUs, uint64_t cycleStartUs, float periodUs, uint32_t nframes);

}  // namespace midi::jack

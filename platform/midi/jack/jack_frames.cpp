#include "platform/midi/jack/jack_frames.h"

#include <cmath>

namespace midi::jack {

int64_t jackTimeOfStamp(MidiStamp stamp, int64_t clockOffsetUs) { return int64_t(stamp.us) + clockOffsetUs; }

MidiStamp stampOfJackTime(uint64_t jackUs, int64_t clockOffsetUs) {
    return MidiStamp{uint64_t(int64_t(jackUs) - clockOffsetUs)};
}

int64_t frameOffset(int64_t eventUs, uint64_t cycleStartUs, float periodUs, uint32_t nframes) {
    const int64_t sinceStart = eventUs - int64_t(cycleStartUs);
    if (sinceStart <= 0 || periodUs <= 0) return 0;
    return int64_t(std::llround(double(sinceStart) * nframes / periodUs));
}

}  // namespace midi::jack

/*
 * Maps stamps on the monotonic clock to JACK's microsecond clock through a measured offset, reads
 * the running cycle's start and length, and places an event time at a frame inside that cycle;
 * callers measure the offset, convert a stamp, then pass currentCycle's values to frameOffset.
 */
#include "platform/midi/jack/jack_frames.h"

#include <jack/jack.h>
#include <time.h>

#include <cmath>
#include <cstdint>

namespace midi::jack {

int64_t jackTimeOfStamp(MidiStamp stamp, int64_t clockOffsetUs) { return int64_t(stamp.us) + clockOffsetUs; }

MidiStamp stampOfJackTime(uint64_t jackUs, int64_t clockOffsetUs) {
    return MidiStamp{uint64_t(int64_t(jackUs) - clockOffsetUs)};
}

namespace {

int64_t monotonicUs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

}  // namespace

CycleTimes currentCycle(void* jackClient, uint32_t nframes) {
    auto* c = static_cast<jack_client_t*>(jackClient);
    jack_nframes_t frames = 0;
    jack_time_t us = 0, nextUs = 0;
    float periodUs = 0;
    // When cycle times fail, the period comes from frames and rate: 256 frames at 48000 Hz gives
    // 5333.3 us.
    if (jack_get_cycle_times(c, &frames, &us, &nextUs, &periodUs) == 0) return {frames, us, periodUs};
    frames = jack_last_frame_time(c);
    return {frames, jack_frames_to_time(c, frames), float(nframes) * 1e6f / float(jack_get_sample_rate(c))};
}

int64_t measureJackClockOffsetUs() {
    int64_t best = 0, bestSpan = INT64_MAX;
    for (int i = 0; i < 5; ++i) {
        const int64_t before = monotonicUs();
        const int64_t jackNow = int64_t(jack_get_time());
        const int64_t after = monotonicUs();
        // The reading with the narrowest bracket wins; its midpoint best matches jackNow.
        if (after - before < bestSpan) {
            bestSpan = after - before;
            best = jackNow - (before + after) / 2;
        }
    }
    return best;
}

int64_t frameOffset(int64_t eventUs, uint64_t cycleStartUs, float periodUs, uint32_t nframes) {
    const int64_t sinceStart = eventUs - int64_t(cycleStartUs);
    if (sinceStart <= 0 || periodUs <= 0) return 0;
    // 2000 us into a 256-frame, 5333.3 us period lands at frame 96.
    return int64_t(std::llround(double(sinceStart) * nframes / periodUs));
}

}  // namespace midi::jack

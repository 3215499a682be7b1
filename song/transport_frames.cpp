/*
 * Converts between song ticks and audio frames counted from bar 1, and turns a transport's bar,
 * beat and tick into song ticks. The helpers turn engine speeds and tempo records into ticks per
 * second, and walkTempo hands the constant-speed segments from bar 1 onward to a callback that
 * sums seconds per segment or stops inside one. Bar and beat lookups go through positionOf and
 * signatureAt instead.
 */
#include "song/transport_frames.h"

#include <algorithm>
#include <cmath>

#include "song/chain.h"
#include "song/timebase.h"

namespace {

constexpr double kStepsPerSecond = 500;  // 2-ms engine steps

constexpr double kSecondsPerMinute = 60;

// Ticks per second of an engine speed.
double ticksPerSecond(uint32_t tempoIncrement) { return double(tempoIncrement) * kStepsPerSecond / kAccumulatorUnit; }

// Ticks per second of a tempo record's beats per minute, as the engine turns it into speed.
double recordSpeed(int bpm) { return ticksPerSecond(engineSpeed(bpm * 100)); }

// A tempo record with a nonzero first byte gives its beats per minute; any other record, or a zero
// byte, gives the default 120.
int recordTempo(const EventRecord& record) {
    return record.status() == kStatusTempo && record.bytes[0] != 0 ? record.bytes[0] : kDefaultTempo;
}

bool followsTempoTrack(const SequencerState& state) {
    return state.tempoTrackOn && state.tempoTrack.firstEvent && !isChainEnd(state.tempoTrack.firstEvent);
}

// Walks the tempo segments from bar 1 and hands each (start tick, ticks per second) to
// `visit` until it returns false.
template <typename Visit>
void walkTempo(const SequencerState& state, Visit visit) {
    if (!followsTempoTrack(state)) {
        visit(kBarOne, ticksPerSecond(state.tempoIncrement.load()));
        return;
    }
    uint32_t start = kBarOne;
    // tempoAt looks strictly before its tick, so kBarOne + 1 takes a tempo event lying exactly on
    // bar 1 as the first segment's tempo.
    double speed = recordSpeed(tempoAt(state, kBarOne + 1));
    for (EventRecord* p = state.tempoTrack.firstEvent; !isChainEnd(p); p = nextEvent(state, p)) {
        if (p->tick() <= kBarOne) continue;
        if (!visit(start, speed)) return;
        start = p->tick();
        speed = recordSpeed(recordTempo(*p));
    }
    // When no earlier call stopped the walk, the last segment, which has no end, is handed over.
    visit(start, speed);
}

}  // namespace

uint64_t frameOfTick(const SequencerState& state, uint32_t tick, uint32_t sampleRate) {
    if (tick <= kBarOne || sampleRate == 0) return 0;
    double seconds = 0;
    uint32_t from = kBarOne;
    double speed = 0;
    walkTempo(state, [&](uint32_t start, double ticksPerSecond) {
        if (start >= tick) return false;
        // Each call closes the previous segment at this one's start; with a speed of 384 ticks per
        // second, tick 3840 (768 past bar 1) is 2 s, which is 96000 frames at 48000 Hz.
        if (speed > 0) seconds += double(start - from) / speed;
        from = start;
        speed = ticksPerSecond;
        return true;
    });
    if (speed > 0) seconds += double(tick - from) / speed;
    return uint64_t(std::llround(seconds * sampleRate));
}

uint32_t tickOfFrame(const SequencerState& state, uint64_t frame, uint32_t sampleRate) {
    return uint32_t(std::min<double>(std::floor(exactTickOfFrame(state, frame, sampleRate) + 0.5), kLastTick));
}

double exactTickOfFrame(const SequencerState& state, uint64_t frame, uint32_t sampleRate) {
    if (sampleRate == 0) return kBarOne;
    const double target = double(frame) / sampleRate;
    double seconds = 0;
    uint32_t from = kBarOne;
    double speed = 0;
    bool reached = false;
    walkTempo(state, [&](uint32_t start, double ticksPerSecond) {
        if (speed > 0) {
            const double span = double(start - from) / speed;
            // Stops in the segment that would carry the total past target; the remainder is then
            // converted at that segment's speed.
            if (seconds + span > target) {
                reached = true;
                return false;
            }
            seconds += span;
        }
        from = start;
        speed = ticksPerSecond;
        return true;
    });
    if (speed <= 0) return from;
    return double(from) + (target - seconds) * speed;
}

uint32_t tickOfBarBeat(const SequencerState& state, int32_t bar, int32_t beat, int32_t tick, double ticksPerBeat) {
    return uint32_t(std::min<double>(std::floor(exactTickOfBarBeat(state, bar, beat, tick, ticksPerBeat) + 0.5), kLastTick));
}

double exactTickOfBarBeat(const SequencerState& state, int32_t bar, int32_t beat, int32_t tick, double ticksPerBeat) {
    // The first tick whose bar is `bar`: bar numbers never fall as ticks grow.
    uint32_t low = 0, high = kLastTick;
    // A bar beyond the last tick's bar is placed at the last tick.
    if (positionOf(state, high).bars < bar) return kLastTick;
    while (low < high) {
        const uint32_t middle = low + (high - low) / 2;
        if (positionOf(state, middle).bars < bar)
            low = middle + 1;
        else
            high = middle;
    }
    const int32_t beatTicks = beatLength(signatureAt(state, low));
    // Beats count from 1 and ticks are rescaled to this bar's beat length: with 192-tick beats,
    // beat 3 and tick 480 of 1920 give 384 + 48 = 432 ticks past the bar.
    double within = double(std::max(beat, 1) - 1) * beatTicks;
    if (ticksPerBeat > 0) within += double(std::max(tick, 0)) * beatTicks / ticksPerBeat;
    return std::min<double>(double(low) + within, kLastTick);
}

TempoChange lastTempoChange(const SequencerState& state, uint32_t t) {
    TempoChange change{0, 0};
    double speed = 0;
    walkTempo(state, [&](uint32_t start, double ticksPerSecond) {
        if (start > t) return false;
        // Consecutive segments of equal speed make no change; the speed before the change is
        // reported as 60 / 192 of its ticks per second.
        if (speed > 0 && ticksPerSecond != speed) change = {start, speed * kSecondsPerMinute / kTicksPerQuarter};
        speed = ticksPerSecond;
        return true;
    });
    return change;
}

double quartersPerMinute(uint32_t tempoIncrement) {
    return ticksPerSecond(tempoIncrement) * kSecondsPerMinute / kTicksPerQuarter;
}

#pragma once
#include <cstdint>

#include "state/sequencer_state.h"

// Changing the tempo events of the tempo track: all scaled by a percentage, or those in a
// range of positions replaced by a straight ramp. Tempos stay within 25..250; no event is
// added or removed.

constexpr int kSlowestTempo = 25;
constexpr int kFastestTempo = 250;

struct PercentLimits {
    int decrease;  // -99..0: the slowest tempo stays at 25 or more
    int increase;  // 0..999: the fastest tempo stays at 250 or less
};
PercentLimits tempoPercentLimits(const SequencerState& state);

void scaleTempos(SequencerState& state, int percent);

struct TempoRamp {
    int startTempo = 100;
    uint32_t startPosition = 3072;
    int endTempo = 120;
    uint32_t endPosition = 6144;
};
// The events at or after the start position and before the end position; nothing when the
// start does not lie before the end. Equal tempos give every event in range that tempo.
void rampTempos(SequencerState& state, const TempoRamp& ramp);

#pragma once
#include "state/sequencer_state.h"

// Mixdown: every track of a pattern that holds data merged, with freeze, into the lowest
// of them, from the highest down.

constexpr char kMixdownName[] = "mixdown   ";

struct MixdownResult {
    int merges = 0;
    int track = -1;            // the track holding the result; -1 when nothing was merged
    bool outOfMemory = false;  // merging stopped there; the merges done stay
};

MixdownResult mixdown(SequencerState& state, int pattern);

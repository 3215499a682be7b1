#pragma once
#include "driver/sequencer_state.h"

// Start-up conductor chains: tempo 120 at tick 0, the song signature and the signature
// track each 4/4 at bar 1, and the active signature reading the song signature. Each takes
// one block from the pool; false when the pool cannot spare them.
bool makeConductorChains(SequencerState& state);

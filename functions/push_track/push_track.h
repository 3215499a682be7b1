#pragma once
#include <cstdint>

#include "state/sequencer_state.h"

// Moves every event of the track by `amount` ticks (negative: earlier), the track as a whole:
// the amount shrinks so that no event leaves 0..0xFF000. The ticks moved, 0 for an empty track.
int32_t pushTrack(SequencerState& state, int32_t amount, int pattern, int track);

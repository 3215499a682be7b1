#pragma once
#include "state/sequencer_state.h"

// Retrograde: the k-th note from the start and the k-th from the end of a track exchange
// channel, pitch and velocity; every note keeps its start and length. The notes' selection
// marks are cleared. The engine goes on with the new pitches.
void reversePitches(SequencerState& state, int pattern, int track);

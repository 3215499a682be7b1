#pragma once
#include "state/sequencer_state.h"

enum class CopyPatternResult { done, samePattern, noData, destinationNotEmpty, noMemory };

// Every track of the source pattern that holds data onto the same track of the empty
// destination pattern; the pattern's name stays.
CopyPatternResult copyPattern(SequencerState& state, int source, int destination);

// The message for a refusal, or null for done.
const char* copyPatternMessage(CopyPatternResult result);

#pragma once
#include "state/sequencer_state.h"

// The values the engine starts from, set first thing by the initialisation.
void setEngineDefaults(SequencerState& state);

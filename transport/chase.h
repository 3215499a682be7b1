#pragma once
#include <cstdint>

#include "state/sequencer_state.h"

// Fills the chase table with the last program, bank, volume, reverb, chorus, pan,
// expression and pitch bend of every port and channel before song tick t, and asks the
// engine to send it. entry and pattern are where t lies. The caller halts the engine.
void computeChase(SequencerState& state, uint32_t t, int entry, const Pattern* pattern);

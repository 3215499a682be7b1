#pragma once
#include "state/sequencer_state.h"

// Replaces the chain of `header` by one holding `event`, in one block from the pool's tail;
// false (chain unchanged) when the pool cannot spare the block.
bool makeOneEventChain(SequencerState& state, ConductorHeader& header, const EventRecord& event);

// Start-up (and cleared-song) conductor chains: tempo 120 at tick 0, the song signature and
// the signature track each 4/4 at bar 1, and the active signature reading the song
// signature. False when the pool cannot spare the blocks.
bool makeConductorChains(SequencerState& state);

#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "state/sequencer_state.h"

// A chain the song tables do not reach (an undo copy, a recording in progress).
struct ExtraChain {
    EventRecord* first;
    uint32_t blockCount;
};

// Every block of the pool lies in exactly one place (the free list, a track of the pattern
// table, a conductor chain, or one of the extra chains), every chain's links agree in both
// directions and its count matches, ends with an end-of-track record, and free blocks + the
// chains' blocks = the pool's blocks; and every chain is in time order with a note-off that
// ends an earlier note before a note-on of its key at one tick (chainFault).
::testing::AssertionResult poolConsistent(const SequencerState& state,
                                          const std::vector<ExtraChain>& extra = {});
// The same, and every note-on has its note-off and every note-off its note-on.
::testing::AssertionResult poolAndPairsConsistent(const SequencerState& state,
                                                  const std::vector<ExtraChain>& extra = {});
// The block accounting alone, for chains damaged on purpose.
::testing::AssertionResult poolAccountsHold(const SequencerState& state,
                                            const std::vector<ExtraChain>& extra = {});

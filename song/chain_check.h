#pragma once
#include <string>

#include "state/sequencer_state.h"

// The rules every event chain keeps, for tests, fuzzers and checks after an operation.
enum ChainRule : unsigned {
    kRuleTimeOrder = 1,      // ticks never fall along the chain
    kRuleOffBeforeOn = 2,    // at one tick a note-off that ends an earlier note of a key comes
                             // before a note-on of that key
    kRuleNotePairs = 4,      // every note-on has its note-off and every note-off its note-on
    kAllChainRules = 7,
};

// "" when the chain from first keeps the rules, else a description of the first fault.
std::string chainFault(const SequencerState& state, EventRecord* first, unsigned rules = kAllChainRules);

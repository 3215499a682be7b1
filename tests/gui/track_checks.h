#pragma once
// What the tests of the track functions check on the running program's song.
#include <gtest/gtest.h>

#include "driver/state/sequencer_state.h"
#include "tests/support/event_list.h"

// The events of a track, none for a track without data.
Evs trackEvents(SequencerState& state, int pattern, int track);
// The pool's accounting, with the blocks the undo copy holds counted.
::testing::AssertionResult poolConsistentBesideUndo(const SequencerState& state);

#pragma once
// What the tests of the track functions check on the running program's song.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "state/sequencer_state.h"
#include "tests/support/event_list.h"

// The events of a track, none for a track without data.
Evs trackEvents(SequencerState& state, int pattern, int track);
// The pool's accounting, with the blocks a replacing recording holds counted (the undo
// history keeps its steps outside the pool).
::testing::AssertionResult poolConsistentBesideUndo(const SequencerState& state);

// A note of a track: where it starts, its pitch, its note-off's tick (0 when it has none) and
// whether it is selected.
struct Note {
    uint32_t start;
    int pitch;
    uint32_t end;
    bool selected = false;
    bool operator==(const Note&) const = default;
};
// The notes of a track in chain order.
std::vector<Note> notesOf(SequencerState& state, int pattern, int track);

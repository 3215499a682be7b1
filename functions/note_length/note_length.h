#pragma once
#include <cstdint>

#include "state/sequencer_state.h"

enum class NoteLengthOperation { minimum, maximum, add, sub, fixed };

// Moves the note-off of every note whose note-on lies in from <= tick < to: at least, at
// most or exactly `length` after the note-on, or `length` later or earlier. A note never
// ends before it starts nor after the last tick; note-ons keep their ticks.
void changeNoteLength(SequencerState& state, NoteLengthOperation operation, uint32_t length, uint32_t from,
                      uint32_t to, int pattern, int track);

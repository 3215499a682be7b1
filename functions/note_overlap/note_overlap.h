#pragma once
#include "state/sequencer_state.h"

// Ends every note one tick before the next note-on of a later tick (of any note and
// channel) when it would sound into it; the notes of a chord all end before the next chord.
// Returns the number of notes shortened.
int checkNoteOverlap(SequencerState& state, int pattern, int track);

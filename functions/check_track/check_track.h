#pragma once
#include "state/sequencer_state.h"

// Check Track: every note-on gets a note-off (of length 0 where it had none, while the pool
// has more than 3 free blocks), note-offs without a note-on go, and of events agreeing in
// tick, status and first byte only the first stays. On a track that plays everything on its
// own channel, events of different channels agree when their type does.
void checkTrack(SequencerState& state, int pattern, int track);

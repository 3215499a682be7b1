#pragma once
#include "state/sequencer_state.h"

// Check Track: every note-on gets a note-off (of length 0 where it had none, while the pool
// has more than 3 free blocks), note-offs without a note-on go, and of events agreeing in
// tick, status and first byte only the first stays. On a track that plays everything on its
// own channel, events of different channels agree when their type does.
struct CheckTrackReport {
    int noteOffsAdded = 0;      // notes paired with a note-off at their start
    int notesLeftUnpaired = 0;  // notes the pool had no room to pair
    int orphansRemoved = 0;     // note-offs without a note
    int duplicatesRemoved = 0;  // events equal to an earlier one (a note with its note-off counts once)
};
CheckTrackReport checkTrack(SequencerState& state, int pattern, int track);

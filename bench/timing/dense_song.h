#pragma once
#include <cstdint>

#include "state/sequencer_state.h"
#include "song/timebase.h"

// The timing harness's song: 24 tracks of 16th notes (a note-on on each 16th, its note-off
// half a 16th later) in pattern 0 from bar 1, track k on key 36 + k and channel k mod 16.
constexpr int kDenseTracks = 24;
constexpr uint32_t kSixteenth = 48;
constexpr uint32_t kNoteLength = 24;
constexpr uint8_t kFirstKey = 36;

// Writes the song for `notes` notes per track; false when the pool is too small.
bool writeDenseSong(SequencerState& state, uint32_t notes);
// Rewrites a track of an unplayed pattern, as an editor would, with the engine halted.
bool editUnplayedTrack(SequencerState& state, uint32_t seed);

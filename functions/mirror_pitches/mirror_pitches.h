#pragma once
#include "state/sequencer_state.h"

// Inversion: every note of a track reflected around a mirror note.

struct MirrorSettings {
    int note = 64;
    bool exclude = false;
    int excludedChannel = 9;
};

// Note-ons and their note-offs get 2 × note − pitch, kept within 0..127; notes of the
// excluded channel and all other events stay. The engine goes on with the new pitches.
void mirrorPitches(SequencerState& state, int pattern, int track, const MirrorSettings& settings);

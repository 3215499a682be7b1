#pragma once

struct Window;
struct SequencerState;

// The refusals of the commands that change one track: "Can't do this while recording!"
// and, for a track without data, "No data on this track!". True when one was shown.
bool refusedForTrack(Window* window, SequencerState& state, int pattern, int track);

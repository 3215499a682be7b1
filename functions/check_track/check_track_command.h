#pragma once

struct Window;

// Check Track on a track: the refusals, "Check track?" and the repair.
void askAndCheckTrack(Window* window, int pattern, int track);
// "&Check Track" on the current track.
void checkTrackCommand(Window* window);

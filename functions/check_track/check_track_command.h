#pragma once

struct Window;

// Check Track on a track: the refusals, "Check track?", the undo copy when asked for, and
// the repair. Transform runs it without an undo copy of its own.
void askAndCheckTrack(Window* window, int pattern, int track, bool withUndo);
// "&Check Track" on the current track.
void checkTrackCommand(Window* window);

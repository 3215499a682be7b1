#pragma once

// The undo copy taken before a track is changed. With the editor open on that track it is
// the editor's own: taken once per opening, so "Undo" in the editor gives back the track as
// it was when the editor opened, and the copy holds no note selection. Any other track's
// copy replaces it, and the editor has none to give back. False when the pool cannot hold
// the copy (the caller shows kUndoWontWorkMessage).
bool keepTrackUndo(int pattern, int track);
// The same for a merge or an extract, which also changes the source track.
bool keepTracksUndo(int pattern, int track, int sourcePattern, int sourceTrack);

#pragma once

struct Window;
struct MirrorSettings;

// "&Mirror Pitches...": the "Mirror Track" dialog over the current track.
void mirrorPitchesCommand(Window* window);
// Kept from one opening to the next while the program runs.
MirrorSettings& mirrorSettings();

#pragma once

struct Window;

// "&Copy Track...": the dialog "Copy Track / Part Copy / Extract" on the current track.
void copyTrackCommand(Window* window);

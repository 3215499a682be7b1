#pragma once
#include "dialogs/function_dialog.h"

struct Window;

// What a dialog opened over the main window takes from it: the song, the timebase, the zoom
// level, the layout units and the screen fonts.
DialogEnvironment homeDialogEnvironment(Window* window);
// Whether the main view (not an editor or the mixer) is shown.
bool mainViewShown();

// The pattern and track a function changed, shown in the track list. The shell names the track
// list's function here, so that functions need not include the panel.
using ShowTrack = void (*)(Window* window, int pattern, int track);
void setShowTrack(ShowTrack show);
void showTrack(Window* window, int pattern, int track);

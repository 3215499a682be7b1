#pragma once
#include "dialogs/function_dialog.h"

struct Window;

// What a dialog opened over the main window takes from it: the song, the timebase, the zoom
// level, the layout units and the screen fonts.
DialogEnvironment homeDialogEnvironment(Window* window);
// Whether the main view (not an editor or the mixer) is shown.
bool mainViewShown();

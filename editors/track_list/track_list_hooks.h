#pragma once
#include "drawing/panel_hooks.h"

// The track list as the main window offers it messages.
extern const PanelHooks kTrackListHooks;

#pragma once
#include "drawing/panel_hooks.h"

// The arrangement list as the main window offers it messages.
extern const PanelHooks kArrangementHooks;

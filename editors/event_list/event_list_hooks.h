#pragma once
#include "drawing/panel_hooks.h"

// The event list editor as the main window offers it messages.
extern const PanelHooks kEventListHooks;

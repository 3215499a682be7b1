#pragma once
#include "drawing/panel_hooks.h"

// The grid editor as the main window offers it messages.
extern const PanelHooks kGridHooks;

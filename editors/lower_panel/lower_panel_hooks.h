#pragma once
#include "drawing/panel_hooks.h"

// The lower panel as the main window offers it messages.
extern const PanelHooks kLowerPanelHooks;

#pragma once
#include "editors/panel_hooks.h"

// The lower panel as the main window offers it messages.
extern const PanelHooks kLowerPanelHooks;

#pragma once
#include "drawing/panel_hooks.h"

// Step input as the main window offers it messages.
extern const PanelHooks kStepInputHooks;

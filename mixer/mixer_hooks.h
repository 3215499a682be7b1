#pragma once
#include "drawing/panel_hooks.h"

// The mixer as the main window offers it messages.
extern const PanelHooks kMixerHooks;

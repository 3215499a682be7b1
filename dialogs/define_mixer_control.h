#pragma once
#include "dialogs/function_dialog.h"

// "Define Mixer Control": the controller number the mixer's faders send, changed live by
// clicks on its one field. "&OK" closes it and redraws the main window.
void defineMixerControl(const DialogEnvironment& environment);

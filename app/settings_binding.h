#pragma once
#include "state/sequencer_state.h"
#include "files/settings_file.h"

struct Window;

// Start-up: the defaults, then the settings file over them, into the state block and the
// program (before the library starts).
void loadSettings(SequencerState& state);
// Closing: the settings file from the state, the window and the File menu.
void saveSettings(Window* window);

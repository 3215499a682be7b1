#pragma once
#include "functions/track_function/function_item.h"

struct Window;

// "&Insert Measures..." and "&Delete Measures...". Opened from a conductor editor, the dialog
// always changes that editor's track and never the MIDI tracks.
void measuresCommand(Window* window, bool remove, ConductorEditor editor = ConductorEditor::none);

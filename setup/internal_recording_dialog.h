#pragma once
#include "dialogs/function_dialog.h"

// "Internal Recording": what the sequencer plays on port A or B recorded into the current
// track. OK switches it: on keeps thru, "Reset On Stop" and the click and clears them, off
// brings them back. CANCEL leaves it as it was.
void internalRecordingDialog(const DialogEnvironment& environment);

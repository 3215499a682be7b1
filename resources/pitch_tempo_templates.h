#pragma once
#include "platform/ui/dialog.h"

// Control ids of the mirror and tempo processing dialogs.
enum PitchTempoControl : int {
    kMirrorNote = 700,
    kMirrorChannel = 701,
    kMirrorExclude = 702,
    kTempoApplyPercent = 25,
    kTempoPercent = 77,
    kTempoApplyRamp = 78,
    kTempoStartTempo = 80,
    kTempoStartPosition = 81,
    kTempoEndTempo = 83,
    kTempoEndPosition = 84,
};

// The templates by name; null when there is none.
const DialogTemplate* findPitchTempoTemplate(const char* name);

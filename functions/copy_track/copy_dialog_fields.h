#pragma once
#include "dialogs/function_dialog.h"

// The fields the copy dialogs share: source and destination pattern and track, and the two
// function locators. Numbers 1 to 6; a dialog's own fields follow.
enum CopyField {
    kSourcePatternField = 1,
    kSourceTrackField,
    kDestinationPatternField,
    kDestinationTrackField,
    kLeftField,
    kRightField,
    kFirstOwnField,
};

// Adds them with the shared copy values; the track fields hidden without tracks.
void addCopyFields(FunctionDialog& frame, bool withTracks);
// Keeps the values shown in the shared copy values and the function locators.
void storeCopyFields(FunctionDialog& frame);

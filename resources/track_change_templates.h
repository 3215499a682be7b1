#pragma once
#include "platform/ui/dialog.h"

// Control ids of the Modify Track, Change Note Length, Push Track and measures dialogs.
enum TrackChangeControl : int {
    kModifyLocatorCombo = 48,
    kNoteLengthLocatorCombo = 50,
    kModifyChannelSwitch = 70,
    kModifyChannel = 71,
    kModifyLeftLocator = 72,
    kModifyRightLocator = 73,
    kModifyTranspose = 75,
    kModifyTransposeSwitch = 76,
    kModifyVelocity = 77,
    kModifyVelocitySwitch = 78,
    kModifyCompress = 80,
    kModifyCompressSwitch = 81,
    kModifyQuantize = 83,
    kModifyQuantizeSwitch = 84,
    kNoteLengthRightLocator = 440,
    kNoteLengthLeftLocator = 441,
    kNoteLengthMinimum = 443,
    kNoteLengthMaximum = 444,
    kNoteLengthAdd = 445,
    kNoteLengthSub = 446,
    kNoteLengthFixed = 447,
    kNoteLengthValue = 448,
    kPushForward = 461,
    kPushBackward = 462,
    kPushAmount = 463,
    kMeasuresLeftLocator = 480,
    kMeasuresRightLocator = 481,
    kMeasuresAllTracks = 482,
    kMeasuresCurrentTrack = 483,
    kMeasuresTempoTrack = 484,
    kMeasuresSignatureTrack = 485,
};

// The templates by name; null when there is none.
const DialogTemplate* findTrackChangeTemplate(const char* name);

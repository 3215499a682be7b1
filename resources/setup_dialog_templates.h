/*
 * Declares the control ids of the Options dialogs, numbered by dialog in blocks of a hundred, and
 * the lookup of those dialogs' templates by name.
 */
#pragma once
#include "platform/ui/dialog.h"

// Control ids of the Options dialogs.
enum SetupControl {
    // MIDI / Memory Setup, from 101; these are the ids the setup dialog passes to its combo, list
    // and value-field calls.
    kPortACombo = 101,
    kPortBCombo = 102,
    kInputCombo = 103,
    kSoundSetListA = 104,
    kSoundSetListB = 105,
    kMemoryField = 106,
    kTimerField = 107,
    kUndoMemoryField = 108,

    // Overall Settings, from 201 to 223.
    kFilterNotesBox = 201,
    kFilterPolyPressureBox = 202,
    kFilterChannelPressureBox = 203,
    kFilterProgramBox = 204,
    kFilterPitchWheelBox = 205,
    kFilterSysexBox = 206,
    kFilterControllerField1 = 207,
    kFilterControllerField2 = 208,
    kNoTransposeListA = 209,
    kNoTransposeListB = 210,
    kClickPortField = 211,
    kClickChannelField = 212,
    kClickNoteField = 213,
    kClickVelocityField = 214,
    kThruOffChannelField = 215,
    kLeftIncreasesRadio = 216,
    kRightIncreasesRadio = 217,
    kRemapOnBox = 218,
    kRemapFromField = 219,
    kRemapToField = 220,
    kAutosaveField = 221,
    kJackTransportField = 222,
    kUndoModeField = 223,

    // Quantize Settings, from 301.
    kTightQuantizeRadio = 301,
    kSmartQuantizeRadio = 302,
    kStrengthField = 303,
    kSwingField = 304,

    // Internal Recording, from 401.
    kInternalRecordingBox = 401,
    kInternalSourceARadio = 402,
    kInternalSourceBRadio = 403,
};

// The templates of the Options dialogs by name; null when there is none.
const DialogTemplate* findSetupDialogTemplate(const char* name);

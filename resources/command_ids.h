#pragma once

// The menu items' and keys' command ids: menus, keys, the window's routing, the editors'
// greying and the tests name them here; no other file spells a number.
enum CommandId : int {
    kQuitCommand = 1,
    // The General MIDI pop-up: sixteen families of eight instruments.
    kFirstGeneralMidiCommand = 101,
    kLastGeneralMidiCommand = 228,

    kLoadSongCommand = 1101,
    kSaveSongCommand = 1102,
    kLoadMidiCommand = 1105,
    kSaveMidiCommand = 1106,
    kLoadPatternCommand = 1107,
    kSavePatternCommand = 1108,
    kLoadTrackCommand = 1109,
    kSaveTrackCommand = 1110,
    kUsingHelpCommand = 1111,
    kHelpIndexCommand = 1112,
    kTutorialCommand = 1113,
    kAboutCommand = 1120,
    kClearSongCommand = 1201,

    kModifyTrackCommand = 2101,
    kCopyTrackCommand = 2102,
    kCopyPatternCommand = 2103,
    kPushTrackCommand = 2104,
    kDeleteEventsCommand = 2105,
    kKeepEventsCommand = 2106,
    kTransformEventsCommand = 2107,
    kUndoCommand = 2108,
    kMirrorPitchesCommand = 2109,
    kReversePitchesCommand = 2110,
    kCopyTrackSegmentCommand = 2111,
    kCopyPatternSegmentCommand = 2112,
    kRedoCommand = 2113,

    kMidiSetupCommand = 3101,
    kCheckTrackCommand = 3102,
    kCheckNoteOverlapCommand = 3103,
    kChangeNoteLengthCommand = 3104,
    kFreezeQuantizeCommand = 3105,
    kFreezeParametersCommand = 3106,
    kInsertMeasuresCommand = 3107,
    kDeleteMeasuresCommand = 3108,
    kMixdownCommand = 3109,
    kRemixByNoteCommand = 3110,
    kRemixByChannelCommand = 3111,

    kOverallSettingsCommand = 3201,
    kQuantizeSettingsCommand = 3202,
    kTempoTrackEditorCommand = 3203,
    kSignatureTrackEditorCommand = 3204,
    kInternalRecordingCommand = 3205,
    kFullVolumeCommand = 3206,
    kNotePadCommand = 3207,
    kDefaultWindowCommand = 3210,
    kSyncInternalCommand = 3211,
    kSyncExternalCommand = 3212,
    kEventEditorCommand = 3213,
    kGridEditorCommand = 3214,
    // Editors > Select Notes: All, Toggle, Following, Equal Pitch, Lower/Same Pitch.
    kFirstSelectNotes = 3217,
    kLastSelectNotes = 3221,
    // Options > Zoom Program, levels 1 to 6.
    kFirstZoomCommand = 3228,
    kLastZoomCommand = 3233,

    // Options > Preferences.
    kMidiClickCommand = 3301,
    kClickAlwaysCommand = 3302,
    kClockOutCommand = 3303,
    kResetOnStopCommand = 3305,
    kActualPositionCommand = 3306,
    kTwoBarCountInCommand = 3307,
    kChaseEventsCommand = 3308,
    kSimpleBarDisplayCommand = 3309,
    kShowClockCommand = 3310,
    kDoubleClicksCommand = 3311,
    kRememberPathsCommand = 3312,

    // The File menu's recent files, newest first.
    kFirstRecentFileId = 3801,
    kLastRecentFileId = 3808,

    // The track list's quantize pop-up: the id less this base is the quantize value (0: none).
    kQuantizeCommandBase = 4000,
};

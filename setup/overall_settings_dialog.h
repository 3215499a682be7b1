#pragma once
#include "dialogs/function_dialog.h"
#include "files/song_values.h"

// "Overall Settings": the input filter, the channels song-mode transpose leaves alone, the
// metronome click, the thru off channel, the mouse button that increases values and the
// controller remapping, and how often a changed song is saved for recovery. Every control writes its field at once, the engine reading it live;
// the transpose lists are written when OK closes the dialog. The song keeps the mouse
// buttons in songValues.
void overallSettingsDialog(const DialogEnvironment& environment, SongProgramValues& songValues);

// The increasing button after a song was loaded: the song's choice, left unless it says right.
void applySongMouseButtons(SongProgramValues& songValues);

#pragma once
#include "dialogs/function_dialog.h"
#include "files/song_values.h"
#include "transport/quantize.h"

// "Quantize Settings": tight or smart quantize, the strength and the swing factor that the
// track list's quantize values and stored recordings use. OK keeps them (the method for the
// program, strength and swing with the song); CANCEL leaves them.
void quantizeSettingsDialog(const DialogEnvironment& environment, QuantizeMethod& method,
                            SongProgramValues& songValues);

/*
 * Runs Reverse Pitches on the current track from the menu: the refusal checks, a confirmation, the
 * reversal under a busy cursor, then the track shown again. ReversePitchesFunction::run ignores
 * the id because the function has a single item.
 */
#include "functions/reverse_pitches/reverse_pitches_command.h"

#include "dialogs/dialog_environment.h"
#include "functions/reverse_pitches/reverse_pitches.h"
#include "functions/reverse_pitches/reverse_pitches_function.h"
#include "functions/track_function/dialog_steps.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "program/program_values.h"
#include "song/system_texts.h"

void reversePitchesCommand(Window* window) {
    SequencerState& state = *programValues().state;
    const int pattern = state.currentPattern;
    const int track = state.currentTrack;
    if (refusedForTrack(window, state, pattern, track)) return;
    if (messageBox(window, kReversePitchesQuestion, kProgramTitle, kMbOkCancel | kMbIconQuestion) != kIdOk) return;
    {
        BusyCursor busy;
        reversePitches(state, pattern, track);
    }
    // Reached only after OK, so a cancel leaves both the track and the view as they were.
    showTrack(window, pattern, track);
}

void ReversePitchesFunction::run(Window* window, int, ConductorEditor) { reversePitchesCommand(window); }

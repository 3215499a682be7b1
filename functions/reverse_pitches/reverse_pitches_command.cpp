#include "functions/reverse_pitches/reverse_pitches_command.h"

#include "editors/track_list/track_list_clicks.h"
#include "functions/reverse_pitches/reverse_pitches.h"
#include "functions/track_refusal/track_refusal_command.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "program/program_values.h"
#include "song/system_texts.h"
#include "song/undo_copy.h"

void reversePitchesCommand(Window* window) {
    SequencerState& state = *programValues().state;
    const int pattern = state.currentPattern;
    const int track = state.currentTrack;
    if (refusedForTrack(window, state, pattern, track)) return;
    if (messageBox(window, kReversePitchesQuestion, kProgramTitle, kMbOkCancel | kMbIconQuestion) != kIdOk) return;
    if (!saveUndo(state, programValues().undo, pattern, track))
        messageBox(window, kUndoWontWorkMessage, kProgramTitle, kMbOk | kMbIconExclamation);
    {
        BusyCursor busy;
        reversePitches(state, pattern, track);
    }
    showTrack(window, pattern, track);
}

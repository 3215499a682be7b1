#include "functions/note_overlap/note_overlap_command.h"

#include "dialogs/dialog_environment.h"
#include "functions/note_overlap/note_overlap.h"
#include "functions/note_overlap/note_overlap_function.h"
#include "functions/track_function/dialog_steps.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "program/program_values.h"
#include "song/system_texts.h"

namespace {

constexpr const char* kCheckNoteOverlapQuestion = "Check note overlap?";

}  // namespace

void checkNoteOverlapCommand(Window* window) {
    SequencerState& state = *programValues().state;
    const int pattern = state.currentPattern;
    const int track = state.currentTrack;
    if (refusedForTrack(window, state, state.currentPattern, state.currentTrack)) return;
    if (messageBox(window, kCheckNoteOverlapQuestion, kProgramTitle, kMbOkCancel | kMbIconQuestion) != kIdOk) return;
    {
        BusyCursor busy;
        checkNoteOverlap(state, pattern, track);
    }
    showTrack(window, pattern, track);
}

void NoteOverlapFunction::run(Window* window, int, ConductorEditor) { checkNoteOverlapCommand(window); }

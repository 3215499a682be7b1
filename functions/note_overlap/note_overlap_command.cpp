/*
 * Asks before checking overlaps on the current track, then runs checkNoteOverlap under a busy
 * cursor. Afterwards it redraws the track and reports how many notes were shortened.
 */
#include "functions/note_overlap/note_overlap_command.h"

#include <string>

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
    // Pattern and track are read once, so the check, the redraw and the report all use the same
    // track.
    const int pattern = state.currentPattern;
    const int track = state.currentTrack;
    if (refusedForTrack(window, state, state.currentPattern, state.currentTrack)) return;
    // Any answer but OK cancels without changes.
    if (messageBox(window, kCheckNoteOverlapQuestion, kProgramTitle, kMbOkCancel | kMbIconQuestion) != kIdOk) return;
    int shortened = 0;
    {
        BusyCursor busy;
        shortened = checkNoteOverlap(state, pattern, track);
    }
    showTrack(window, pattern, track);
    // Zero, one and many notes each get their own wording: 3 gives "3 notes shortened."
    const std::string report = shortened == 0 ? "Check Note Overlap: no note sounds into the next one; nothing changed."
                               : shortened == 1 ? "Check Note Overlap: 1 note shortened."
                                                : "Check Note Overlap: " + std::to_string(shortened) + " notes shortened.";
    messageBox(window, report, kProgramTitle, kMbOk | kMbIconInformation);
}

void NoteOverlapFunction::run(Window* window, int, ConductorEditor) { checkNoteOverlapCommand(window); }

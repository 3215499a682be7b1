/*
 * Takes a track's undo copy before the track changes, and keeps the open editor's copy for as long
 * as the editor stays on that track.
 */
#include "program/track_undo.h"

#include "program/program_values.h"
#include "song/note_selection.h"
#include "song/undo_copy.h"

bool keepTrackUndo(int pattern, int track) { return keepTracksUndo(pattern, track, pattern, track); }

bool keepTracksUndo(int pattern, int track, int sourcePattern, int sourceTrack) {
    ProgramValues& values = programValues();
    EditedTrack& edited = values.edited;
    const bool editors = editsTrack(edited, pattern, track) && pattern == sourcePattern && track == sourceTrack;
    if (editors && edited.undoTaken) return true;
    // Any other track's copy clears the flag, so the editor's next change takes a fresh copy.
    edited.undoTaken = editors;
    if (!saveUndoOfTwo(*values.state, values.undo, pattern, track, sourcePattern, sourceTrack)) return false;
    if (editors) clearNoteSelection(*values.state, values.undo.slot.firstEvent);
    return true;
}

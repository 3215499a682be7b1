/*
 * Runs the undo command for the window. It does nothing without a stored undo and refuses while
 * recording. With the mixer open, it also refuses an undo that is not of the current pattern and
 * track. Otherwise it restores the undo copy, resets the track list's shown pattern and repaints.
 */
#include "app/undo_command.h"

#include "app/lower_panel_clicks.h"
#include "app/program_state.h"
#include "editors/track_list.h"
#include "song/undo_copy.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "song/song_structure.h"

void undoCommand(Window* window) {
    ProgramState& p = program();
    SequencerState& state = *p.state;
    if (!p.undo.available) return;
    if (state.recording) {
        messageBox(window, kCantWhileRecordingMessage, kProgramTitle, kMbOk | kMbIconError);
        waitForRelease();
        return;
    }
    // With the mixer open only the recording of the track being mixed comes back.
    if (p.view == View::mixer && (p.undo.pattern != state.currentPattern || p.undo.track != state.currentTrack)) {
        messageBox(window, kCantUndoMessage, kProgramTitle, kMbOk | kMbIconExclamation);
        return;
    }
    undo(state, p.undo);
    // Reset to -1 so the track list does not keep treating its pattern as already shown after the
    // undo.
    trackListView().shownPattern = -1;
    invalidate(window);
}

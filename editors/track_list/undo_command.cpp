/*
 * Takes back the track kept before the last change, when one is kept and recording does not refuse
 * it. In the mixer view the undo is refused unless the kept track is the current pattern and
 * track. Afterwards the track list's shown pattern is set to -1 and the window is invalidated.
 */
#include "editors/track_list/undo_command.h"

#include "editors/home/home_view.h"
#include "editors/track_list/track_list.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "song/song_structure.h"
#include "song/system_texts.h"
#include "song/undo_copy.h"
#include "transport/engine_control.h"

void undoCommand(Window* window) {
    SequencerState& state = *programValues().state;
    if (!programValues().undo.available) return;
    if (refusedWhileRecording(window, state)) {
        waitForRelease();
        return;
    }
    // With the mixer open only the recording of the track being mixed comes back.
    if (programValues().view == View::mixer && (programValues().undo.pattern != state.currentPattern || programValues().undo.track != state.currentTrack)) {
        messageBox(window, kCantUndoMessage, kProgramTitle, kMbOk | kMbIconExclamation);
        return;
    }
    undo(state, programValues().undo);
    // -1 matches no pattern number, so the list no longer counts any pattern as shown.
    trackListView().shownPattern = -1;
    invalidate(window);
}

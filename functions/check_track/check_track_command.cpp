#include "functions/check_track/check_track_command.h"

#include "editors/track_list/track_list_clicks.h"
#include "files/pattern_track_files.h"
#include "functions/check_track/check_track.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "program/program_values.h"
#include "song/song_structure.h"
#include "song/system_texts.h"
#include "song/undo_copy.h"
#include "transport/engine_control.h"

namespace {

constexpr const char* kCheckTrackQuestion = "Check track?";

}  // namespace

void askAndCheckTrack(Window* window, int pattern, int track, bool withUndo) {
    SequencerState& state = *programValues().state;
    if (refusedWhileRecording(window, state)) return;
    if (!trackSlot(state, pattern, track).hasData) {
        messageBox(window, kNoDataOnTrackMessage, kProgramTitle, kMbOk | kMbIconExclamation);
        return;
    }
    if (messageBox(window, kCheckTrackQuestion, kProgramTitle, kMbOkCancel | kMbIconQuestion) != kIdOk) return;
    if (withUndo && !saveUndo(state, programValues().undo, pattern, track))
        messageBox(window, kUndoWontWorkMessage, kProgramTitle, kMbOk | kMbIconExclamation);
    {
        BusyCursor busy;
        checkTrack(state, pattern, track);
    }
    showTrack(window, pattern, track);
}

void checkTrackCommand(Window* window) {
    const SequencerState& state = *programValues().state;
    askAndCheckTrack(window, state.currentPattern, state.currentTrack, true);
}

/*
 * Refuses a command on one track while recording or when the track holds no data, showing the
 * no-data message itself and returning true whenever the command must not run.
 */
#include "functions/track_refusal/track_refusal_command.h"

#include "files/pattern_track_files.h"
#include "platform/ui/message_box.h"
#include "song/song_structure.h"
#include "song/system_texts.h"
#include "transport/engine_control.h"

bool refusedForTrack(Window* window, SequencerState& state, int pattern, int track) {
    if (refusedWhileRecording(window, state)) return true;
    if (trackSlot(state, pattern, track).hasData) return false;
    messageBox(window, kNoDataOnTrackMessage, kProgramTitle, kMbOk | kMbIconExclamation);
    return true;
}

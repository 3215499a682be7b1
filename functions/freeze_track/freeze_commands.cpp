/*
 * Runs the two freeze commands on the current track through one frame. The frame checks refusals,
 * asks for confirmation, requests a release of the track, then runs the change under EngineHalt
 * followed by resynchronise, all under a busy cursor, and finally repaints the window. The
 * quantize freeze clears the quantize memory of the track's events and zeroes its quantize
 * setting. The parameters freeze hands the slot to writeTrackParameters.
 */
#include "functions/freeze_track/freeze_commands.h"

#include "files/pattern_track_files.h"
#include "functions/freeze_track/freeze_track_function.h"
#include "functions/track_function/dialog_steps.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "song/song_structure.h"
#include "song/system_texts.h"
#include "transport/engine_control.h"
#include "transport/quantize.h"

namespace {

// The frame of both commands: refusals, the question, the undo copy and a silent track;
// then `change` with the engine halted, and the engine placed afresh in the track.
template <typename Change>
void freezeCurrentTrack(Window* window, const char* question, Change change) {
    SequencerState& state = *programValues().state;
    const int pattern = state.currentPattern;
    const int track = state.currentTrack;
    if (refusedForTrack(window, state, pattern, track)) return;
    TrackSlot& slot = trackSlot(state, pattern, track);
    if (messageBox(window, question, kProgramTitle, kMbOkCancel | kMbIconQuestion) != kIdOk) return;
    // The release is requested only after the user confirms, and before any change.
    requestTrackRelease(state, pattern, track);
    {
        BusyCursor busy;
        {
            EngineHalt halt(state);
            change(state, slot);
        }
        // Runs once EngineHalt's scope has closed, while the busy cursor is still shown.
        resynchronise(state);
    }
    invalidate(window);
}

}  // namespace

void freezeQuantizeCommand(Window* window) {
    freezeCurrentTrack(window, kFreezeQuantizeQuestion, [](SequencerState& state, TrackSlot& slot) {
        clearQuantizeMemory(state, slot.firstEvent);
        slot.quantize = 0;
    });
}

void freezeTrackParametersCommand(Window* window) {
    freezeCurrentTrack(window, kFreezeParametersQuestion,
                       [](SequencerState& state, TrackSlot& slot) { writeTrackParameters(state, slot); });
}

void FreezeTrackFunction::run(Window* window, int id, ConductorEditor) {
    // Any id other than kFreezeParametersCommand runs the quantize freeze.
    if (id == kFreezeParametersCommand) return freezeTrackParametersCommand(window);
    freezeQuantizeCommand(window);
}

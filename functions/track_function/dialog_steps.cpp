/*
 * Steps shared by the track-function dialogs: message-box refusals under the program's title, the
 * tick range taken from the function locators, and the OK path that applies a change to the
 * current track under a busy cursor and then shows the track again.
 */
#include "functions/track_function/dialog_steps.h"

#include "dialogs/function_dialog.h"
#include "dialogs/dialog_environment.h"
#include "files/pattern_track_files.h"
#include "platform/ui/system.h"
#include "platform/ui/message_box.h"
#include "program/function_locators.h"
#include "program/program_values.h"
#include "song/song_structure.h"
#include "song/system_texts.h"
#include "transport/engine_control.h"

void warn(Window* window, const char* text, unsigned icon) { messageBox(window, text, kProgramTitle, kMbOk | icon); }

bool refusedForTrack(Window* window, SequencerState& state, int pattern, int track) {
    if (refusedWhileRecording(window, state)) return true;
    // The recording refusal is checked first, so a track with no data shows only that refusal
    // while recording.
    if (trackSlot(state, pattern, track).hasData) return false;
    warn(window, kNoDataOnTrackMessage);
    return true;
}

std::optional<TickRange> functionRange(int locatorMode) {
    return locatorRange(locatorMode == 1, functionLocators.left, functionLocators.right);
}

void changeCurrentTrack(FunctionDialog& frame, int locatorCombo, int& locatorMode, const TrackChange& change) {
    Window* window = frame.environment.owner;
    SequencerState& state = *frame.environment.state;
    const int pattern = state.currentPattern;
    const int track = state.currentTrack;
    // The chosen mode is written back before the range is checked, so the caller keeps it even
    // when reversed locators stop the change.
    locatorMode = comboSelection(frame.dialog, locatorCombo);
    const std::optional<TickRange> range = functionRange(locatorMode);
    if (!range) return;
    {
        BusyCursor busy;
        change(state, *range, pattern, track);
    }
    showTrack(window, pattern, track);
}

#include "functions/check_track/check_track_command.h"

#include "dialogs/dialog_environment.h"
#include "functions/check_track/check_track.h"
#include "functions/check_track/check_track_function.h"
#include "functions/track_function/dialog_steps.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "program/program_values.h"
#include "song/system_texts.h"

namespace {

constexpr const char* kCheckTrackQuestion = "Check track?";

}  // namespace

void askAndCheckTrack(Window* window, int pattern, int track) {
    SequencerState& state = *programValues().state;
    if (refusedForTrack(window, state, pattern, track)) return;
    if (messageBox(window, kCheckTrackQuestion, kProgramTitle, kMbOkCancel | kMbIconQuestion) != kIdOk) return;
    {
        BusyCursor busy;
        checkTrack(state, pattern, track);
    }
    showTrack(window, pattern, track);
}

void checkTrackCommand(Window* window) {
    const SequencerState& state = *programValues().state;
    askAndCheckTrack(window, state.currentPattern, state.currentTrack);
}

void CheckTrackFunction::run(Window* window, int, ConductorEditor) { checkTrackCommand(window); }

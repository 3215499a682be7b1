/*
 * Menu form of Mixdown. It refuses while recording and asks first, then mixes the current pattern
 * down under a busy cursor. It warns when memory ran out and shows the result track if any merge
 * was done.
 */
#include "functions/mixdown/mixdown_command.h"

#include "dialogs/dialog_environment.h"
#include "functions/mixdown/mixdown.h"
#include "functions/mixdown/mixdown_function.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "program/program_values.h"
#include "song/chain.h"
#include "song/system_texts.h"
#include "transport/engine_control.h"

void mixdownCommand(Window* window) {
    SequencerState& state = *programValues().state;
    if (refusedWhileRecording(window, state)) return;
    if (messageBox(window, kMixdownQuestion, kProgramTitle, kMbOkCancel | kMbIconQuestion) != kIdOk) return;
    const int pattern = state.currentPattern;
    MixdownResult result;
    {
        BusyCursor busy;
        result = mixdown(state, pattern);
    }
    // Both can happen: merges done before memory ran out stay and are shown.
    if (result.outOfMemory) messageBox(window, kNotEnoughMemoryText, kProgramTitle, kMbOk | kMbIconExclamation);
    if (result.merges > 0) showTrack(window, pattern, result.track);
}

void MixdownFunction::run(Window* window, int, ConductorEditor) { mixdownCommand(window); }

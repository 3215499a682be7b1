/*
 * Runs a remix of the current track from the menu or its keys: it checks the track, asks for
 * confirmation, remixes by note number or by channel under a busy cursor, reports the outcome in a
 * message box and shows the track again. RemixFunction::run picks the channel remix only for
 * kRemixByChannelCommand; any other id remixes by note number.
 */
#include "functions/remix/remix_command.h"

#include "dialogs/dialog_environment.h"
#include "functions/remix/remix.h"
#include "functions/remix/remix_function.h"
#include "functions/track_function/dialog_steps.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "program/program_values.h"
#include "song/system_texts.h"

namespace {

void remixCommand(Window* window, bool byNote) {
    SequencerState& state = *programValues().state;
    const int pattern = state.currentPattern;
    const int track = state.currentTrack;
    if (refusedForTrack(window, state, pattern, track)) return;
    const char* question = byNote ? kRemixByNoteQuestion : kRemixByChannelQuestion;
    if (messageBox(window, question, kProgramTitle, kMbOkCancel | kMbIconQuestion) != kIdOk) return;
    RemixOutcome outcome;
    {
        // The busy cursor lives only in this block, so it is gone before any message box appears.
        BusyCursor busy;
        outcome = byNote ? remixByNote(state, pattern, track) : remixByChannel(state, pattern, track);
    }
    // Short of memory before starting is an error; every other outcome only a warning.
    const unsigned icon = outcome == RemixOutcome::notEnoughMemory ? kMbIconError : kMbIconExclamation;
    if (const char* message = remixMessage(outcome, byNote)) messageBox(window, message, kProgramTitle, kMbOk | icon);
    // Reached after every outcome, also a refusal for memory, so the view always reflects the
    // track as it now stands.
    showTrack(window, pattern, track);
}

}  // namespace

void remixByNoteCommand(Window* window) { remixCommand(window, true); }
void remixByChannelCommand(Window* window) { remixCommand(window, false); }

void RemixFunction::run(Window* window, int id, ConductorEditor) {
    if (id == kRemixByChannelCommand) return remixByChannelCommand(window);
    remixByNoteCommand(window);
}

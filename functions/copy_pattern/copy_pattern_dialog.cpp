/*
 * Shows the Copy Pattern dialog. copyPatternCommand refuses while recording, starts both fields at
 * the current pattern and runs the dialog. storeFields keeps the fields in copyValues, and ok
 * copies under a busy cursor, shows any refusal and moves the display to the destination pattern.
 */
#include "functions/copy_pattern/copy_pattern_dialog.h"

#include "dialogs/dialog_environment.h"
#include "functions/copy_pattern/copy_pattern.h"
#include "functions/copy_pattern/copy_pattern_function.h"
#include "functions/track_copy/copy_values.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "program/program_values.h"
#include "resources/track_function_templates.h"
#include "song/system_texts.h"
#include "transport/engine_control.h"

namespace {

enum Field { kSourceField = 1, kDestinationField };

void storeFields(FunctionDialog& frame, ValueField&) {
    // Both values are stored on each call, whichever field changed, so ok reads the pair as last
    // stored.
    copyValues().sourcePattern = findValueField(frame, kSourceField)->value;
    copyValues().destinationPattern = findValueField(frame, kDestinationField)->value;
}

void ok(FunctionDialog& frame) {
    Window* window = frame.environment.owner;
    SequencerState& state = *frame.environment.state;
    const CopyPatternResult result = [&] {
        BusyCursor busy;
        return copyPattern(state, copyValues().sourcePattern, copyValues().destinationPattern);
    }();
    if (const char* message = copyPatternMessage(result)) {
        // Lack of memory gets the error icon; the other refusals get an exclamation.
        const unsigned icon = result == CopyPatternResult::noMemory ? kMbIconError : kMbIconExclamation;
        messageBox(window, message, kProgramTitle, kMbOk | icon);
    }
    // This runs after a refusal too, so the display moves to the destination pattern on the
    // current track either way.
    showTrack(window, copyValues().destinationPattern, state.currentTrack);
}

constexpr FunctionDialogHooks kHooks{nullptr, storeFields, nullptr, ok, nullptr};

}  // namespace

void copyPatternCommand(Window* window) {
    SequencerState& state = *programValues().state;
    if (refusedWhileRecording(window, state)) return;
    // Both fields start at the current pattern, which copyPattern refuses as samePattern until one
    // of them is changed.
    copyValues().sourcePattern = copyValues().destinationPattern = state.currentPattern;
    FunctionDialog frame{};
    frame.templateName = "DIALOG_COPY_PAT";
    frame.hooks = &kHooks;
    frame.environment = homeDialogEnvironment(window);
    addValueField(frame, kSourceField, kCopySourcePattern, ValueFieldKind::pattern, state.currentPattern, 0, kTakePattern - 1);
    addValueField(frame, kDestinationField, kCopyDestinationPattern, ValueFieldKind::pattern, state.currentPattern, 0,
                  kTakePattern - 1);
    runFunctionDialog(frame);
}

void CopyPatternFunction::run(Window* window, int, ConductorEditor) { copyPatternCommand(window); }

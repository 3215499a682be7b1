/*
 * Runs the Internal Recording dialog through the function dialog frame. initialise shows the
 * stored source, command keeps the two radio buttons exclusive, and accept hands the choice to
 * setInternalRecording and redraws the owner.
 */
#include "setup/internal_recording_dialog.h"

#include "editors/home/program_transport.h"
#include "platform/ui/window.h"
#include "resources/setup_dialog_templates.h"
#include "transport/record_store.h"

namespace {

// Stored source values; 0 in internalRecordSource means recording is off.
constexpr uint8_t kSourceA = 1;
constexpr uint8_t kSourceB = 2;

// Any value but kSourceB, including 0, checks source A, so exactly one of the pair is checked.
void showSource(Dialog* dialog, uint8_t source) {
    setItemChecked(dialog, kInternalSourceARadio, source != kSourceB);
    setItemChecked(dialog, kInternalSourceBRadio, source == kSourceB);
}

void initialise(FunctionDialog& frame) {
    const uint8_t source = frame.environment.state->internalRecordSource;
    setItemChecked(frame.dialog, kInternalRecordingBox, source != 0);
    showSource(frame.dialog, source);
}

void command(FunctionDialog& frame, int controlId) {
    if (controlId == kInternalSourceARadio) showSource(frame.dialog, kSourceA);
    if (controlId == kInternalSourceBRadio) showSource(frame.dialog, kSourceB);
}

void accept(FunctionDialog& frame) {
    const bool on = itemChecked(frame.dialog, kInternalRecordingBox);
    // With the box unchecked, the chosen source is still passed, together with on set to false.
    const uint8_t source = itemChecked(frame.dialog, kInternalSourceBRadio) ? kSourceB : kSourceA;
    setInternalRecording(programTransport(), on, source);
    keepTransportOptions();
    if (frame.environment.owner) invalidate(frame.environment.owner);  // the thru field
}

constexpr FunctionDialogHooks kHooks{initialise, nullptr, command, accept};

}  // namespace

void internalRecordingDialog(const DialogEnvironment& environment) {
    FunctionDialog frame{};
    frame.templateName = "DIALOG_INTERNAL_REC";
    frame.hooks = &kHooks;
    frame.environment = environment;
    runFunctionDialog(frame);
}

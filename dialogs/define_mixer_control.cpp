/*
 * Opens a dialog with one controller field, bounded 0 to 127, and writes each change to the fader
 * controller at once through the changed hook; the ok hook redraws the owner window.
 */
#include "dialogs/define_mixer_control.h"

#include "platform/ui/window.h"
#include "resources/value_dialog_templates.h"

namespace {

constexpr int kFaderControllerNumber = 2;

void faderControllerChanged(FunctionDialog& frame, ValueField& field) {
    frame.environment.state->faderController = static_cast<uint8_t>(field.value);
}

void redrawMainWindow(FunctionDialog& frame) {
    // Without an owner window nothing is redrawn.
    if (frame.environment.owner) invalidate(frame.environment.owner);
}

constexpr FunctionDialogHooks kHooks{nullptr, faderControllerChanged, nullptr, redrawMainWindow, nullptr};

}  // namespace

void defineMixerControl(const DialogEnvironment& environment) {
    FunctionDialog frame{};
    frame.templateName = "DEFINE_MIXER_CTRL";
    frame.hooks = &kHooks;
    frame.environment = environment;
    addValueField(frame, kFaderControllerNumber, kFaderControlField, ValueFieldKind::controller,
                  environment.state->faderController, 0, 127);
    runFunctionDialog(frame);
}

/*
 * Runs the quantize settings dialog, keeping the tight or smart choice in a local QuantizeDialog
 * until OK. quantizeSettingsDialog seeds the strength field (0 to 100) and the swing field, whose
 * index counts from kMinSwingFactor, then runFunctionDialog drives the hooks. showMethod sets the
 * radios at the start and after each command, and accept writes the method, strength and swing
 * back only when OK is pressed.
 */
#include "setup/quantize_settings_dialog.h"

#include <algorithm>
#include <string>

#include "resources/setup_dialog_templates.h"

namespace {

enum FieldNumber { kStrength = 1, kSwing };

// The swing factors run from kMinSwingFactor to kMaxSwingFactor inclusive, hence the + 1.
constexpr int kSwingSteps = kMaxSwingFactor - kMinSwingFactor + 1;

// shownMethod is the choice on screen; the method the caller passed is written only by accept.
struct QuantizeDialog {
    QuantizeMethod* method;
    SongProgramValues* songValues;
    QuantizeMethod shownMethod;
};

// The swing factor times ten, indexed from kMinSwingFactor.
std::string swingText(int index) { return " " + std::to_string((kMinSwingFactor + index) * 10); }

QuantizeDialog& settingsOf(FunctionDialog& frame) { return *static_cast<QuantizeDialog*>(frame.context); }

void showMethod(FunctionDialog& frame) {
    const bool smart = settingsOf(frame).shownMethod == QuantizeMethod::smart;
    setItemChecked(frame.dialog, kTightQuantizeRadio, !smart);
    setItemChecked(frame.dialog, kSmartQuantizeRadio, smart);
}

void command(FunctionDialog& frame, int controlId) {
    if (controlId == kTightQuantizeRadio) settingsOf(frame).shownMethod = QuantizeMethod::tight;
    if (controlId == kSmartQuantizeRadio) settingsOf(frame).shownMethod = QuantizeMethod::smart;
    showMethod(frame);
}

void accept(FunctionDialog& frame) {
    QuantizeDialog& settings = settingsOf(frame);
    *settings.method = settings.shownMethod;
    settings.songValues->quantizeStrength = int16_t(findValueField(frame, kStrength)->value);
    // Adds kMinSwingFactor back, undoing the offset applied when the field was seeded.
    settings.songValues->swingFactor = int16_t(findValueField(frame, kSwing)->value + kMinSwingFactor);
}

constexpr FunctionDialogHooks kHooks{showMethod, nullptr, command, accept};

}  // namespace

void quantizeSettingsDialog(const DialogEnvironment& environment, QuantizeMethod& method,
                            SongProgramValues& songValues) {
    QuantizeDialog settings{&method, &songValues, method};
    FunctionDialog frame{};
    frame.templateName = "DIALOG_QUANT_SET";
    frame.hooks = &kHooks;
    frame.context = &settings;
    frame.environment = environment;
    // Values from a song file may lie anywhere; the fields show them within their range.
    addValueField(frame, kStrength, kStrengthField, ValueFieldKind::plainNumber,
                  std::clamp<int>(songValues.quantizeStrength, 0, 100), 0, 100);
    // Clamped to the factor range, then shifted so that kMinSwingFactor becomes choice index 0.
    const int swing = std::clamp<int>(songValues.swingFactor, kMinSwingFactor, kMaxSwingFactor) - kMinSwingFactor;
    static const ChoiceTexts swingTexts(kSwingSteps, swingText);
    addValueField(frame, kSwing, kSwingField, ValueFieldKind::choice, swing, 0, kSwingSteps - 1).choices =
        swingTexts.choices();
    runFunctionDialog(frame);
}

/*
 * Runs the Process Tempo Track dialog: one percentage for scaling every tempo, and a ramp's two
 * tempos and two positions. The changed hook copies each edited field into the TempoDialog context
 * or straight into the ramp kept by tempoRampValues, so ramp edits outlive the dialog even when it
 * is cancelled. Either apply button records its id and presses the frame's OK, after which the
 * apply hook runs only the change that matches that id.
 */
#include "functions/tempo_process/tempo_process_dialog.h"

#include "dialogs/function_dialog.h"
#include "dialogs/dialog_environment.h"
#include "functions/tempo_process/tempo_process.h"
#include "platform/ui/system.h"
#include "program/program_values.h"
#include "resources/pitch_tempo_templates.h"

namespace {

// The fields are numbered 2 to 6; init gives item 2, the percent field, the focus.
enum Field { kPercentField = 2, kStartTempoField, kEndTempoField, kStartPositionField, kEndPositionField };

struct TempoDialog {
    int percent = 0;
    int applied = 0;  // the button that closed it: kTempoApplyPercent, kTempoApplyRamp or none
};

void init(FunctionDialog& frame) { setItemFocus(frame.dialog, 2); }

void changed(FunctionDialog& frame, ValueField& field) {
    TempoRamp& ramp = tempoRampValues();
    switch (field.number) {
        // The percent belongs to this opening only and starts at 0 each time, unlike the ramp
        // values.
        case kPercentField: static_cast<TempoDialog*>(frame.context)->percent = field.value; return;
        case kStartTempoField: ramp.startTempo = field.value; return;
        case kEndTempoField: ramp.endTempo = field.value; return;
        case kStartPositionField: ramp.startPosition = uint32_t(field.value); return;
        case kEndPositionField: ramp.endPosition = uint32_t(field.value); return;
        default: return;
    }
}

// Either "OK" acts through the frame's own OK, which stops the timer and closes.
void command(FunctionDialog& frame, int id) {
    if (id != kTempoApplyPercent && id != kTempoApplyRamp) return;
    static_cast<TempoDialog*>(frame.context)->applied = id;
    pressDialogButton(frame.dialog, 1);
}

void apply(FunctionDialog& frame) {
    const TempoDialog& dialog = *static_cast<TempoDialog*>(frame.context);
    SequencerState& state = *frame.environment.state;
    BusyCursor busy;
    if (dialog.applied == kTempoApplyPercent) scaleTempos(state, dialog.percent);
    if (dialog.applied == kTempoApplyRamp) rampTempos(state, tempoRampValues());
}

constexpr FunctionDialogHooks kHooks{init, changed, command, apply, nullptr};

}  // namespace

TempoRamp& tempoRampValues() {
    // Made on the first call and shared by every opening; it starts at 100 to 120 over positions
    // 3072..6144.
    static TempoRamp kept;
    return kept;
}

bool processTempoTrackCommand(Window* window) {
    TempoDialog dialog;
    FunctionDialog frame{};
    frame.templateName = "DIALOG_PROCESS_TEMPO_TRK";
    frame.hooks = &kHooks;
    frame.context = &dialog;
    frame.environment = homeDialogEnvironment(window);
    // The limits are worked out once, when the dialog opens, from the tempos as they stand then.
    const PercentLimits limits = tempoPercentLimits(*programValues().state);
    const TempoRamp& ramp = tempoRampValues();
    addValueField(frame, kPercentField, kTempoPercent, ValueFieldKind::plainNumber, 0, limits.decrease, limits.increase);
    addValueField(frame, kStartTempoField, kTempoStartTempo, ValueFieldKind::plainNumber, ramp.startTempo,
                  kSlowestTempo, kFastestTempo);
    addValueField(frame, kEndTempoField, kTempoEndTempo, ValueFieldKind::plainNumber, ramp.endTempo, kSlowestTempo,
                  kFastestTempo);
    addValueField(frame, kStartPositionField, kTempoStartPosition, ValueFieldKind::position,
                  int32_t(ramp.startPosition), 0, int32_t(kLastTick));
    addValueField(frame, kEndPositionField, kTempoEndPosition, ValueFieldKind::position, int32_t(ramp.endPosition), 0,
                  int32_t(kLastTick));
    // True only when OK closed the dialog after an apply button; a plain OK leaves applied at 0,
    // so apply changed nothing and the editor need not refresh.
    return runFunctionDialog(frame) == 1 && dialog.applied != 0;
}

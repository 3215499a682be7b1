/*
 * Runs the Modify Track dialog for the current track and hands its rows to modifyTrack. One static
 * ModifyValues keeps the settings and the locator mode after the dialog closes. The changed hook
 * copies every field into it and into the shared function locators. The command hook records the
 * locator combo. The ok hook lets changeCurrentTrack call modifyTrack with the chosen tick range.
 */
#include "functions/modify_track/modify_track_dialog.h"

#include <optional>
#include <utility>

#include "dialogs/function_dialog.h"
#include "dialogs/dialog_environment.h"
#include "functions/modify_track/modify_track.h"
#include "functions/modify_track/modify_track_function.h"
#include "functions/track_function/dialog_steps.h"
#include "platform/ui/system.h"
#include "program/function_locators.h"
#include "program/program_values.h"
#include "resources/track_change_templates.h"

namespace {

// Field numbers for findValueField. They start at 1, and each must match the number passed to
// addValueField in modifyTrackCommand.
enum Field {
    kChannelField = 1,
    kTransposeField,
    kVelocityField,
    kCompressField,
    kQuantizeField,
    kChannelSwitchField,
    kTransposeSwitchField,
    kVelocitySwitchField,
    kCompressSwitchField,
    kQuantizeSwitchField,
    kLeftField,
    kRightField,
};

// Kept between uses while the program runs; the switches only while the dialog is open.
struct ModifyValues {
    ModifyTrackSettings settings;
    int locatorMode = 0;  // 0 the whole track, 1 "Part Modify"
};

ModifyValues& values() {
    static ModifyValues kept;
    return kept;
}

void init(FunctionDialog& frame) {
    comboAddString(frame.dialog, kModifyLocatorCombo, "OFF");
    comboAddString(frame.dialog, kModifyLocatorCombo, "Part Modify");
    comboSetSelection(frame.dialog, kModifyLocatorCombo, values().locatorMode);
}

// Reads every field on each change, whichever one moved, so the kept settings and the shared
// locators mirror the whole dialog.
void changed(FunctionDialog& frame, ValueField&) {
    ModifyTrackSettings& s = values().settings;
    const auto value = [&frame](int number) { return findValueField(frame, number)->value; };
    s.channel = value(kChannelField);
    s.transpose = value(kTransposeField);
    s.velocity = value(kVelocityField);
    s.compress = value(kCompressField);
    s.quantize = value(kQuantizeField);
    s.channelOn = value(kChannelSwitchField) != 0;
    s.transposeOn = value(kTransposeSwitchField) != 0;
    s.velocityOn = value(kVelocitySwitchField) != 0;
    s.compressOn = value(kCompressSwitchField) != 0;
    s.quantizeOn = value(kQuantizeSwitchField) != 0;
    functionLocators.left = value(kLeftField);
    functionLocators.right = value(kRightField);
}

void command(FunctionDialog& frame, int id) {
    if (id == kModifyLocatorCombo) values().locatorMode = comboSelection(frame.dialog, id);
}

// The lambda holds the kept values by reference, so it sees the settings as they stand when
// changeCurrentTrack calls it. The quantize settings are read from the program values at that
// moment.
void ok(FunctionDialog& frame) {
    ModifyValues& v = values();
    changeCurrentTrack(frame, kModifyLocatorCombo, v.locatorMode,
                       [&v](SequencerState& state, TickRange range, int pattern, int track) {
                           modifyTrack(state, v.settings, quantizeSettings(programValues()), range.from, range.to,
                                       pattern, track);
                       });
}

constexpr FunctionDialogHooks kHooks{init, changed, command, ok, nullptr};

}  // namespace

void modifyTrackCommand(Window* window) {
    SequencerState& state = *programValues().state;
    if (refusedForTrack(window, state, state.currentPattern, state.currentTrack)) return;
    ModifyTrackSettings& s = values().settings;
    // The switches are reset to off on every opening, while the row values stay from the last use.
    // The switch fields below likewise start at 0.
    s.channelOn = s.transposeOn = s.velocityOn = s.compressOn = s.quantizeOn = false;
    FunctionDialog frame{};
    frame.templateName = "DIALOG_MODIFY_TRK";
    frame.hooks = &kHooks;
    frame.environment = homeDialogEnvironment(window);
    frame.offsets = askPositionOffsets(frame.environment, mainViewShown(), programValues().preferences.actualPosition);
    // These ranges match what modifyTrack and the verb accept. The channel is stored as 0..15.
    addValueField(frame, kChannelField, kModifyChannel, ValueFieldKind::track, s.channel, 0, 15);
    addValueField(frame, kTransposeField, kModifyTranspose, ValueFieldKind::plainNumber, s.transpose, -kMaxTranspose,
                  kMaxTranspose);
    addValueField(frame, kVelocityField, kModifyVelocity, ValueFieldKind::plainNumber, s.velocity, kMinVelocity, 127);
    addValueField(frame, kCompressField, kModifyCompress, ValueFieldKind::plainNumber, s.compress, 0, kMaxCompress);
    // The quantize row runs from kNoQuantize, the row's NO, up to kMaxQuantize.
    addValueField(frame, kQuantizeField, kModifyQuantize, ValueFieldKind::noteValue, s.quantize, kNoQuantize,
                  kMaxQuantize);
    // The five on/off switch fields start at 0, so no row applies until the user switches it on.
    for (const auto [number, id] : {std::pair{kChannelSwitchField, kModifyChannelSwitch},
                                    {kTransposeSwitchField, kModifyTransposeSwitch},
                                    {kVelocitySwitchField, kModifyVelocitySwitch},
                                    {kCompressSwitchField, kModifyCompressSwitch},
                                    {kQuantizeSwitchField, kModifyQuantizeSwitch}})
        addValueField(frame, number, id, ValueFieldKind::onOff, 0, 0, 1);
    // The locators edit the shared functionLocators, which the changed hook writes back on every
    // change.
    addValueField(frame, kLeftField, kModifyLeftLocator, ValueFieldKind::position, functionLocators.left, 0, kLastTick);
    addValueField(frame, kRightField, kModifyRightLocator, ValueFieldKind::position, functionLocators.right, 0,
                  kLastTick);
    runFunctionDialog(frame);
}

void ModifyTrackFunction::run(Window* window, int, ConductorEditor) { modifyTrackCommand(window); }

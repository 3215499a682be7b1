/*
 * Runs the Change Note Length dialog and hands its values to changeNoteLength. A static
 * NoteLengthValues keeps the operation, length and locator mode between openings. The changed hook
 * copies the length and the locators, the command hook tracks the radio buttons and the locator
 * combo, and the ok hook lets changeCurrentTrack call changeNoteLength with the chosen tick range.
 */
#include "functions/note_length/note_length_dialog.h"

#include <iterator>
#include <optional>

#include "dialogs/function_dialog.h"
#include "dialogs/dialog_environment.h"
#include "functions/note_length/note_length.h"
#include "functions/note_length/note_length_function.h"
#include "functions/track_function/dialog_steps.h"
#include "platform/ui/system.h"
#include "program/function_locators.h"
#include "program/program_values.h"
#include "resources/track_change_templates.h"

namespace {

enum Field { kLengthField = 1, kLeftField, kRightField };

// These buttons are in NoteLengthOperation order, minimum first. init indexes this table by the
// operation, and command turns a button's index back into one, so the two orders must stay the
// same.
constexpr int kOperationButtons[] = {kNoteLengthMinimum, kNoteLengthMaximum, kNoteLengthAdd, kNoteLengthSub,
                                     kNoteLengthFixed};

// Kept between uses while the program runs.
struct NoteLengthValues {
    NoteLengthOperation operation = NoteLengthOperation::minimum;
    int32_t length = 0;
    int locatorMode = 0;  // 0 the whole track, 1 "Part Change"
};

NoteLengthValues& values() {
    static NoteLengthValues kept;
    return kept;
}

void init(FunctionDialog& frame) {
    const NoteLengthValues& v = values();
    // kNoteLengthMinimum and kNoteLengthFixed are the first and last buttons and bound the radio
    // group.
    checkRadioButton(frame.dialog, kNoteLengthMinimum, kNoteLengthFixed, kOperationButtons[int(v.operation)]);
    comboAddString(frame.dialog, kNoteLengthLocatorCombo, "OFF");
    comboAddString(frame.dialog, kNoteLengthLocatorCombo, "Part Change");
    comboSetSelection(frame.dialog, kNoteLengthLocatorCombo, v.locatorMode);
}

// The locators go to the shared functionLocators, which the Modify Track dialog also edits.
void changed(FunctionDialog& frame, ValueField&) {
    values().length = findValueField(frame, kLengthField)->value;
    functionLocators.left = findValueField(frame, kLeftField)->value;
    functionLocators.right = findValueField(frame, kRightField)->value;
}

void command(FunctionDialog& frame, int id) {
    if (id == kNoteLengthLocatorCombo) values().locatorMode = comboSelection(frame.dialog, id);
    for (int i = 0; i < int(std::size(kOperationButtons)); ++i)
        if (id == kOperationButtons[i]) {
            // The index in kOperationButtons is the operation: kNoteLengthAdd at index 2 gives
            // add.
            values().operation = NoteLengthOperation(i);
            checkRadioButton(frame.dialog, kNoteLengthMinimum, kNoteLengthFixed, id);
        }
}

void ok(FunctionDialog& frame) {
    NoteLengthValues& v = values();
    changeCurrentTrack(frame, kNoteLengthLocatorCombo, v.locatorMode,
                       [&v](SequencerState& state, TickRange range, int pattern, int track) {
                           // The length field never goes below 0, so the cast to uint32_t keeps
                           // its value.
                           changeNoteLength(state, v.operation, uint32_t(v.length), range.from, range.to, pattern,
                                            track);
                       });
}

constexpr FunctionDialogHooks kHooks{init, changed, command, ok, nullptr};

}  // namespace

void changeNoteLengthCommand(Window* window) {
    SequencerState& state = *programValues().state;
    // The dialog does not open when the current track is refused.
    if (refusedForTrack(window, state, state.currentPattern, state.currentTrack)) return;
    FunctionDialog frame{};
    frame.templateName = "DIALOG_CHANGE_NOTE_LEN";
    frame.hooks = &kHooks;
    frame.environment = homeDialogEnvironment(window);
    frame.offsets = askPositionOffsets(frame.environment, mainViewShown(), programValues().preferences.actualPosition);
    // The length is shown against a reference position taken from the state and the main view.
    addValueField(frame, kLengthField, kNoteLengthValue, ValueFieldKind::length, values().length, 0, kLastTick)
        .reference = lengthReferencePosition(state, mainViewShown());
    addValueField(frame, kLeftField, kNoteLengthLeftLocator, ValueFieldKind::position, functionLocators.left, 0,
                  kLastTick);
    addValueField(frame, kRightField, kNoteLengthRightLocator, ValueFieldKind::position, functionLocators.right, 0,
                  kLastTick);
    runFunctionDialog(frame);
}

void NoteLengthFunction::run(Window* window, int, ConductorEditor) { changeNoteLengthCommand(window); }

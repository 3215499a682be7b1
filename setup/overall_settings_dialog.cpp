/*
 * Builds and runs the overall settings dialog on a FunctionDialog frame. overallSettingsDialog
 * adds one value field per setting, seeds each from the sequencer state or the program values and
 * forces it into its range, then hands the frame to runFunctionDialog. The hooks table connects
 * the frame's events to this file: initialise fills the check boxes and transpose lists, changed
 * writes each field as soon as it moves, command handles the mouse-button radios and filter boxes,
 * and writeTransposeLists copies the list selections back. Writes to the state block happen inside
 * an EngineHalt scope because the engine reads those fields while playing.
 */
#include "setup/overall_settings_dialog.h"

#include <string>

#include "files/device_names_file.h"
#include "jack_transport/jack_transport.h"
#include "platform/ui/message_box.h"
#include "program/autosave_interval.h"
#include "program/program_values.h"
#include "resources/setup_dialog_templates.h"
#include "song/name_tables.h"
#include "song/system_texts.h"
#include "transport/engine_control.h"

namespace {

// Identifies each value field to changed and store; the numbers start at 1 and are what
// addValueField records as the field's number.
enum FieldNumber {
    kController1 = 1,
    kController2,
    kClickPort,
    kClickChannel,
    kClickNote,
    kClickVelocity,
    kThruOff,
    kRemapFrom,
    kRemapTo,
    kAutosave,
    kJackTransport,
    kUndoMode,
};

// Stored in the controller bytes to mean no controller; the dialog shows it as -1.
constexpr uint8_t kNoController = 0xFF;
// Stored in thruOffChannel to mean no channel; the dialog shows it as index 0, the " -- " entry.
constexpr uint8_t kNoChannel = 0xFF;
constexpr int kNotes = 128;
constexpr const char* kPortNames[] = {" A", " B"};
constexpr const char* kUndoModes[] = {" history", " one step"};

// Pairs a check box with the state byte it mirrors, so initialise and command handle every filter
// box, and the remap switch, through one table.
struct FilterBox {
    int controlId;
    uint8_t SequencerState::*field;
};

constexpr FilterBox kFilterBoxes[] = {
    {kFilterNotesBox, &SequencerState::filterNotes},
    {kFilterPolyPressureBox, &SequencerState::filterPolyPressure},
    {kFilterChannelPressureBox, &SequencerState::filterChannelPressure},
    {kFilterProgramBox, &SequencerState::filterProgram},
    {kFilterPitchWheelBox, &SequencerState::filterPitchWheel},
    {kFilterSysexBox, &SequencerState::filterSysex},
    {kRemapOnBox, &SequencerState::remapOn},
};

// " -- " for no channel (index 0), then channels 1 to 16.
std::string thruOffText(int index) { return index == 0 ? " -- " : " " + std::to_string(index); }

// Any stored value above 127, kNoController included, shows as -1, and storedController turns any
// negative value back into kNoController. Example: 0xFF shows as -1, and 7 stays 7 both ways.
int controllerValue(uint8_t stored) { return stored > 127 ? -1 : stored; }
uint8_t storedController(int32_t value) { return value < 0 ? kNoController : uint8_t(value); }

// The context is the SongProgramValues that overallSettingsDialog was given, so it is valid only
// while that dialog runs.
SongProgramValues& songValuesOf(FunctionDialog& frame) { return *static_cast<SongProgramValues*>(frame.context); }

// One radio is checked at a time: any increaseButton other than kRightButton counts as left.
void showMouseButtons(Dialog* dialog) {
    setItemChecked(dialog, kLeftIncreasesRadio, increaseButton != kRightButton);
    setItemChecked(dialog, kRightIncreasesRadio, increaseButton == kRightButton);
}

// A check box is ticked when its byte is nonzero; each list gets one row per channel, numbered
// from 1, selected where that channel is kept out of song transpose.
void initialise(FunctionDialog& frame) {
    const SequencerState& state = *frame.environment.state;
    for (const FilterBox& box : kFilterBoxes) setItemChecked(frame.dialog, box.controlId, state.*box.field != 0);
    const int lists[kPortCount] = {kNoTransposeListA, kNoTransposeListB};
    for (int port = 0; port < kPortCount; ++port) {
        for (int c = 0; c < kChannelCount; ++c) {
            listAddString(frame.dialog, lists[port], std::to_string(c + 1));
            listSetSelected(frame.dialog, lists[port], c, state.noSongTranspose[port][c] != 0);
        }
    }
    showMouseButtons(frame.dialog);
}

// The field's value into the state block; the engine must be halted.
void store(SequencerState& state, const ValueField& field) {
    const int32_t v = field.value;
    switch (field.number) {
        case kController1: state.filterController1 = storedController(v); break;
        case kController2: state.filterController2 = storedController(v); break;
        case kClickPort: state.clickPort = uint8_t(v); break;
        case kClickChannel: state.clickChannel = uint8_t(v); break;
        case kClickNote: state.clickNote = uint8_t(v); break;
        case kClickVelocity: state.clickVelocity = uint8_t(v); break;
        // Field value 0 means no channel, and values 1 and up store channel value - 1. Example:
        // choosing " 5" stores 4.
        case kThruOff: state.thruOffChannel = v == 0 ? kNoChannel : uint8_t(v - 1); break;
        case kRemapFrom: state.remapFrom = uint8_t(v); break;
        case kRemapTo: state.remapTo = uint8_t(v); break;
        default: break;
    }
}

// Autosave, undo mode and JACK transport live outside the state block, so they return before the
// engine is halted.
void changed(FunctionDialog& frame, ValueField& field) {
    if (field.number == kAutosave) {
        autosaveSeconds() = field.value;
        return;
    }
    if (field.number == kUndoMode) {
        setOneStep(programValues().history, field.value == 1);
        return;
    }
    if (field.number == kJackTransport) {
        const DialogEnvironment& environment = frame.environment;
        // A non-null text from chooseJackTransport is shown in a warning box; the current tempo in
        // hundredths is passed along with the new mode.
        if (const char* told = chooseJackTransport(*environment.state, JackTransportMode(field.value),
                                                   environment.timebase->tempoHundredths))
            messageBox(environment.owner, told, kProgramTitle, kMbOk | kMbIconExclamation);
        return;
    }
    SequencerState& state = *frame.environment.state;
    {
        EngineHalt engine(state);  // the engine reads these as input arrives and as it plays
        // Once the halt ends, a new click note is sent as a note-on preview: status 0x90 plus the
        // click channel (channel 9 gives 0x99), on the click port.
        store(state, field);
    }
    // A new click note is heard at once.
    if (field.number == kClickNote)
        postPreview(state, uint8_t(0x90 + state.clickChannel), state.clickNote, state.clickVelocity, state.clickPort);
}

// The global increaseButton and the song's copy change together; the decrease button is set to the
// other button.
void setIncreaseButton(FunctionDialog& frame, int button) {
    increaseButton = button;
    songValuesOf(frame).increaseButton = int16_t(button);
    songValuesOf(frame).decreaseButton = int16_t(button == kRightButton ? kLeftButton : kRightButton);
    showMouseButtons(frame.dialog);
}

// The radios return early. At most one table entry matches a control, and its byte becomes 1 or 0
// under its own halt.
void command(FunctionDialog& frame, int controlId) {
    if (controlId == kLeftIncreasesRadio) return setIncreaseButton(frame, kLeftButton);
    if (controlId == kRightIncreasesRadio) return setIncreaseButton(frame, kRightButton);
    SequencerState& state = *frame.environment.state;
    for (const FilterBox& box : kFilterBoxes) {
        if (box.controlId != controlId) continue;
        EngineHalt engine(state);
        state.*box.field = itemChecked(frame.dialog, controlId) ? 1 : 0;
    }
}

// Reads every row of both lists under a single halt, overwriting every noSongTranspose byte rather
// than only the changed ones.
void writeTransposeLists(FunctionDialog& frame) {
    SequencerState& state = *frame.environment.state;
    const int lists[kPortCount] = {kNoTransposeListA, kNoTransposeListB};
    EngineHalt engine(state);
    for (int port = 0; port < kPortCount; ++port)
        for (int c = 0; c < kChannelCount; ++c)
            state.noSongTranspose[port][c] = listSelected(frame.dialog, lists[port], c) ? 1 : 0;
}

// The fourth hook, writeTransposeLists, is the one that runs when OK closes the dialog.
constexpr FunctionDialogHooks kHooks{initialise, changed, command, writeTransposeLists};

// A value from a song file may lie anywhere; the field shows one within its range.
int32_t within(int value, int low, int high) { return value < low || value > high ? low : value; }

}  // namespace

// Starting values go through within, which replaces an out-of-range value with the low bound
// rather than the nearest one: a stored click velocity of 0 shows as 1, and 200 also shows as 1.
void overallSettingsDialog(const DialogEnvironment& environment, SongProgramValues& songValues) {
    const SequencerState& state = *environment.state;
    FunctionDialog frame{};
    frame.templateName = "DIALOG_OVERALL_SETTINGS";
    frame.hooks = &kHooks;
    frame.context = &songValues;
    frame.environment = environment;
    using K = ValueFieldKind;
    addValueField(frame, kController1, kFilterControllerField1, K::controller, controllerValue(state.filterController1),
                  -1, 127);
    addValueField(frame, kController2, kFilterControllerField2, K::controller, controllerValue(state.filterController2),
                  -1, 127);
    addValueField(frame, kClickPort, kClickPortField, K::choice, within(state.clickPort, 0, 1), 0, 1).choices =
        kPortNames;
    addValueField(frame, kClickChannel, kClickChannelField, K::track, within(state.clickChannel, 0, 15), 0, 15);
    // These static locals are built on the first call and reused by every later opening of the
    // dialog.
    static const ChoiceTexts noteTexts(kNotes, noteText);
    static const ChoiceTexts thruOffTexts(kChannelCount + 1, thruOffText);
    addValueField(frame, kClickNote, kClickNoteField, K::choice, within(state.clickNote, 0, 127), 0, 127).choices =
        noteTexts.choices();
    addValueField(frame, kClickVelocity, kClickVelocityField, K::plainNumber, within(state.clickVelocity, 1, 127), 1,
                  127);
    // A stored channel below kChannelCount shows as its number plus one; anything else, kNoChannel
    // included, shows as 0.
    const int thruOff = state.thruOffChannel < kChannelCount ? state.thruOffChannel + 1 : 0;
    addValueField(frame, kThruOff, kThruOffChannelField, K::choice, thruOff, 0, kChannelCount).choices =
        thruOffTexts.choices();
    addValueField(frame, kRemapFrom, kRemapFromField, K::controller, within(state.remapFrom, 0, 127), 0, 127);
    addValueField(frame, kRemapTo, kRemapToField, K::controller, within(state.remapTo, 0, 127), 0, 127);
    addValueField(frame, kAutosave, kAutosaveField, K::plainNumber,
                  within(autosaveSeconds(), 0, kMaxAutosaveSeconds), 0, kMaxAutosaveSeconds);
    addValueField(frame, kJackTransport, kJackTransportField, K::choice,
                  within(state.jackTransport.mode.load(), 0, kJackTransportModes - 1), 0, kJackTransportModes - 1)
        .choices = kJackTransportChoices;
    addValueField(frame, kUndoMode, kUndoModeField, K::choice, programValues().history.oneStep ? 1 : 0, 0, 1).choices =
        kUndoModes;
    runFunctionDialog(frame);
}

// Only kRightButton chooses right; any other stored value gives left.
void applySongMouseButtons(SongProgramValues& songValues) {
    increaseButton = songValues.increaseButton == kRightButton ? kRightButton : kLeftButton;
}

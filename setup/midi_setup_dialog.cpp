/*
 * Runs the MIDI / Memory Setup dialog. midiSetupDialog refreshes the device lists, adds three
 * value fields for memory, timer and undo, and runs the frame with hooks that fill and read the
 * controls. initialise fills the port combos from the output list, the input combo from the input
 * list, and the channel lists from the caller's array held in MidiSetup. accept writes the marks
 * back, stores the chosen device names and reopens the devices, then applies memory, undo and
 * timer changes, reporting each failure in its own message box.
 */
#include "setup/midi_setup_dialog.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "driver/device_open.h"
#include "files/device_names_file.h"
#include "files/settings_file.h"
#include "platform/ui/message_box.h"
#include "program/program_values.h"
#include "resources/setup_dialog_templates.h"
#include "song/system_texts.h"
#include "transport/engine_control.h"

namespace {

// Numbers of the three value fields, shared by addValueField and findValueField; they are not
// control ids.
constexpr int kMemoryNumber = 1;
constexpr int kTimerNumber = 2;
constexpr int kUndoMemoryNumber = 3;
// A memory choice of this many segments or more asks for confirmation; through memoryText, that is
// " 110.000" events and up.
constexpr int kManySegments = 11;

// Points at the caller's [kPortCount][kChannelCount] array, row 0 for port A and row 1 for port B,
// so accept writes the marks straight into it.
struct MidiSetup {
    bool (*generalMidiChannels)[kChannelCount];
};

// Segments as thousands of events: 10 segments show " 100.000".
std::string memoryText(int segments) { return " " + std::to_string(segments * 10) + ".000"; }

// The list's entries; a remembered device that is not listed now follows them, marked
// missing, and stays chosen.
void fillDeviceCombo(Dialog* dialog, int id, const MidiDeviceCaps* list, int16_t count, int16_t choice,
                     const char* remembered) {
    // Entry 0 is always "No device", and list entry i lands at combo index i, so a stored choice
    // maps directly. For count 3 the missing entry goes to index 3; for count 0 or 1 it goes to
    // index 1. A choice of 0 with a remembered name counts as missing, and an out-of-range choice
    // selects entry 0.
    comboClear(dialog, id);
    comboAddString(dialog, id, kNoDeviceName);
    for (int16_t i = 1; i < count; ++i) comboAddString(dialog, id, deviceEntryName(list, count, i));
    const bool missing = choice < 1 && remembered[0];
    if (missing) comboAddString(dialog, id, std::string(remembered) + kMissingDeviceMark);
    comboSetSelection(dialog, id, missing ? std::max<int>(count, 1) : choice >= 0 && choice < count ? choice : 0);
}

// The state's name for a choice: the device chosen in a combo box, "" for "No device"; the
// missing device's entry keeps the remembered name.
void chosenName(const Dialog* dialog, int id, const MidiDeviceCaps* list, int16_t count,
                char (&name)[kDeviceNameLength]) {
    const int selection = comboSelection(dialog, id);
    // An index at or past max(count, 1) is the missing device's entry, so the stored name is left
    // as it was.
    if (selection >= std::max<int>(count, 1)) return;
    const std::string chosen = deviceEntryName(list, count, int16_t(selection));
    // Zeroing first and copying at most kDeviceNameLength - 1 bytes keeps the name terminated even
    // when the entry is longer.
    std::memset(name, 0, kDeviceNameLength);
    chosen.copy(name, kDeviceNameLength - 1);
}

void fillChannelList(Dialog* dialog, int id, const bool (&marked)[kChannelCount]) {
    for (int c = 0; c < kChannelCount; ++c) {
        listAddString(dialog, id, std::to_string(c + 1));
        listSetSelected(dialog, id, c, marked[c]);
    }
}

void initialise(FunctionDialog& frame) {
    SequencerState& state = *frame.environment.state;
    auto& setup = *static_cast<MidiSetup*>(frame.context);
    fillDeviceCombo(frame.dialog, kPortACombo, state.outputDeviceList, state.outputDeviceCount, state.portAChoice,
                    state.portAName);
    fillDeviceCombo(frame.dialog, kPortBCombo, state.outputDeviceList, state.outputDeviceCount, state.portBChoice,
                    state.portBName);
    fillDeviceCombo(frame.dialog, kInputCombo, state.inputDeviceList, state.inputDeviceCount, state.inputChoice,
                    state.inputName);
    fillChannelList(frame.dialog, kSoundSetListA, setup.generalMidiChannels[0]);
    fillChannelList(frame.dialog, kSoundSetListB, setup.generalMidiChannels[1]);
}

// The box's first line as it always was, then why.
void report(Window* owner, const char* text, const char* reason) {
    const std::string shown = reason[0] ? std::string(text) + "\n" + reason : std::string(text);
    messageBox(owner, shown, kProgramTitle, kMbOk | kMbIconError);
}

// The names are written into the state before reopenDevices is called with it. When that call
// returns false, only the generic box shows and the failure bits are not read. Otherwise each set
// bit gets its own box, up to five, with openFailure 0, 1 and 2 for port A, port B and the input.
void reopenChosenDevices(FunctionDialog& frame) {
    SequencerState& state = *frame.environment.state;
    chosenName(frame.dialog, kPortACombo, state.outputDeviceList, state.outputDeviceCount, state.portAName);
    chosenName(frame.dialog, kPortBCombo, state.outputDeviceList, state.outputDeviceCount, state.portBName);
    chosenName(frame.dialog, kInputCombo, state.inputDeviceList, state.inputDeviceCount, state.inputName);
    Window* owner = frame.environment.owner;
    if (!reopenDevices(state)) return report(owner, kSetupNotAnswered, "");
    const uint8_t failed = state.deviceSetupResult.load();
    if (failed & kSetupOpenFailedA) report(owner, kOpenFailedPortA, state.openFailure[0]);
    if (failed & kSetupPrepareFailedA) report(owner, kPrepareFailedPortA, state.openFailure[0]);
    if (failed & kSetupOpenFailedB) report(owner, kOpenFailedPortB, state.openFailure[1]);
    if (failed & kSetupPrepareFailedB) report(owner, kPrepareFailedPortB, state.openFailure[1]);
    if (failed & kSetupInputFailed) report(owner, kOpenFailedInput, state.openFailure[2]);
}

void accept(FunctionDialog& frame) {
    SequencerState& state = *frame.environment.state;
    auto& setup = *static_cast<MidiSetup*>(frame.context);
    // By the time the memory question below can keep the box open, these marks and the reopened
    // devices are already in place.
    for (int c = 0; c < kChannelCount; ++c) {
        setup.generalMidiChannels[0][c] = listSelected(frame.dialog, kSoundSetListA, c);
        setup.generalMidiChannels[1][c] = listSelected(frame.dialog, kSoundSetListB, c);
    }
    reopenChosenDevices(frame);

    Window* owner = frame.environment.owner;
    const int16_t segments = int16_t(findValueField(frame, kMemoryNumber)->value);
    // The restart notice shows on every change of memory. Answering No to the question for 11 or
    // more segments keeps the box open and leaves segmentsRequested unchanged.
    if (segments != state.segmentsRequested) {
        messageBox(owner, kRestartForMemory, kProgramTitle, kMbOk | kMbIconExclamation);
        if (segments >= kManySegments &&
            messageBox(owner, kManyEventsQuestion, kProgramTitle, kMbYesNo | kMbIconQuestion) == kIdNo) {
            frame.keepOpen = true;
            return;
        }
        state.segmentsRequested = segments;
    }
    // The oldest steps go at once when the history no longer fits.
    setHistoryCap(programValues().history, size_t(findValueField(frame, kUndoMemoryNumber)->value) << 20);
    const uint16_t timerMs = uint16_t(findValueField(frame, kTimerNumber)->value);
    // The timer restarts only when the value changed; if the restart fails, the new delay stays in
    // the state.
    if (timerMs != state.timerDelayMs) {
        state.timerDelayMs = timerMs;
        if (!restartTimer(state)) report(owner, kSetupNotAnswered, "");
    }
}

constexpr FunctionDialogHooks kHooks{initialise, nullptr, nullptr, accept};

}  // namespace

std::string setupHint(const SequencerState& state) {
    // Only port A's and the input's failures are looked at, port A first, so port B's reason never
    // shows here. For a port A failure, the text ends with "Port A did not open. " followed by the
    // reason.
    const char* reason = state.openFailure[0][0] ? state.openFailure[0] : state.openFailure[2];
    if (!reason[0]) return kMidiSetupHint;
    const char* which = reason == state.openFailure[0] ? "Port A" : "The MIDI input";
    return std::string(kMidiSetupHint) + "\n\n" + which + " did not open. " + reason;
}

bool midiSetupDialog(const DialogEnvironment& environment, bool (&generalMidiChannels)[kPortCount][kChannelCount]) {
    // Lists the device thread has not finished may be in the middle of being rebuilt: the box
    // opens only on lists it has handed over.
    if (!listDevicesAfresh(*environment.state)) {
        report(environment.owner, kSetupNotAnswered, "");
        return false;
    }
    const SequencerState& state = *environment.state;
    MidiSetup setup{generalMidiChannels};
    FunctionDialog frame{};
    frame.templateName = "DIALOG_MIDI_SETUP";
    frame.hooks = &kHooks;
    frame.context = &setup;
    frame.environment = environment;
    // A damaged settings file may hold any number; the fields show values in their range.
    const int maxSegments = std::clamp<int>(state.segmentsAvailable, 1, kMaxSegments);
    // The requested count is clamped into 1 to maxSegments. For example, 0 segments available
    // gives maxSegments 1, so the field shows one segment whatever was requested.
    ValueField& memory = addValueField(frame, kMemoryNumber, kMemoryField, ValueFieldKind::choice,
                                       std::clamp<int>(state.segmentsRequested, 1, maxSegments), 1, maxSegments);
    static const ChoiceTexts memoryTexts(kMaxSegments + 1, memoryText);
    memory.choices = memoryTexts.choices();
    const int timerMs = std::clamp<int>(state.timerDelayMs, kMinTimerDelayMs, kMaxTimerDelayMs);
    addValueField(frame, kTimerNumber, kTimerField, ValueFieldKind::plainNumber, timerMs, kMinTimerDelayMs,
                  kMaxTimerDelayMs);
    // Bytes become whole megabytes by a right shift of 20, which drops any remainder, so a cap of
    // 1.5 MB shows 1. accept shifts the field value back left by 20.
    const int undoMegabytes = int(programValues().history.capBytes >> 20);
    addValueField(frame, kUndoMemoryNumber, kUndoMemoryField, ValueFieldKind::plainNumber, undoMegabytes,
                  int(kMinHistoryMegabytes), int(kMaxHistoryMegabytes));
    // True only when the frame ends with result 1, the same number as the OK button's id.
    return runFunctionDialog(frame) == 1;
}

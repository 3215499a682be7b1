/*
 * Defines the four Options dialogs (MIDI / Memory Setup, Overall Settings, Quantize Settings and
 * Internal Recording) as constant control tables whose ids come from SetupControl.
 * findSetupDialogTemplate scans the one template table by exact name, so a caller must pass the
 * name strings spelled as here. Row counts are taken with std::size from the arrays themselves,
 * which keeps each template in step with its table when rows are added or removed.
 */
#include "resources/setup_dialog_templates.h"

#include "resources/template_search.h"

#include <iterator>

namespace {

using C = ControlKind;

// fillDeviceCombo in the MIDI setup dialog fills the three device combo boxes, and the two list
// boxes get one entry per channel. The three empty Static fields with ids are the controls that
// dialog attaches its memory, timer and undo value fields to.
constexpr DialogControl kMidiSetup[] = {
    {-1, C::Static, "Port A to:", 8, 10, 50, 10},
    {kPortACombo, C::ComboBox, "", 60, 8, 190, 14},
    {-1, C::Static, "Port B to:", 8, 28, 50, 10},
    {kPortBCombo, C::ComboBox, "", 60, 26, 190, 14},
    {-1, C::Static, "Input from:", 8, 46, 50, 10},
    {kInputCombo, C::ComboBox, "", 60, 44, 190, 14},
    {-1, C::GroupBox, "General MIDI Sound Set", 8, 64, 120, 96},
    {-1, C::Static, "Port A", 14, 76, 50, 10},
    {kSoundSetListA, C::ListBox, "", 14, 88, 50, 66},
    {-1, C::Static, "Port B", 72, 76, 50, 10},
    {kSoundSetListB, C::ListBox, "", 72, 88, 50, 66},
    {-1, C::Static, "Allocate memory for:", 136, 70, 110, 10},
    {kMemoryField, C::Static, "", 136, 82, 50, 12},
    {-1, C::Static, "Events", 192, 84, 50, 10},
    {-1, C::Static, "Timer Resolution", 136, 102, 110, 10},
    {kTimerField, C::Static, "", 136, 114, 30, 12},
    {-1, C::Static, "Milliseconds", 172, 116, 70, 10},
    {-1, C::Static, "Undo history", 136, 134, 110, 10},
    {kUndoMemoryField, C::Static, "", 136, 146, 30, 12},
    {-1, C::Static, "MB", 172, 148, 70, 10},
    {1, C::DefaultButton, "OK", 136, 168, 50, 14},
    {2, C::PushButton, "CANCEL", 196, 168, 50, 14},
};

// Only an OK button is laid out here, with no control of id 2. Rows with id -1 are labels and
// group frames; several share that id, so they cannot be told apart by it.
constexpr DialogControl kOverallSettings[] = {
    {-1, C::GroupBox, "Input Filter", 6, 4, 96, 112},
    {kFilterNotesBox, C::CheckBox, "Notes", 12, 16, 84, 10},
    {kFilterPolyPressureBox, C::CheckBox, "Poly Press", 12, 28, 84, 10},
    {kFilterChannelPressureBox, C::CheckBox, "Channel Press", 12, 40, 84, 10},
    {kFilterProgramBox, C::CheckBox, "Program", 12, 52, 84, 10},
    {kFilterPitchWheelBox, C::CheckBox, "Pitch Wheel", 12, 64, 84, 10},
    {kFilterSysexBox, C::CheckBox, "Sys Ex", 12, 76, 84, 10},
    {kFilterControllerField1, C::Static, "", 12, 88, 84, 11},
    {kFilterControllerField2, C::Static, "", 12, 101, 84, 11},
    {-1, C::GroupBox, "Disable Song Mode Transpose", 108, 4, 122, 112},
    {-1, C::Static, "Port A", 116, 16, 48, 10},
    {kNoTransposeListA, C::ListBox, "", 116, 28, 48, 82},
    {-1, C::Static, "Port B", 174, 16, 48, 10},
    {kNoTransposeListB, C::ListBox, "", 174, 28, 48, 82},
    {-1, C::GroupBox, "MIDI Click", 236, 4, 94, 70},
    {-1, C::Static, "Port", 242, 17, 36, 10},
    {kClickPortField, C::Static, "", 282, 16, 40, 11},
    {-1, C::Static, "Channel", 242, 31, 36, 10},
    {kClickChannelField, C::Static, "", 282, 30, 40, 11},
    {-1, C::Static, "Note", 242, 45, 36, 10},
    {kClickNoteField, C::Static, "", 282, 44, 40, 11},
    {-1, C::Static, "Velocity", 242, 59, 36, 10},
    {kClickVelocityField, C::Static, "", 282, 58, 40, 11},
    {-1, C::GroupBox, "MIDI Thru", 236, 78, 94, 38},
    {-1, C::Static, "Off Channel", 242, 93, 50, 10},
    {kThruOffChannelField, C::Static, "", 294, 92, 28, 11},
    {-1, C::GroupBox, "Mouse", 6, 120, 150, 42},
    {kLeftIncreasesRadio, C::RadioButton, "Left button increases", 12, 132, 136, 10},
    {kRightIncreasesRadio, C::RadioButton, "Right button increases", 12, 146, 136, 10},
    {-1, C::GroupBox, "Remap controllers", 162, 120, 168, 42},
    {kRemapOnBox, C::CheckBox, "Remap on", 168, 132, 60, 10},
    {kRemapFromField, C::Static, "", 168, 146, 66, 11},
    {-1, C::Static, "to", 238, 147, 10, 10},
    {kRemapToField, C::Static, "", 252, 146, 70, 11},
    {-1, C::Static, "Autosave every", 6, 173, 68, 10},
    {kAutosaveField, C::Static, "", 76, 172, 30, 11},
    {-1, C::Static, "s (0 = off)", 110, 173, 50, 10},
    {-1, C::Static, "JACK transport", 6, 191, 68, 10},
    {kJackTransportField, C::Static, "", 76, 190, 44, 11},
    {-1, C::Static, "(not with external MIDI clock sync)", 124, 191, 140, 10},
    {-1, C::Static, "Undo", 6, 209, 68, 10},
    {kUndoModeField, C::Static, "", 76, 208, 44, 11},
    {1, C::DefaultButton, "OK", 280, 206, 50, 14},
};

// Tight and Smart Quantize are the only radio buttons in this table, so they form the one choice
// of mode. The strength and swing fields each sit before a fixed "%" label.
constexpr DialogControl kQuantizeSettings[] = {
    {kTightQuantizeRadio, C::RadioButton, "Tight Quantize", 10, 8, 100, 10},
    {kSmartQuantizeRadio, C::RadioButton, "Smart Quantize", 10, 22, 100, 10},
    {-1, C::Static, "Quantize Strength", 10, 42, 76, 10},
    {kStrengthField, C::Static, "", 88, 41, 30, 11},
    {-1, C::Static, "%", 122, 42, 12, 10},
    {-1, C::Static, "Swing Factor", 10, 58, 76, 10},
    {kSwingField, C::Static, "", 88, 57, 30, 11},
    {-1, C::Static, "%", 122, 58, 12, 10},
    {1, C::DefaultButton, "OK", 10, 78, 50, 14},
    {2, C::PushButton, "CANCEL", 80, 78, 50, 14},
};

// internalRecordingDialog reads the check box for on or off. It checks the two radio buttons
// itself in its command hook, keeping just one of them checked.
constexpr DialogControl kInternalRecording[] = {
    {kInternalRecordingBox, C::CheckBox, "Enable Internal Recording", 10, 8, 150, 10},
    {kInternalSourceARadio, C::RadioButton, "Channel A1 - A16 to current track", 18, 24, 150, 10},
    {kInternalSourceBRadio, C::RadioButton, "Channel B1 - B16 to current track", 18, 38, 150, 10},
    {1, C::DefaultButton, "OK", 22, 58, 50, 14},
    {2, C::PushButton, "CANCEL", 96, 58, 50, 14},
};

// Template names are compared in full with strcmp, so DIALOG_QUANT_SET, for example, must be asked
// for exactly so. A name not listed here yields null from findSetupDialogTemplate.
constexpr DialogTemplate kTemplates[] = {
    {"DIALOG_MIDI_SETUP", "MIDI / Memory Setup", 0, 0, 258, 190, true, 10, kMidiSetup,
     static_cast<int>(std::size(kMidiSetup))},
    {"DIALOG_OVERALL_SETTINGS", "Overall Settings", 0, 0, 336, 228, true, 10, kOverallSettings,
     static_cast<int>(std::size(kOverallSettings))},
    {"DIALOG_QUANT_SET", "Quantize Settings", 0, 0, 140, 100, true, 10, kQuantizeSettings,
     static_cast<int>(std::size(kQuantizeSettings))},
    {"DIALOG_INTERNAL_REC", "Internal Recording", 0, 0, 176, 80, true, 10, kInternalRecording,
     static_cast<int>(std::size(kInternalRecording))},
};

}  // namespace

// Returns a pointer into the constant table, which lives for the whole run of the program.
const DialogTemplate* findSetupDialogTemplate(const char* name) {
    return findTemplateIn(kTemplates, name);
}

/*
 * Lays out the Modify Track, Change Note Length, Push Track and Delete Measures dialogs as
 * constant control tables and finds them by name through findTemplateIn. Ids come from
 * TrackChangeControl, with 1 on the OK button and 2 on the Cancel button of every table here. Each
 * template's control count comes from std::size of its own array, so the two stay in step.
 */
#include "resources/track_change_templates.h"

#include "resources/template_search.h"

#include <iterator>

namespace {

using C = ControlKind;

// Five settings rows, each a label with a value field and a second field beside it whose id ends
// in Switch. These are followed by a locator combo with left and right position fields.
constexpr DialogControl kModifyTrack[] = {
    {-1, C::GroupBox, "Settings", 4, 4, 176, 86},
    {-1, C::Static, "MIDI Channel", 10, 18, 60, 10},
    {kModifyChannel, C::Static, "", 74, 16, 44, 12},
    {kModifyChannelSwitch, C::Static, "", 126, 16, 44, 12},
    {-1, C::Static, "Transpose", 10, 32, 60, 10},
    {kModifyTranspose, C::Static, "", 74, 30, 44, 12},
    {kModifyTransposeSwitch, C::Static, "", 126, 30, 44, 12},
    {-1, C::Static, "Velocity", 10, 46, 60, 10},
    {kModifyVelocity, C::Static, "", 74, 44, 44, 12},
    {kModifyVelocitySwitch, C::Static, "", 126, 44, 44, 12},
    {-1, C::Static, "Compress", 10, 60, 60, 10},
    {kModifyCompress, C::Static, "", 74, 58, 44, 12},
    {kModifyCompressSwitch, C::Static, "", 126, 58, 44, 12},
    {-1, C::Static, "Quantize", 10, 74, 60, 10},
    {kModifyQuantize, C::Static, "", 74, 72, 44, 12},
    {kModifyQuantizeSwitch, C::Static, "", 126, 72, 44, 12},
    {-1, C::GroupBox, "Locators", 4, 94, 176, 46},
    {kModifyLocatorCombo, C::ComboBox, "", 10, 106, 56, 12},
    {-1, C::Static, "Left", 70, 108, 20, 10},
    {kModifyLeftLocator, C::Static, "", 92, 106, 82, 12},
    {-1, C::Static, "Right", 70, 122, 20, 10},
    {kModifyRightLocator, C::Static, "", 92, 120, 82, 12},
    {1, C::DefaultButton, "OK", 30, 148, 50, 14},
    {2, C::PushButton, "Cancel", 104, 148, 50, 14},
};

// The five radio buttons are the only ones in the table, so they form a single choice of
// operation. One value field sits in the Value group for all of them.
constexpr DialogControl kChangeNoteLength[] = {
    {-1, C::GroupBox, "Operation", 4, 4, 90, 80},
    {kNoteLengthMinimum, C::RadioButton, "Minimum Length", 10, 16, 80, 12},
    {kNoteLengthMaximum, C::RadioButton, "Maximum Length", 10, 29, 80, 12},
    {kNoteLengthAdd, C::RadioButton, "Add Length", 10, 42, 80, 12},
    {kNoteLengthSub, C::RadioButton, "Sub Length", 10, 55, 80, 12},
    {kNoteLengthFixed, C::RadioButton, "Fixed Length", 10, 68, 80, 12},
    {-1, C::GroupBox, "Value", 100, 4, 108, 32},
    {kNoteLengthValue, C::Static, "", 106, 16, 96, 12},
    {-1, C::GroupBox, "Locators", 4, 88, 204, 46},
    {kNoteLengthLocatorCombo, C::ComboBox, "", 10, 100, 60, 12},
    {-1, C::Static, "Left", 76, 102, 22, 10},
    {kNoteLengthLeftLocator, C::Static, "", 100, 100, 100, 12},
    {-1, C::Static, "Right", 76, 116, 22, 10},
    {kNoteLengthRightLocator, C::Static, "", 100, 114, 100, 12},
    {1, C::DefaultButton, "OK", 40, 142, 50, 14},
    {2, C::PushButton, "Cancel", 122, 142, 50, 14},
};

// Forward and Backward are the two radio buttons; the amount field sits in the Value group.
constexpr DialogControl kPushTrack[] = {
    {-1, C::GroupBox, "Operation", 4, 4, 70, 42},
    {kPushForward, C::RadioButton, "Forward", 10, 16, 60, 12},
    {kPushBackward, C::RadioButton, "Backward", 10, 30, 60, 12},
    {-1, C::GroupBox, "Value", 80, 4, 108, 42},
    {kPushAmount, C::Static, "", 86, 20, 96, 12},
    {1, C::DefaultButton, "OK", 30, 54, 50, 14},
    {2, C::PushButton, "Cancel", 112, 54, 50, 14},
};

// Unlike the other tables here, its Locators group has no combo box, only the left and right
// fields. The tempo and signature check boxes are independent of the two radio buttons.
constexpr DialogControl kMeasures[] = {
    {-1, C::GroupBox, "Operation", 4, 4, 200, 62},
    {kMeasuresAllTracks, C::RadioButton, "All MIDI tracks in pattern", 10, 16, 120, 12},
    {kMeasuresCurrentTrack, C::RadioButton, "Current MIDI track only", 10, 30, 120, 12},
    {kMeasuresTempoTrack, C::CheckBox, "Tempo Track", 10, 48, 80, 12},
    {kMeasuresSignatureTrack, C::CheckBox, "Signature Track", 100, 48, 90, 12},
    {-1, C::GroupBox, "Locators", 4, 70, 200, 46},
    {-1, C::Static, "Left", 10, 84, 24, 10},
    {kMeasuresLeftLocator, C::Static, "", 36, 82, 100, 12},
    {-1, C::Static, "Right", 10, 98, 24, 10},
    {kMeasuresRightLocator, C::Static, "", 36, 96, 100, 12},
    {1, C::DefaultButton, "OK", 36, 124, 50, 14},
    {2, C::PushButton, "Cancel", 122, 124, 50, 14},
};

// The measures table is registered under DIALOG_DELETE_MEASURES with an upper-case title, and a
// lookup must use that exact name.
constexpr DialogTemplate kTemplates[] = {
    {"DIALOG_MODIFY_TRK", "Modify Track", 0, 0, 184, 168, true, 10, kModifyTrack,
     static_cast<int>(std::size(kModifyTrack))},
    {"DIALOG_CHANGE_NOTE_LEN", "Change Note Length", 0, 0, 212, 162, true, 10, kChangeNoteLength,
     static_cast<int>(std::size(kChangeNoteLength))},
    {"DIALOG_PUSH_TRACK", "Push Track", 0, 0, 192, 74, true, 10, kPushTrack, static_cast<int>(std::size(kPushTrack))},
    {"DIALOG_DELETE_MEASURES", "DELETE MEASURES", 0, 0, 208, 144, true, 10, kMeasures,
     static_cast<int>(std::size(kMeasures))},
};

}  // namespace

// Returns null for any name other than the four in the table.
const DialogTemplate* findTrackChangeTemplate(const char* name) {
    return findTemplateIn(kTemplates, name);
}

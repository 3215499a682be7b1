/*
 * Builds the control tables of the Copy Track, Copy Pattern, Copy Segment and Delete Events
 * dialogs and finds their templates by name. The source and destination rows shared by the track
 * and segment copies are written once in kCopyTracks. They are joined at compile time with each
 * dialog's own rows, so the shared part sits first in both and a change there reaches both. The
 * joined tables are std::array, so their templates take data() and size() where the plain arrays
 * use std::size.
 */
#include "resources/track_function_templates.h"

#include "resources/template_search.h"

#include <array>
#include <cstddef>
#include <iterator>

namespace {

using C = ControlKind;

// Source and destination, pattern and track: the top of the track and segment copies.
constexpr std::array<DialogControl, 10> kCopyTracks{{
    {-1, C::GroupBox, "Source", 4, 4, 104, 44},
    {-1, C::Static, "Pattern", 10, 16, 40, 10},
    {kCopySourcePattern, C::Static, "", 56, 14, 44, 12},
    {-1, C::Static, "Track", 10, 30, 40, 10},
    {kCopySourceTrack, C::Static, "", 56, 28, 44, 12},
    {-1, C::GroupBox, "Destination", 116, 4, 104, 44},
    {-1, C::Static, "Pattern", 122, 16, 40, 10},
    {kCopyDestinationPattern, C::Static, "", 168, 14, 44, 12},
    {-1, C::Static, "Track", 122, 30, 40, 10},
    {kCopyDestinationTrack, C::Static, "", 168, 28, 44, 12},
}};

// Copies the A rows of a and then the B rows of b into one array of A + B rows at compile time.
// For example, the 10 shared rows and 8 locator rows give kCopyTrack 18 rows, with the shared rows
// at indexes 0 to 9. DialogControl must be default-constructible for the empty start.
template <size_t A, size_t B>
constexpr std::array<DialogControl, A + B> joined(const std::array<DialogControl, A>& a,
                                                  const std::array<DialogControl, B>& b) {
    std::array<DialogControl, A + B> all{};
    for (size_t i = 0; i < A; ++i) all[i] = a[i];
    for (size_t i = 0; i < B; ++i) all[A + i] = b[i];
    return all;
}

// The row count in the second array's type must match its rows. Fewer initialisers would leave
// value-initialised rows at the end, and more would not compile.
constexpr auto kCopyTrack = joined(kCopyTracks, std::array<DialogControl, 8>{{
    {-1, C::GroupBox, "Locators", 4, 52, 216, 46},
    {kCopyModeCombo, C::ComboBox, "", 10, 64, 70, 12},
    {-1, C::Static, "Left", 90, 66, 24, 10},
    {kCopyLeftLocator, C::Static, "", 116, 64, 98, 12},
    {-1, C::Static, "Right", 90, 80, 24, 10},
    {kCopyRightLocator, C::Static, "", 116, 78, 98, 12},
    {1, C::DefaultButton, "OK", 44, 106, 50, 14},
    {2, C::PushButton, "Cancel", 130, 106, 50, 14},
}});

// Copy Pattern is a plain array that reuses the source and destination pattern ids of the shared
// rows, without the track fields.
constexpr DialogControl kCopyPattern[] = {
    {-1, C::Static, "Source Pattern", 10, 12, 70, 10},
    {kCopySourcePattern, C::Static, "", 86, 10, 44, 12},
    {-1, C::Static, "Destination Pattern", 10, 30, 76, 10},
    {kCopyDestinationPattern, C::Static, "", 86, 28, 44, 12},
    {1, C::DefaultButton, "OK", 10, 50, 50, 14},
    {2, C::PushButton, "Cancel", 80, 50, 50, 14},
};

// The pattern version shows "1-24 " over the hidden track fields.
constexpr auto kCopySegment = joined(kCopyTracks, std::array<DialogControl, 14>{{
    {kSegmentSourceTracksText, C::Static, "1-24 ", 58, 30, 40, 10},
    {kSegmentDestinationTracksText, C::Static, "1-24 ", 170, 30, 40, 10},
    {-1, C::GroupBox, "Locators", 4, 52, 216, 46},
    {-1, C::Static, "Left", 10, 66, 24, 10},
    {kCopyLeftLocator, C::Static, "", 36, 64, 98, 12},
    {-1, C::Static, "Right", 10, 80, 24, 10},
    {kCopyRightLocator, C::Static, "", 36, 78, 98, 12},
    {-1, C::Static, "Destination", 10, 106, 50, 10},
    {kSegmentPosition, C::Static, "", 60, 104, 98, 12},
    {-1, C::Static, "Copies", 10, 122, 50, 10},
    {kSegmentCopies, C::Static, "", 60, 120, 30, 12},
    {kSegmentReplace, C::CheckBox, "Replace", 110, 120, 60, 12},
    {1, C::DefaultButton, "OK", 44, 140, 50, 14},
    {2, C::PushButton, "Cancel", 130, 140, 50, 14},
}});

// The Note Length group and the Result group, with their first combo boxes, are laid at the same
// numbers, so they overlap. The result labels carry ids, unlike the -1 labels on the left, so they
// can be addressed one by one. kDeleteDoIt is a push button of its own beside OK and Cancel, among
// 37 rows.
constexpr DialogControl kDelete[] = {
    {kDeleteTypeCombo, C::ComboBox, "", 10, 6, 80, 12},
    {-1, C::Static, "Chan", 10, 26, 40, 10},
    {kDeleteChannelFrom, C::Static, "", 56, 24, 44, 12},
    {kDeleteChannelTo, C::Static, "", 106, 24, 44, 12},
    {-1, C::Static, "-1-", 10, 40, 40, 10},
    {kDeleteData1From, C::Static, "", 56, 38, 44, 12},
    {kDeleteData1To, C::Static, "", 106, 38, 44, 12},
    {-1, C::Static, "-2-", 10, 54, 40, 10},
    {kDeleteData2From, C::Static, "", 56, 52, 44, 12},
    {kDeleteData2To, C::Static, "", 106, 52, 44, 12},
    {-1, C::GroupBox, "Locators", 4, 70, 156, 46},
    {kDeleteLocatorCombo, C::ComboBox, "", 10, 82, 60, 12},
    {-1, C::Static, "Left", 76, 84, 20, 10},
    {kDeleteLeftLocator, C::Static, "", 98, 82, 58, 12},
    {-1, C::Static, "Right", 76, 98, 20, 10},
    {kDeleteRightLocator, C::Static, "", 98, 96, 58, 12},
    {kDeleteLengthGroup, C::GroupBox, "Note Length", 164, 4, 110, 46},
    {kDeleteLengthCombo, C::ComboBox, "", 170, 16, 80, 12},
    {kDeleteLength, C::Static, "", 170, 32, 98, 12},
    {kDeleteResultGroup, C::GroupBox, "Result", 164, 4, 110, 66},
    {kDeleteResultTypeCombo, C::ComboBox, "", 170, 16, 80, 12},
    {kDeleteResultLabel1, C::Static, "Chan", 170, 34, 30, 10},
    {kDeleteResultChannel, C::Static, "", 206, 32, 44, 12},
    {kDeleteResultLabel2, C::Static, "-1-", 170, 46, 30, 10},
    {kDeleteResultData1, C::Static, "", 206, 44, 44, 12},
    {kDeleteResultLabel3, C::Static, "-2-", 170, 58, 30, 10},
    {kDeleteResultData2, C::Static, "", 206, 56, 44, 12},
    {kDeleteProcessGroup, C::GroupBox, "Process result", 164, 72, 110, 44},
    {kDeleteResultLabel4, C::Static, "-1-", 170, 86, 20, 10},
    {kDeleteOperator1Combo, C::ComboBox, "", 192, 84, 30, 12},
    {kDeleteValue1, C::Static, "", 226, 84, 40, 12},
    {kDeleteProcessLabel1, C::Static, "-2-", 170, 100, 20, 10},
    {kDeleteOperator2Combo, C::ComboBox, "", 192, 98, 30, 12},
    {kDeleteValue2, C::Static, "", 226, 98, 40, 12},
    {kDeleteDoIt, C::PushButton, "DO IT", 10, 124, 60, 14},
    {1, C::DefaultButton, "OK", 110, 124, 60, 14},
    {2, C::PushButton, "Cancel", 210, 124, 60, 14},
};

// The pointers from data() stay valid because the joined arrays are namespace-scope constants with
// static storage. The casts narrow the size_t counts to int.
constexpr DialogTemplate kTemplates[] = {
    {"DIALOG_COPY_TRK", "Copy Track / Part Copy / Extract", 0, 0, 224, 126, true, 10, kCopyTrack.data(),
     static_cast<int>(kCopyTrack.size())},
    {"DIALOG_COPY_PAT", "Copy Pattern", 0, 0, 140, 70, true, 10, kCopyPattern,
     static_cast<int>(std::size(kCopyPattern))},
    {"DIALOG_COPY_SEGMENT", "Copy Segment", 0, 0, 224, 160, true, 10, kCopySegment.data(),
     static_cast<int>(kCopySegment.size())},
    {"DIALOG_DELETE", "Delete Events", 0, 0, 280, 144, true, 10, kDelete, static_cast<int>(std::size(kDelete))},
};

}  // namespace

// Returns null for any name other than the four in the table.
const DialogTemplate* findTrackFunctionTemplate(const char* name) {
    return findTemplateIn(kTemplates, name);
}

#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/click_rule.h"
#include "state/sequencer_state.h"
#include "song/timebase.h"

// What the value fields of the dialogs show and how a click changes them.
// onOff: a switch shown " On" or "Off" that only a press of the left button alone toggles,
// once a press; noteValue: steps through the series 3 (shown "NO"), 4, 6, 8 ... 48.
enum class ValueFieldKind { track, pattern, plainNumber, position, length, controller, choice, onOff, noteValue };

// The texts of a choice field, made once from a function of the index: keep it static, so
// that the pointers stay while the dialog runs.
struct ChoiceTexts {
    ChoiceTexts(int count, std::string (*text)(int index));
    ChoiceTexts(const ChoiceTexts&) = delete;  // the pointers point into its own texts
    const char* const* choices() const { return pointers.data(); }

    std::vector<std::string> texts;
    std::vector<const char*> pointers;
};

// " Control -- " for -1, the controller's name where it has one, else " Control " and the
// number in three characters.
std::string controllerText(int number);

// A number as the fields draw it, " %ld"; fromOne shows index 0 as 1.
std::string numberText(int32_t value, bool fromOne);

// One step of a note value field for the click's button code, kept within low..high; both
// buttons leave it.
int32_t stepNoteValue(ClickState& click, int buttonCode, int32_t value, int32_t low, int32_t high);
// The click rule on a number, kept within low..high.
int32_t stepNumber(ClickState& click, int buttonCode, int32_t value, int32_t low, int32_t high);

// The part of a position field under the pointer, by its distance from the field's right edge
// in cell widths: ticks in the last 3 (6 with the simple bar display), units in the next 3,
// then beats, then bars.
PositionPart positionPartAt(int x, int fieldRight, int cellWidth, bool simpleBarDisplay);

// The click rule on one part of a position shown at value + displayBase, kept within
// low..high.
int32_t stepPositionField(const SequencerState& state, const TimebaseSettings& settings, ClickState& click,
                          int buttonCode, PositionPart part, int32_t value, int32_t displayBase, int32_t low,
                          int32_t high);

// The click rule on one part of a length that starts at the reference position: the part's
// step is that of the signature in force at reference + value. Kept within 0..0xFF000.
int32_t stepLengthField(const SequencerState& state, const TimebaseSettings& settings, ClickState& click,
                        int buttonCode, PositionPart part, int32_t value, uint32_t reference);

// The bars, beats, units and ticks a length spans from the reference position, each counted
// from 0, in the signatures in force from there on; laid out as the position display.
std::string lengthText(const SequencerState& state, const TimebaseSettings& settings, int32_t length,
                       uint32_t reference);

// The arrangement entry dialogs refer to in song mode: the playing one while the main view
// is shown, else the one being edited.
int currentArrangementEntry(const SequencerState& state, bool mainViewShown);

// Where a length field starts: the current entry's start in song mode, bar 1 otherwise.
uint32_t lengthReferencePosition(SequencerState& state, bool mainViewShown);

// Position fields show stored + valueOffset + displayBase and take typed or stepped values
// as stored + valueOffset.
struct PositionOffsets {
    int32_t displayBase;
    int32_t valueOffset;
};
// The offset of the current entry from bar 1 in song mode (not while the parallel pattern is
// edited), else 0. useSongPositions is the answer to kActualPositionQuestion, asked in song
// mode when "&Actual Position" is on.
int32_t songPositionOffset(SequencerState& state, bool mainViewShown);
PositionOffsets positionOffsets(int32_t songOffset, bool useSongPositions);

constexpr const char* kActualPositionQuestion = "Actual position?";

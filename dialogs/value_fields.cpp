/*
 * Shared rules for value fields: the text of numbers, controllers and lengths, and how a click
 * steps numbers, note values, positions and lengths. Positions and lengths are stepped as absolute
 * song positions (value plus display base, or reference plus length). The change is then carried
 * back onto the stored value, so the signature at that point sets the size of each step. The
 * reference positions and offsets relating pattern values to song bars are also here.
 */
#include "dialogs/value_fields.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "song/name_tables.h"
#include "song/song_structure.h"

// All texts are built before any pointer is taken, since later push_backs into texts could move
// the strings and leave earlier c_str pointers dangling.
ChoiceTexts::ChoiceTexts(int count, std::string (*text)(int index)) {
    for (int i = 0; i < count; ++i) texts.push_back(text(i));
    for (const std::string& shown : texts) pointers.push_back(shown.c_str());
}

std::string controllerText(int number) {
    // -1 stands for no controller.
    if (number == -1) return " Control -- ";
    if (const char* name = controllerName(number)) return name;
    char text[16];
    std::snprintf(text, sizeof text, " Control %3d", number);
    return text;
}

std::string numberText(int32_t value, bool fromOne) {
    char text[16];
    // fromOne adds 1 when printing, so index 0 shows as " 1".
    std::snprintf(text, sizeof text, " %ld", static_cast<long>(value + (fromOne ? 1 : 0)));
    return text;
}

int32_t stepNumber(ClickState& click, int buttonCode, int32_t value, int32_t low, int32_t high) {
    return std::clamp(valueStep(click, value, buttonCode), low, high);
}

int32_t stepNoteValue(ClickState& click, int buttonCode, int32_t value, int32_t low, int32_t high) {
    // Only a single step moves through the series, up or down; any other step count leaves the
    // value as it is, apart from the clamp.
    const int steps = clickSteps(click, buttonCode);
    if (steps == 1) value = largerInSeries(value);
    if (steps == -1) value = smallerInSeries(value);
    return std::clamp(value, low, high);
}

PositionPart positionPartAt(int x, int fieldRight, int cellWidth, bool simpleBarDisplay) {
    // For example, with the right edge at 200 and cells 8 wide, x above 176 is the tick, above 152
    // the unit, above 128 the beat, and the rest the bar. With the simple bar display there is no
    // unit part: above 152 is the tick.
    if (x > fieldRight - (simpleBarDisplay ? 6 : 3) * cellWidth) return PositionPart::tick;
    if (!simpleBarDisplay && x > fieldRight - 6 * cellWidth) return PositionPart::unit;
    if (x > fieldRight - 9 * cellWidth) return PositionPart::beat;
    return PositionPart::bar;
}

namespace {

// Steps an absolute position; the field clamps the result, so only 0 limits it here.
int64_t stepFrom(const SequencerState& state, const TimebaseSettings& settings, int64_t at, PositionPart part,
                 int steps) {
    // The start is clamped to 0..INT32_MAX before the conversion to unsigned.
    const uint32_t start = static_cast<uint32_t>(std::clamp<int64_t>(at, 0, INT32_MAX));
    return stepPosition(state, settings, start, part, steps, INT32_MAX);
}

}  // namespace

int32_t stepPositionField(const SequencerState& state, const TimebaseSettings& settings, ClickState& click,
                          int buttonCode, PositionPart part, int32_t value, int32_t displayBase, int32_t low,
                          int32_t high) {
    const int steps = clickSteps(click, buttonCode);
    // Zero steps returns the value without clamping it.
    if (steps == 0) return value;
    const int64_t shown = std::max<int64_t>(int64_t(value) + displayBase, 0);
    const int64_t stepped = stepFrom(state, settings, shown, part, steps);
    // Only the move is carried back: if stepping takes the shown position from 3840 to 5760, the
    // stored value grows by 1920 and is then clamped to low..high.
    return static_cast<int32_t>(std::clamp<int64_t>(value + (stepped - shown), low, high));
}

int32_t stepLengthField(const SequencerState& state, const TimebaseSettings& settings, ClickState& click,
                        int buttonCode, PositionPart part, int32_t value, uint32_t reference) {
    const int steps = clickSteps(click, buttonCode);
    if (steps == 0) return value;
    const int64_t end = std::max<int64_t>(int64_t(reference) + value, 0);
    const int64_t stepped = stepFrom(state, settings, end, part, steps);
    // A length is kept within 0..kLastTick, whatever the reference.
    return static_cast<int32_t>(std::clamp<int64_t>(value + (stepped - end), 0, kLastTick));
}

std::string lengthText(const SequencerState& state, const TimebaseSettings& settings, int32_t length,
                       uint32_t reference) {
    // A negative length is shown as zero.
    const int64_t total = std::max<int32_t>(length, 0);
    int64_t sum = 0;
    auto signatureHere = [&] {
        // The signature is read where the part being counted begins, capped at kLastTick, so bars
        // are counted under a signature that changes along the length.
        return signatureAt(state, static_cast<uint32_t>(std::min<int64_t>(reference + sum, kLastTick)));
    };
    long bars = 0;
    while (total - sum >= barLength(signatureHere())) {
        sum += barLength(signatureHere());
        ++bars;
    }
    long beats = 0;
    while (total - sum >= beatLength(signatureHere())) {
        sum += beatLength(signatureHere());
        ++beats;
    }
    const long rest = static_cast<long>(total - sum);
    char text[32];
    // From 1000 bars on, the leading space gives way to a fourth digit, so the text keeps its
    // width.
    const char* barFormat = bars < 1000 ? " %3ld" : "%4ld";
    int used = std::snprintf(text, sizeof text, barFormat, bars);
    used += std::snprintf(text + used, sizeof text - used, "%3ld", beats);
    if (settings.simpleBarDisplay) {
        std::snprintf(text + used, sizeof text - used, "  %3ld ", rest);
    } else {
        // The rest is split into groove steps and ticks: a rest of 50 with grooveStep 24 prints as
        // "  2  2".
        std::snprintf(text + used, sizeof text - used, "%3ld%3ld", rest / settings.grooveStep,
                      rest % settings.grooveStep);
    }
    return text;
}

int currentArrangementEntry(const SequencerState& state, bool mainViewShown) {
    // The main view uses the playing song entry; otherwise the song editor's entry is used.
    return mainViewShown ? state.songEntry.load() : state.songEditEntry;
}

uint32_t lengthReferencePosition(SequencerState& state, bool mainViewShown) {
    // Outside song mode lengths are measured from bar one.
    if (!state.songMode) return kBarOne;
    return arrangementEntry(state, currentArrangementEntry(state, mainViewShown) - 1).end;
}

int32_t songPositionOffset(SequencerState& state, bool mainViewShown) {
    // The offset is zero outside song mode or while the parallel pattern is edited.
    if (!state.songMode || state.editParallel) return 0;
    // A pattern position at bar one then shows at the reference position.
    return static_cast<int32_t>(lengthReferencePosition(state, mainViewShown)) - static_cast<int32_t>(kBarOne);
}

PositionOffsets positionOffsets(int32_t songOffset, bool useSongPositions) {
    // The song offset goes in the second member when the fields take song positions, otherwise in
    // the first; the other member is 0.
    if (useSongPositions) return {0, songOffset};
    return {songOffset, 0};
}

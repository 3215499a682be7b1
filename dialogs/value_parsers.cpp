/*
 * Turns the typed texts of value boxes into values: whole numbers, text, positions and lengths in
 * ticks, signatures, tempos in hundredths and note numbers. Shared helpers split a text at any of
 * the part separators and read runs of digits, saturating at kNumberCeiling so long digit strings
 * cannot overflow. parsePosition adds up bars and beats one at a time, asking signatureAt for the
 * signature in force where each step begins, so lengths follow signature changes. Each parser
 * answers std::nullopt to refuse.
 */
#include "dialogs/value_parsers.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

// Typed numbers stop growing here; the fields clamp far below it.
constexpr int64_t kNumberCeiling = 100000000;

// Any character of kPartSeparators ends a part.
bool isSeparator(char c) { return std::string_view(kPartSeparators).find(c) != std::string_view::npos; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool allDigits(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), isDigit); }

// Each step is capped at the ceiling, so value * 10 + 9 stays far inside int64 and the result fits
// int32; "999999999" gives 100000000.
int32_t digitsValue(std::string_view digits) {
    int64_t value = 0;
    for (char c : digits) value = std::min(value * 10 + (c - '0'), kNumberCeiling);
    return static_cast<int32_t>(value);
}

// Every separator ends a part, so leading, trailing or doubled separators give empty parts: "5."
// gives "5" and "", and "" gives one empty part, which callers refuse through allDigits.
std::vector<std::string_view> splitParts(std::string_view text) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isSeparator(text[i])) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

}  // namespace

// The hint depends on both length mode and the simple bar display, so four texts.
const char* positionTakes(const TimebaseSettings& settings, bool lengthMode) {
    if (lengthMode)
        return settings.simpleBarDisplay ? "a length as bars.beats.ticks: 1.2" : "a length as bars.beats.units.ticks: 1.2";
    return settings.simpleBarDisplay ? "bar.beat.tick, as 5.2 or 5:2" : "bar.beat.unit.tick, as 5.2 or 5:2";
}

// A lone "-" leaves an empty text and is refused, as is a leading "+"; "-12" gives -12.
std::optional<int32_t> parseInteger(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    if (!allDigits(text)) return std::nullopt;
    const int32_t value = digitsValue(text);
    return negative ? -value : value;
}

std::optional<std::string> parseText(std::string_view text) {
    if (text.empty()) return std::nullopt;
    return std::string(text);
}

std::optional<int32_t> parsePosition(const SequencerState& state, const TimebaseSettings& settings,
                                     std::string_view text, int32_t displayBase, bool lengthMode) {
    const auto parts = splitParts(text);
    const size_t partCount = settings.simpleBarDisplay ? 3 : 4;
    // More parts than the display has is refused; fewer leave the missing ones at 0.
    if (parts.size() > partCount) return std::nullopt;
    int32_t value[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].size() > 4 || !allDigits(parts[i])) return std::nullopt;
        value[i] = digitsValue(parts[i]);
    }
    // Outside length mode parts count from 1 and a part of 0 (or a missing one) counts like 1;
    // the tick part of the simple bar display always counts from 0.
    const int32_t first = lengthMode ? 0 : 1;
    // Outside length mode 0 and 1 both give 0, so "5.2" counts 4 whole bars and 1 whole beat from
    // the start.
    auto counted = [first](int32_t v) { return std::max(v, first) - first; };
    const int32_t bars = counted(value[0]);
    const int32_t beats = counted(value[1]);
    const int32_t units = settings.simpleBarDisplay ? 0 : counted(value[2]);
    const int32_t ticks = settings.simpleBarDisplay ? value[2] : counted(value[3]);

    // The signature lookups run at displayBase + kBarOne plus the ticks added so far in both
    // modes: outside length mode the sum itself starts at kBarOne and signatureOrigin drops it
    // again.
    const int32_t origin = lengthMode ? 0 : static_cast<int32_t>(kBarOne);
    const int64_t signatureOrigin = int64_t(displayBase) + kBarOne - origin;
    int64_t sum = origin;
    auto signatureHere = [&] {
        // Clamped so a negative displayBase or a sum past the end still asks for a position inside
        // 0..kLastTick.
        const int64_t at = std::clamp<int64_t>(signatureOrigin + sum, 0, kLastTick);
        return signatureAt(state, static_cast<uint32_t>(at));
    };
    // Bars are added before beats, so the beats are measured in the signature in force after the
    // last whole bar.
    for (int32_t i = 0; i < bars; ++i) sum += barLength(signatureHere());
    for (int32_t i = 0; i < beats; ++i) sum += beatLength(signatureHere());
    // Units are grooveStep ticks each; the simple bar display leaves units at 0 and adds the raw
    // tick part.
    sum += int64_t(units) * settings.grooveStep + ticks;
    // Outside length mode the result includes kBarOne, so "1" gives exactly kBarOne.
    return static_cast<int32_t>(std::min<int64_t>(sum, kNumberCeiling));
}

std::optional<Signature> parseSignature(std::string_view text) {
    const auto parts = splitParts(text);
    // Exactly two parts, each of one or two digits; the numerator is then clamped and the
    // denominator mapped by the two helpers.
    if (parts.size() != 2) return std::nullopt;
    for (auto part : parts) {
        if (part.size() > 2 || !allDigits(part)) return std::nullopt;
    }
    return Signature{clampNumerator(digitsValue(parts[0])), songDenominatorFromTyped(digitsValue(parts[1]))};
}

// A leading sign makes the tempo relative to currentHundredths. "120.5" gives 12050, "+2" adds
// 200, "-0.25" subtracts 25; parts after the second are ignored and "120." is refused because its
// second part is empty.
std::optional<int32_t> parseTempo(std::string_view text, int32_t currentHundredths) {
    int sign = 0;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        sign = text.front() == '+' ? 1 : -1;
        text.remove_prefix(1);
    }
    // splitParts always yields at least one part, so parts[0] exists.
    const auto parts = splitParts(text);
    if (!allDigits(parts[0])) return std::nullopt;
    int64_t amount = int64_t(digitsValue(parts[0])) * 100;
    if (parts.size() > 1) {
        if (!allDigits(parts[1])) return std::nullopt;
        // Hundredths as decimal places: ".5" is 50, ".05" is 5, digits past the second are dropped.
        const std::string_view places = parts[1].substr(0, 2);
        amount += digitsValue(places) * (places.size() == 1 ? 10 : 1);
    }
    // No clamping here; the field keeps the result in range.
    if (sign == 0) return static_cast<int32_t>(amount);
    return static_cast<int32_t>(currentHundredths + sign * amount);
}

// Digits alone are taken as the note number; otherwise a letter, an optional '#' and an octave.
// The table gives octave -1, so "C4" is 12 + 48 = 60; lowercase letters are accepted and H equals
// B.
std::optional<int32_t> parseNoteName(std::string_view text) {
    if (allDigits(text)) return digitsValue(text);
    if (text.empty()) return std::nullopt;
    static constexpr struct {
        char letter;
        int note;
    } kLetters[] = {{'C', 12}, {'D', 14}, {'E', 16}, {'F', 17}, {'G', 19},
                    {'A', 21}, {'B', 23}, {'H', 23}};
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    const auto found = std::find_if(std::begin(kLetters), std::end(kLetters),
                                    [letter](const auto& entry) { return entry.letter == letter; });
    if (found == std::end(kLetters)) return std::nullopt;
    int32_t note = found->note;
    size_t i = 1;
    if (i < text.size() && text[i] == '#') {
        ++note;
        ++i;
    }
    // Only one octave digit is read and anything after it is ignored, so "C45" gives 60.
    if (i < text.size() && isDigit(text[i])) return note + 12 * (text[i] - '0');
    // Octave -1 is the only negative one: "C-1" gives 0, "C-2" is refused.
    if (i + 1 < text.size() && text[i] == '-' && text[i + 1] == '1') return note - 12;
    return std::nullopt;
}

#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "state/sequencer_state.h"
#include "song/timebase.h"

// Typed texts of the value box turned into values. std::nullopt refuses the text: the
// field keeps its value and nothing is shown. Every parser refuses an empty text; ranges
// are the fields' business, not the parsers'.

// The characters that separate the parts of positions, signatures and tempos; the colon for
// the bar:beat a musician writes.
constexpr const char* kPartSeparators = ",. /:";

// What each kind of value box takes, said in the box while it is empty.
constexpr const char* kTakesNumber = "a whole number";
constexpr const char* kTakesSignature = "a signature as 3/4, or one number";
constexpr const char* kTakesTempo = "BPM as 120 or 120.5; +2 or -0.5 changes it";
constexpr const char* kTakesNote = "a note as C4, F#3 or 60";
constexpr const char* kTakesPort = "a port: A or B";
// A position (bar.beat.unit.tick, bar.beat.tick with the simple bar display) or a length.
const char* positionTakes(const TimebaseSettings& settings, bool lengthMode);

// An optional "-" and decimal digits.
std::optional<int32_t> parseInteger(std::string_view text);

// The text as typed.
std::optional<std::string> parseText(std::string_view text);

// Bar, beat, unit, tick (bar, beat, tick with the simple bar display) in the signatures in
// force from displayBase + 3072 on. In length mode every part counts from 0 and the sum
// starts at 0; otherwise it starts at bar 1 (tick 3072).
std::optional<int32_t> parsePosition(const SequencerState& state, const TimebaseSettings& settings,
                                     std::string_view text, int32_t displayBase, bool lengthMode);

// Numerator and denominator, e.g. "3/4", "3 4" or "3,4".
std::optional<Signature> parseSignature(std::string_view text);

// Tempo in hundredths: "120.5" replaces the current tempo, "+2" and "-0.25" change it.
std::optional<int32_t> parseTempo(std::string_view text, int32_t currentHundredths);

// A note number or a note name: "C4" is 60, "H3" 59, "F#-1" 6.
std::optional<int32_t> parseNoteName(std::string_view text);

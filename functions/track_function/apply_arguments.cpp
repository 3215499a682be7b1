#include "functions/track_function/apply_arguments.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iterator>

#include "song/name_tables.h"
#include "song/timebase.h"

namespace {

std::optional<int> wholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// Bar 1 follows a lead-in of four bars; 9999 bars is the widest the position display shows.
constexpr int kLeadInBars = 3;
constexpr int kLastBar = 9999;

constexpr const char* kTypeNames[] = {"all",  "chan",    "noteoff", "note",       "ppress", "control",
                                      "program", "cpress", "pitchwheel", "text",   "sysex"};

}  // namespace

std::optional<int> parseNumberArgument(std::string_view text, int low, int high) {
    const std::optional<int> value = wholeNumber(text);
    if (!value || *value < low || *value > high) return std::nullopt;
    return value;
}

// The tick where a bar starts: bars from 1 on count forward from bar 1, bars before it
// back through the lead-in in bar 1's signature.
std::optional<int64_t> barStart(const SequencerState& state, int bar) {
    int64_t t = kBarOne;
    if (bar < 1) return t - int64_t(1 - bar) * barLength(signatureAt(state, kBarOne));
    for (int b = 1; b < bar && t <= kLastTick; ++b) t += barLength(signatureAt(state, uint32_t(t)));
    return t;
}

std::optional<uint32_t> parsePositionArgument(const SequencerState& state, std::string_view text) {
    std::optional<int> parts[4];
    int count = 0;
    for (;;) {
        const size_t colon = text.find(':');
        if (count == 4) return std::nullopt;
        parts[count++] = wholeNumber(text.substr(0, colon));
        if (!parts[count - 1]) return std::nullopt;
        if (colon == std::string_view::npos) break;
        text = text.substr(colon + 1);
    }
    const int bar = *parts[0];
    const int beat = count > 1 ? *parts[1] : 1;
    // BAR:BEAT:UNIT:TICK counts units and ticks from 1 as the position display does;
    // BAR:BEAT:TICK counts the tick from 0.
    int64_t within = 0;
    if (count == 4) {
        if (*parts[2] < 1 || *parts[3] < 1 || *parts[3] > kDefaultGrooveStep) return std::nullopt;
        within = int64_t(*parts[2] - 1) * kDefaultGrooveStep + *parts[3] - 1;
    } else if (count == 3) {
        within = *parts[2];
    }
    if (bar < -kLeadInBars || bar > kLastBar || beat < 1 || within < 0) return std::nullopt;
    const std::optional<int64_t> start = barStart(state, bar);
    if (!start || *start < 0 || *start > kLastTick) return std::nullopt;
    const int64_t t = *start + int64_t(beat - 1) * beatLength(signatureAt(state, uint32_t(*start))) + within;
    if (t < 0 || t > kLastTick) return std::nullopt;
    // A part beyond its bar or beat would carry into the next one: the position must read back.
    const BarsBeatsTicks back = positionOf(state, uint32_t(t));
    if (back.bars != bar || back.beats != beat) return std::nullopt;
    return uint32_t(t);
}

std::optional<int> parseNoteArgument(std::string_view text) {
    if (const std::optional<int> number = parseNumberArgument(text, 0, 127)) return number;
    // The name the window shows for a note, in any case, without its blanks.
    auto sameName = [text](int note) {
        std::string shown = noteText(note);
        std::erase(shown, ' ');
        return std::equal(shown.begin(), shown.end(), text.begin(), text.end(),
                          [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b)); });
    };
    for (int note = 0; note <= 127; ++note)
        if (sameName(note)) return note;
    return std::nullopt;
}

std::optional<RangeArgument> parseRangeArgument(std::string_view text, int low, int high) {
    const size_t dash = text.find('-', 1);
    const std::optional<int> from = parseNumberArgument(text.substr(0, dash), low, high);
    const std::optional<int> to = dash == std::string_view::npos ? from : parseNumberArgument(text.substr(dash + 1), low, high);
    if (!from || !to || *from > *to) return std::nullopt;
    return RangeArgument{*from, *to};
}

std::optional<RangeArgument> parseNoteRangeArgument(std::string_view text) {
    // A name may hold a dash itself (C-1): the range is the first split both of whose sides are notes.
    for (size_t dash = text.find('-', 1); dash != std::string_view::npos; dash = text.find('-', dash + 1)) {
        const std::optional<int> from = parseNoteArgument(text.substr(0, dash));
        const std::optional<int> to = parseNoteArgument(text.substr(dash + 1));
        if (from && to) return *from <= *to ? std::optional(RangeArgument{*from, *to}) : std::nullopt;
    }
    const std::optional<int> note = parseNoteArgument(text);
    if (!note) return std::nullopt;
    return RangeArgument{*note, *note};
}

std::optional<TrackArgument> parseTrackArgument(std::string_view text, bool withTrack) {
    const size_t dot = text.find('.');
    if ((dot != std::string_view::npos) != withTrack) return std::nullopt;
    const std::optional<int> pattern = parseNumberArgument(text.substr(0, dot), 1, kParallelPattern + 1);
    if (!pattern) return std::nullopt;
    if (!withTrack) return TrackArgument{*pattern - 1, 0};
    const std::optional<int> track = parseNumberArgument(text.substr(dot + 1), 1, kTracksPerPattern);
    if (!track) return std::nullopt;
    return TrackArgument{*pattern - 1, *track - 1};
}

std::optional<int> parseEventType(std::string_view text) {
    for (int i = 0; i < int(std::size(kTypeNames)); ++i)
        if (text == kTypeNames[i]) return i;
    return std::nullopt;
}

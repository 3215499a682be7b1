/*
 * Turns the text of `apply`'s NAME=VALUE values into numbers, song positions, ranges, pattern and
 * track indices and event type indices. Each parser returns an empty optional for any text it
 * cannot take whole. Every numeric part goes through wholeNumber. Positions are counted through
 * the song's own time signatures, so they depend on the state passed in.
 */
#include "cli/apply_arguments.h"

#include <charconv>
#include <iterator>

#include "song/timebase.h"

namespace {

// Refuses empty text, trailing characters ("12x" stops from_chars at 'x', so end differs) and
// values outside int. A leading '-' is read as a sign, so "-3" gives -3 and bounds are left to the
// callers.
std::optional<int> wholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// A name's position in this list is the index parseEventType returns.
constexpr const char* kTypeNames[] = {"all",  "chan",    "noteoff", "note",       "ppress", "control",
                                      "program", "cpress", "pitchwheel", "text",   "sysex"};

}  // namespace

std::optional<int> parseNumberArgument(std::string_view text, int low, int high) {
    const std::optional<int> value = wholeNumber(text);
    if (!value || *value < low || *value > high) return std::nullopt;
    return value;
}

// Reads up to three colon-separated parts: bar and beat from 1, tick from 0. Missing parts keep
// bar 1, beat 1, tick 0. A trailing colon ("3:") or a fourth part is refused. It then walks bar by
// bar from kBarOne, adding each bar's length in the signature at its start. The beat is measured
// in the signature of the bar reached, and only the total is checked against kLastTick. If bars
// are 768 ticks and beats 192, "2:3:10" gives kBarOne+768+384+10.
std::optional<uint32_t> parsePositionArgument(const SequencerState& state, std::string_view text) {
    int parts[3] = {1, 1, 0};
    for (int i = 0; i < 3 && !text.empty(); ++i) {
        const size_t colon = text.find(':');
        const std::optional<int> value = wholeNumber(text.substr(0, colon));
        if (!value || *value < (i < 2 ? 1 : 0)) return std::nullopt;
        parts[i] = *value;
        text = colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
        if (colon != std::string_view::npos && text.empty()) return std::nullopt;
    }
    if (!text.empty()) return std::nullopt;
    // 64 bits so the sum can pass kLastTick without wrapping before it is checked.
    int64_t t = kBarOne;
    // Stops walking once past kLastTick, so a huge bar number ends early and is refused below.
    for (int bar = 1; bar < parts[0] && t <= kLastTick; ++bar) t += barLength(signatureAt(state, uint32_t(t)));
    if (t > kLastTick) return std::nullopt;
    t += int64_t(parts[1] - 1) * beatLength(signatureAt(state, uint32_t(t))) + parts[2];
    if (t > kLastTick) return std::nullopt;
    return uint32_t(t);
}

std::optional<RangeArgument> parseRangeArgument(std::string_view text, int low, int high) {
    // The search starts at index 1 so a leading '-' is not taken as the separator. "5-9" gives
    // 5..9, "7" gives 7..7, "9-5" is refused, and "-3" is read whole as a number.
    const size_t dash = text.find('-', 1);
    const std::optional<int> from = parseNumberArgument(text.substr(0, dash), low, high);
    const std::optional<int> to = dash == std::string_view::npos ? from : parseNumberArgument(text.substr(dash + 1), low, high);
    if (!from || !to || *from > *to) return std::nullopt;
    return RangeArgument{*from, *to};
}

// A dot must be present exactly when withTrack is set. "3.5" gives {2,4}; with no track the track
// is 0.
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

// Linear, case-sensitive exact match against kTypeNames.
std::optional<int> parseEventType(std::string_view text) {
    for (int i = 0; i < int(std::size(kTypeNames)); ++i)
        if (text == kTypeNames[i]) return i;
    return std::nullopt;
}

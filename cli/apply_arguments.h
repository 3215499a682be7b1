#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "driver/state/sequencer_state.h"

// The values of `tavelo-cli apply`'s NAME=VALUE arguments.

// BAR[:BEAT[:TICK]] in the signatures of the song: bar 1 beat 1 is tick 3072.
std::optional<uint32_t> parsePositionArgument(const SequencerState& state, std::string_view text);
// A whole number within low..high.
std::optional<int> parseNumberArgument(std::string_view text, int low, int high);
struct RangeArgument {
    int from;
    int to;
};
// A-B (or one number for both) within low..high, from <= to.
std::optional<RangeArgument> parseRangeArgument(std::string_view text, int low, int high);
// P.T with a pattern 1..17 and a track 1..24, or P alone; counted from 0.
struct TrackArgument {
    int pattern;
    int track;
};
std::optional<TrackArgument> parseTrackArgument(std::string_view text, bool withTrack);
// An event type by its name: all, chan, noteoff, note, ppress, control, program, cpress,
// pitchwheel, text, sysex; its index in the type list.
std::optional<int> parseEventType(std::string_view text);

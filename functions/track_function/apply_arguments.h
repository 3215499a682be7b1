#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "state/sequencer_state.h"

// The values of `tavelo-cli apply`'s NAME=VALUE arguments.

// BAR:BEAT:UNIT:TICK as the position display shows it (units of 48 ticks, units and ticks
// counted from 1) or BAR[:BEAT[:TICK]] (the tick counted from 0), in the signatures of the
// song: bar 1 beat 1 is tick 3072, bars -3 to 0 are the lead-in. A part out of its range is
// refused, never carried into the next beat or bar.
std::optional<uint32_t> parsePositionArgument(const SequencerState& state, std::string_view text);
// A note number 0..127 or name, C4 being 60.
std::optional<int> parseNoteArgument(std::string_view text);
// A whole number within low..high.
std::optional<int> parseNumberArgument(std::string_view text, int low, int high);
struct RangeArgument {
    int from;
    int to;
};
// A-B (or one number for both) within low..high, from <= to.
std::optional<RangeArgument> parseRangeArgument(std::string_view text, int low, int high);
// The same of notes by number or name: C4-G4, C-1-C0, 60.
std::optional<RangeArgument> parseNoteRangeArgument(std::string_view text);
// P.T with a pattern 1..17 and a track 1..24, or P alone; counted from 0.
struct TrackArgument {
    int pattern;
    int track;
};
std::optional<TrackArgument> parseTrackArgument(std::string_view text, bool withTrack);
// An event type by its name: all, chan, noteoff, note, ppress, control, program, cpress,
// pitchwheel, text, sysex; its index in the type list.
std::optional<int> parseEventType(std::string_view text);

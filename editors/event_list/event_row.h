#pragma once
// editors/event_list: the event list editor of a track and the tempo and signature editors
// on the conductor chains: the 16-row list, its cursor, filters and buttons.
#include <cstdint>
#include <string>

#include "state/sequencer_state.h"
#include "platform/ui/geometry.h"
#include "song/timebase.h"

constexpr int kEventRowLength = 52;

// The six show flags of the list; system exclusive, tempo, signature and text events are
// always listed.
struct EventFilters {
    bool noteOn = true;
    bool noteOff = true;
    bool program = true;
    bool pitchWheel = true;
    bool pressure = true;
    bool controller = true;
};

constexpr int kFilterCount = 6;
// The flags in button order: on, off, prg, pw, aft, ctr.
bool& filterFlag(EventFilters& filters, int index);

bool eventListed(const EventFilters& filters, const EventRecord& event);

// The 52 characters of one row; offset is added to the shown position.
std::string eventRowText(const SequencerState& state, const TimebaseSettings& settings, EventRecord* event,
                         uint32_t offset);
Color eventRowColor(const EventRecord& event);

// The 13 characters of a note length at tick t (bars, beats, groove units, ticks).
std::string noteLengthText(const SequencerState& state, const TimebaseSettings& settings, uint32_t t,
                           uint32_t length);

// The current-event line while notes are dragged in the grid: the dragged note's new start,
// "  Move  " or "  Copy  " with the signed time delta as a length, "Transp" with the pitch delta.
std::string moveRowText(const SequencerState& state, const TimebaseSettings& settings, uint32_t newStart,
                        uint32_t offset, int32_t timeDelta, int pitchDelta, bool copy);
// ... and while a note's length is dragged: its start and "New Note Length" with the length.
std::string lengthRowText(const SequencerState& state, const TimebaseSettings& settings, uint32_t start,
                          uint32_t offset, uint32_t length);

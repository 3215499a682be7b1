#pragma once
#include <cstdint>

#include "state/sequencer_state.h"

constexpr const char* kTakeNotPlacedMessage =
    "Not enough memory to place the recording\nin the entries it was played in!\nThe rest stays after the end of the entry.";

// In song mode a recording runs on through the entries after the one it began in. What was
// played during each later entry leaves the chain of `take` (recorded for track `track` of
// `pattern`, its ticks the song ticks less `offset`) for that entry's pattern, at its place
// within the entry; a note held across an entry's end ends there. An empty track of another
// pattern takes the recorded track's name, channel and port. The events of an entry whose
// track had no room for them stay where they are: false then. The caller halts the engine.
bool placeInEntries(SequencerState& state, TrackSlot& take, int pattern, int track, int32_t offset);
// A take that replaces: in every later entry the take ran through, the part of that entry's
// track it covered (take ticks from..to-1, the song ticks less `offset`) is erased as a punch
// erases, before what was played there is placed. The first entry's track was emptied when
// the take began, so is the track of `pattern` wherever it plays. The caller halts the engine.
void replaceInEntries(SequencerState& state, int pattern, int track, int32_t offset, uint32_t from, uint32_t to);

#pragma once
#include "state/sequencer_state.h"

// Remix: the events of one track spread over the tracks of its pattern that were empty at
// the start, one note number or one MIDI channel per track.

constexpr char kSpecialName[] = " Special  ";

enum class RemixOutcome {
    notEnoughMemory,  // checked before anything changes
    done,
    sourceDeleted,    // the source ended empty and was cleared
    outOfTracks,      // pitches or channels left on the source for want of empty tracks
    specialsLeft,     // every channel moved; events of no channel stay on the source
};

RemixOutcome remixByNote(SequencerState& state, int pattern, int track);
RemixOutcome remixByChannel(SequencerState& state, int pattern, int track);
// The message shown for an outcome, nullptr for none.
const char* remixMessage(RemixOutcome outcome, bool byNote);

#pragma once
#include "state/sequencer_state.h"

// The one-track undo copy: a spare track slot with a chain of its own, taken before a
// track is changed and exchanged with it by "Undo", so a second "Undo" brings the change
// back. A merge or an extract changes a second track, its source; the copy then keeps that
// one too and "Undo" exchanges both in one step.

constexpr const char* kUndoWontWorkMessage = "Not enough memory!\nUNDO won't work!";

struct UndoCopy {
    TrackSlot slot{};  // its chain belongs to no pattern
    int pattern = 0;
    int track = 0;
    bool available = false;
    bool withSource = false;  // sourceSlot holds the second track
    TrackSlot sourceSlot{};
    int sourcePattern = 0;
    int sourceTrack = 0;
};

// Discards the previous copy and copies track (pattern, track), chain and settings, its
// name as it is. False when memory is short: then no copy is kept and the caller shows
// kUndoWontWorkMessage.
bool saveUndo(SequencerState& state, UndoCopy& undo, int pattern, int track);
// The same for a change of two tracks: the destination and the source of a merge or an
// extract. The same track twice keeps it once.
bool saveUndoOfTwo(SequencerState& state, UndoCopy& undo, int pattern, int track, int sourcePattern, int sourceTrack);
// Returns the copy's chains to the pool.
void discardUndo(SequencerState& state, UndoCopy& undo);
// Exchanges the remembered track (and source) with the copy, with the engine halted,
// places a running engine's play position afresh and asks it to release the notes sounding
// through MIDI thru and, when it was running, the tracks'.
// False when no copy is available.
bool undo(SequencerState& state, UndoCopy& undo);
// The drag out of the track list: keeps an undo copy of the track, then clears it. False
// when the copy could not be kept (the track is cleared all the same).
bool deleteTrackKeepingUndo(SequencerState& state, UndoCopy& undo, int pattern, int track);

#pragma once
#include "driver/state/sequencer_state.h"

// The one-track undo copy: a spare track slot with a chain of its own, taken before a
// track is changed and exchanged with it by "Undo", so a second "Undo" brings the change
// back.

constexpr const char* kUndoWontWorkMessage = "Not enough memory!\nUNDO won't work!";

struct UndoCopy {
    TrackSlot slot{};  // its chain belongs to no pattern
    int pattern = 0;
    int track = 0;
    bool available = false;
};

// Discards the previous copy and copies track (pattern, track), chain and settings, its
// name marked with "!" in the tenth place. False when memory is short: then no copy is
// kept and the caller shows kUndoWontWorkMessage.
bool saveUndo(SequencerState& state, UndoCopy& undo, int pattern, int track);
// Returns the copy's chain to the pool.
void discardUndo(SequencerState& state, UndoCopy& undo);
// Exchanges the remembered track with the copy, with the engine halted, places a running
// engine's play position of the track afresh and asks it to release the notes sounding
// through MIDI thru and, when it was running, the track's.
// False when no copy is available.
bool undo(SequencerState& state, UndoCopy& undo);
// The drag out of the track list: keeps an undo copy of the track, then clears it. False
// when the copy could not be kept (the track is cleared all the same).
bool deleteTrackKeepingUndo(SequencerState& state, UndoCopy& undo, int pattern, int track);

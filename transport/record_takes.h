#pragma once
#include "transport/transport.h"

// What starting a recording and storing one share: the record track, the take pattern and the
// settings held aside while recording.

constexpr const char* kMixerPortMessage = "Mixer and current track\nmust have the same\nport setting!";

TrackSlot& slotOf(SequencerState& state, int pattern, int track);
// With the mixer open the current track must play on the mixer's port; false when it does
// (the message shown otherwise).
bool mixerPortDiffers(Transport& transport);
// Whatever the take changed (every entry's track in song mode, a track that was empty) is
// one step of the undo history.
void keepTakeStep(Transport& transport);
// A punch's erasing: removes the channel events of the track in start..end-1 other than
// note-offs; a note whose on goes takes its off along, while the offs of notes begun before
// the range stay. The caller halts the engine.
void eraseRange(SequencerState& state, TrackSlot& slot, uint32_t start, uint32_t end);
void clearTakePattern(SequencerState& state);
// The take pattern emptied and set up like the record track, for a cycle recording's takes.
void startTakes(SequencerState& state);
// The engine writes what arrives from the pool's first free slot on.
void startWriting(SequencerState& state);
// The track a recording replaces goes silent and empty, its chain held until a take stores
// something.
void holdTrack(Transport& transport, int pattern, int track);
// The settings internal recording cleared; the caller holds the engine halted.
void restoreInternalSaved(Transport& transport);

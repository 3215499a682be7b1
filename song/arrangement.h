#pragma once
#include <cstdint>

#include "state/sequencer_state.h"

// Song positions and arrangement entries. An entry starts where the one before it ends
// (entry -1 ends at bar 1); its pattern's bar 1 sounds at that start and its upbeat in the
// last ticks of the entry before.

uint32_t entryStart(const SequencerState& state, int entry);
// The entry sounding at song tick t.
int entryAt(const SequencerState& state, uint32_t t);
// The pattern position of song tick t in entry i.
uint32_t patternTime(const SequencerState& state, uint32_t t, int entry);
// Where going to the start of an entry lands: its start moved back by its upbeat rounded up
// to whole bars of the signature in force just before it; bar 1 in pattern mode.
uint32_t songStart(const SequencerState& state, int entry);

// Positions every player, the tempo and the signature at song tick t (clamped to
// 0..0xFF000) and makes it the song position. In song mode the entry at t becomes the
// current entry; with the cycle on, what the cycle restores is stored afresh. The caller
// halts the engine. Returns the position used.
uint32_t locateSong(SequencerState& state, uint32_t t);
// The values the engine restores at each jump back to the left locator. The caller halts
// the engine.
void storeCycleStart(SequencerState& state);
// The track's chain is freed or exchanged: the place in it that the cycle start keeps is
// dropped, and the engine looks the track's place up afresh at the next jump back.
void forgetCycleEvent(SequencerState& state, int pattern, int track);
// The signature and tempo state at song tick t, and the conductor records the engine goes
// on with.
struct ConductorPosition {
    EventRecord* signatureEvent;
    int16_t ticksPerBeat;
    int16_t beatsPerBar;
    int16_t beatInBar;
    int16_t tickInBeat;
    EventRecord* tempoEvent;
    int16_t tempo;  // beats per minute
};
ConductorPosition conductorAt(const SequencerState& state, uint32_t t);
// Positions the tracks of a pattern at pattern tick t into the positions and play records
// given (nullptr: the slots' own play records).
void positionTracks(const SequencerState& state, Pattern& pattern, uint32_t t, uint32_t* positions,
                    EventRecord** events);

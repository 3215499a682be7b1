#pragma once
#include "driver/sequencer_state.h"
#include "files/song_values.h"
#include "song/timebase.h"

// Empties the song before a load, for "&Clear Song..." and the MIDI import: initial tempo
// and signature chains, switches off, every track freed, the empty song, the song-wide
// values of a new song. The caller resets the mixer, discards the undo copy and updates
// the buttons and displays. Called under an EngineHalt.
void clearSong(SequencerState& state, TimebaseSettings& timebase, SongProgramValues& values);

// The tempo chain of one 120 beats-per-minute event at tick 0 and the song signature and
// signature track of one 4/4 event at bar 1, each in a block from the pool's tail; any
// chain the headers hold is freed first. The active signature becomes the song signature.
void makeInitialConductorChains(SequencerState& state);

// Makes the fixed tempo the one the engine plays.
void applySongTempo(SequencerState& state, TimebaseSettings& timebase, int tempoHundredths);

#pragma once
#include "state/sequencer_state.h"
#include "files/song_values.h"
#include "song/timebase.h"

// Empties the song before a load, for "&Clear Song..." and the MIDI import: initial tempo
// and signature chains, switches off, every track freed, the empty song, the song-wide
// values of a new song. The caller resets the mixer, discards the undo copy and updates
// the buttons and displays. Called under an EngineHalt.
void clearSong(SequencerState& state, TimebaseSettings& timebase, SongProgramValues& values);


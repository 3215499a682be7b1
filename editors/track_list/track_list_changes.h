#pragma once
#include "state/sequencer_state.h"

// What a changed value of a track list column does to the song and the engine, apart from
// drawing and MIDI thru.

// Stores the value in track t of the pattern. While cycle recording runs, transpose,
// compress, velocity, channel and port go to every track of the take pattern too, and a
// changed transpose, channel or port re-primes the takes. A channel or port also reaches
// track t of every pattern without data, so that a new recording there starts with it.
void storeTrackValue(SequencerState& state, int pattern, int track, int column, int value, int denominator);

// Transpose, channel and port: they change which note sounds where, as MIDI thru does.
bool isThruColumn(int column);

// The current track's transpose, port, channel, velocity and compression for MIDI thru.
void copyTrackToThru(SequencerState& state);

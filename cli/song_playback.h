#pragma once
#include <cstdint>
#include <string>

#include "state/sequencer_state.h"

// The library started as the program starts it, a song loaded into its state, and the
// song played from its start: the current pattern in pattern mode, the arrangement in song
// mode. Shared by `render`, `play` and the timing harness.

// Starts the library on the two output choices and the input choice (0 = no device). False
// after printing the library's error.
bool startLibraryFor(int16_t portAChoice, int16_t portBChoice, int16_t inputChoice = 0);
void stopLibrary();

// Loads a song file or imports a MIDI file into the library's song. False after printing
// the message.
bool loadLibrarySong(const char* path);

// Where playback starts (bar 1, or the first entry's start with its upbeat in song mode) and the tick
// after which nothing more sounds.
struct PlaybackRange {
    uint32_t start;
    uint32_t lastTick;
};
PlaybackRange playbackRange(SequencerState& state);

// Positions every player at the start, as the window's locate does, and starts playback. Returns the tick after which
// nothing more sounds (pattern mode: the last event of the pattern; song mode: the end of
// the range, the arrangement stops itself). startMs, when given, receives the msClock time
// at which the start tick is due.
uint32_t playFromStart(uint32_t* startMs = nullptr);
// True once playback stopped or went past the last tick.
bool playbackOver(SequencerState& state, uint32_t lastTick);

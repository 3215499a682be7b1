#pragma once
#include <cstdint>

#include "song/timebase.h"

// Values that the program's windows keep outside SequencerState and a song file carries
// with the song. Their owners (main window, transport, quantize, note pad, mixer, grid
// editor) read and write them here. The groove step and the song tempo live in the main
// window's TimebaseSettings.

constexpr int kStoredPositionCount = 15;  // four song positions (F1..F4), four locator pairs (F5..F8), three unused
constexpr int kFirstLocatorMemory = 4;   // left and right of pair n at 4 + 2n and 5 + 2n
constexpr int kNotePadBytes = 200;
constexpr int kMixerSnapshotCount = 4;
constexpr int kMixerSnapshotBytes = 322;
constexpr int kDefaultZoom = 8;
constexpr int kMinGridController = -5;
constexpr int kMaxGridController = 127;

struct GridEditorValues {
    int16_t noteAreaHeight;
    int16_t hideGroove;
    int16_t controller;  // -5 to 127, the pseudo-controllers included
    int16_t verticalZoom;
    int16_t horizontalZoom;
};

struct SongProgramValues {
    uint8_t gridSnap = 0;
    int16_t increaseButton = 1;  // mouse button that increases values: 1 left, 2 right
    int16_t decreaseButton = 2;
    int32_t storedPositions[kStoredPositionCount] = {kBarOne, kBarOne, kBarOne, kBarOne};
    char notePad[kNotePadBytes] = {};  // up to 200 characters, 0-terminated when shorter
    int16_t quantizeStrength = 100;    // percent
    int16_t swingFactor = 0;
    uint8_t mixerSnapshots[kMixerSnapshotCount][kMixerSnapshotBytes] = {};  // raw, mixer layout
    GridEditorValues grid = {0, 0, 7, kDefaultZoom, kDefaultZoom};
};

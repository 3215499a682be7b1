#pragma once
#include <cstdint>

#include "drawing/layout_units.h"

struct SequencerState;

constexpr int kGridStepCount = 10;
constexpr int kGridSteps[kGridStepCount] = {1, 2, 3, 4, 6, 8, 12, 16, 24, 32};
// The key width setting takes the sequence from 4 on.
constexpr int kLowestKeyWidthSetting = 4;
constexpr int kVelocityLane = -5;
constexpr int kLastLaneKind = 127;
// Pixels right of the note area's border where a press drags the border.
constexpr int kBorderZone = 4;

// The grid's own settings; they live for the program's run.
struct GridState {
    int zoom = 4;              // ticks per pixel
    int keyWidthSetting = 8;   // key width in eighths of H
    int noteAreaWidth = 0;     // pixels; 0 until first drawn
    int lowestPitch = 36;
    uint32_t windowStart = 0;
    int laneKind = kVelocityLane;
    uint32_t lastNoteLength = 47;
    bool snap = false;
    bool hideGroove = false;
};

GridState& gridState();

// The next or previous value of the zoom and key width sequence, held at its ends.
int stepGridValue(int value, int direction);
// A typed value clamped and snapped down to the sequence.
int snapGridValue(int value);

// Where the grid's parts lie for the current units and settings.
struct GridGeometry {
    int left;           // L: the note area's and keyboard strip's left edge
    int top;            // T: the current-event line's top
    int noteTop;        // T + 3V
    int noteBottom;     // T + 16V
    int gridWidth;      // 52H
    int noteAreaWidth;
    int keyWidth;       // k
    int visiblePitches;
    int laneLeft;
    int laneRight;
    int V;
    int H;
};

// Clamps the note area and the lowest pitch into their ranges as it measures them.
GridGeometry gridGeometry(const LayoutUnits& units, GridState& grid);

int pitchAtX(const GridGeometry& g, const GridState& grid, int x);
int64_t tickAtY(const GridGeometry& g, const GridState& grid, int y);
int noteLeftX(const GridGeometry& g, const GridState& grid, int pitch);
int yOfTick(const GridGeometry& g, const GridState& grid, uint32_t t);
uint32_t windowEnd(const GridGeometry& g, const GridState& grid);

// The window's first tick for a requested position: on a beat at coarse zooms, exact at fine.
uint32_t gridWindowStart(const SequencerState& state, uint32_t position, int zoom);
// Left and Right: the lowest visible pitch an octave down or up, to a C when off one.
int octaveStep(const GridGeometry& g, int lowestPitch, int direction);
// The lowest visible pitch moved by octave steps until the pitch is in sight.
int octavesToShow(const GridGeometry& g, int lowestPitch, int pitch);

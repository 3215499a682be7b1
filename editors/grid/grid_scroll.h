#pragma once
#include <cstdint>

#include "editors/grid/grid_geometry.h"
#include "platform/ui/geometry.h"

// When a drag holding the pointer beyond the note area may move the window or the pitch
// range again; the first step comes at once.
struct EdgeScroller {
    uint32_t timeDueMs = 0;
    uint32_t pitchDueMs = 0;
};

// Ticks the window moves per step: the groove step at fine zooms, else the zoom (a multiple
// of three stepped down to the next power of two) times a 96th of the beat.
uint32_t scrollTimeStep(int zoom, int grooveStep, int denominator);
// The pause before the next step for a pointer the given pixels beyond the edge.
uint32_t scrollPauseMs(int pixels);

// Moves the window (above or below the note area) or the lowest pitch (left or right of it)
// when its pause is over; true when anything moved.
bool scrollAtEdge(EdgeScroller& scroller, const SequencerState& state, GridState& grid, const GridGeometry& g,
                  int grooveStep, Point at, uint32_t nowMs);

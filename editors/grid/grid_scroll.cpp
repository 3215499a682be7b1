/*
 * Scrolls the grid while a drag holds the pointer beyond the note area. scrollAtEdge is called
 * again and again with the pointer and the current time. Above or below the note area it moves
 * windowStart by multiples of scrollTimeStep; left or right of it, it moves lowestPitch. The times
 * of the next allowed steps are kept in EdgeScroller, and they come sooner the farther out the
 * pointer is.
 */
#include "editors/grid/grid_scroll.h"

#include <algorithm>

#include "state/event_record.h"
#include "song/timebase.h"

uint32_t scrollTimeStep(int zoom, int grooveStep, int denominator) {
    if (zoom < 8) return uint32_t(std::max(grooveStep, 1));
    const int z = zoom % 3 == 0 ? zoom * 2 / 3 : zoom;
    // For example, zoom 12 steps down to 8, and with denominator 4 gives 8 * 96 / 4 = 192 ticks.
    // Any zoom below 8 uses the groove step.
    return uint32_t(std::max(z * 96 / std::max(denominator, 1), 1));
}

// For example, 0 pixels give 330 ms and 100 pixels give 76 ms; the pause never drops below 50 ms.
uint32_t scrollPauseMs(int pixels) { return uint32_t(std::max(9900 / (std::max(pixels, 0) + 30), 50)); }

bool scrollAtEdge(EdgeScroller& scroller, const SequencerState& state, GridState& grid, const GridGeometry& g,
                  int grooveStep, Point at, uint32_t nowMs) {
    bool moved = false;
    const int above = g.noteTop - at.y, below = at.y - (g.noteBottom - 1);
    // The wrapped difference is read as signed, so a millisecond counter that rolls over still
    // compares right.
    if ((above > 0 || below > 0) && int32_t(nowMs - scroller.timeDueMs) >= 0) {
        const int distance = std::max(above, below);
        // The step grows by one unit for each V pixels beyond the edge.
        const int64_t n = distance / g.V + 1;
        const int64_t step = n * scrollTimeStep(grid.zoom, grooveStep, signatureAt(state, grid.windowStart).denominator);
        const int64_t start = int64_t(grid.windowStart) + (above > 0 ? -step : step);
        const uint32_t clamped = uint32_t(std::clamp<int64_t>(start, 0, kLastTick));
        moved = clamped != grid.windowStart;
        grid.windowStart = clamped;
        scroller.timeDueMs = nowMs + scrollPauseMs(distance);
    }
    const int left = g.left - at.x, right = at.x - (g.laneLeft - 1);
    if ((left > 0 || right > 0) && int32_t(nowMs - scroller.pitchDueMs) >= 0) {
        const int n = std::max(left, right) / g.H + 1;
        // The lowest pitch is kept where the visible range still ends at or below 127.
        const int lowest = std::clamp(grid.lowestPitch + (left > 0 ? -n : n), 0, std::max(0, 128 - g.visiblePitches));
        moved = moved || lowest != grid.lowestPitch;
        grid.lowestPitch = lowest;
        // Leftwards the range runs twenty times faster than rightwards.
        scroller.pitchDueMs = nowMs + scrollPauseMs(left > 0 ? 40 * n : 2 * n);
    }
    return moved;
}

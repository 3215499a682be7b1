/*
 * Keeps the grid's one set of settings and turns them, with the layout units, into pixel
 * positions, then converts between pixels and pitches or ticks. gridGeometry must run before the
 * converters, since it clamps noteAreaWidth and lowestPitch in the shared state. Zoom and key
 * width move along kGridSteps, and the pitch range moves by octaves.
 */
#include "editors/grid/grid_geometry.h"

#include <algorithm>

#include "song/timebase.h"

GridState& gridState() {
    static GridState grid;
    return grid;
}

int stepGridValue(int value, int direction) {
    // Snapping first lets an off-sequence value find a place: 5 snaps to 4 at index 3, and one
    // step up gives 6.
    const int* at = std::find(kGridSteps, kGridSteps + kGridStepCount, snapGridValue(value));
    const int index = std::clamp(int(at - kGridSteps) + direction, 0, kGridStepCount - 1);
    return kGridSteps[index];
}

int snapGridValue(int value) {
    // The largest step not above the value wins; anything under 1 gives 1, 20 gives 16.
    int snapped = kGridSteps[0];
    for (int step : kGridSteps) {
        if (step <= value) snapped = step;
    }
    return snapped;
}

GridGeometry gridGeometry(const LayoutUnits& units, GridState& grid) {
    GridGeometry g{};
    g.H = units.H, g.V = units.V;
    g.left = 3 * units.H;
    g.top = 3 * units.V;
    g.noteTop = g.top + 3 * units.V;
    g.noteBottom = g.top + 16 * units.V;
    g.gridWidth = 52 * units.H;
    if (grid.noteAreaWidth == 0) grid.noteAreaWidth = g.gridWidth * 3 / 4;
    grid.noteAreaWidth = std::clamp(grid.noteAreaWidth, g.gridWidth / 2, g.gridWidth);
    g.noteAreaWidth = grid.noteAreaWidth;
    // Eighths of H rounded up, then made even: H 9 with setting 6 gives (54 + 7) / 8 = 7, then 8.
    g.keyWidth = (units.H * grid.keyWidthSetting + 7) / 8;
    g.keyWidth += g.keyWidth & 1;
    g.visiblePitches = g.noteAreaWidth / g.keyWidth;
    while (grid.lowestPitch > 0 && grid.lowestPitch + g.visiblePitches > 128) grid.lowestPitch = std::max(0, grid.lowestPitch - 12);
    g.laneLeft = g.left + g.noteAreaWidth;
    g.laneRight = g.left + g.gridWidth;
    return g;
}

int pitchAtX(const GridGeometry& g, const GridState& grid, int x) { return grid.lowestPitch + (x - g.left) / g.keyWidth; }

int64_t tickAtY(const GridGeometry& g, const GridState& grid, int y) {
    // 64 bits let points above noteTop give ticks before windowStart.
    return int64_t(grid.windowStart) + int64_t(y - g.noteTop) * grid.zoom;
}

int noteLeftX(const GridGeometry& g, const GridState& grid, int pitch) { return (pitch - grid.lowestPitch) * g.keyWidth + g.left + 1; }

int yOfTick(const GridGeometry& g, const GridState& grid, uint32_t t) {
    return int((int64_t(t) - int64_t(grid.windowStart)) / grid.zoom) + g.noteTop;
}

// The note rows span 13V pixels, each zoom ticks long.
uint32_t windowEnd(const GridGeometry& g, const GridState& grid) { return grid.windowStart + uint32_t(grid.zoom * 13 * g.V); }

uint32_t gridWindowStart(const SequencerState& state, uint32_t position, int zoom) {
    const uint32_t from = std::min(position, kLastTick);
    const BarsBeatsTicks at = positionOf(state, from);
    const uint32_t start = from - uint32_t(at.ticks);
    // At zoom 8 and above the ticks part of the position is dropped, so the window opens on a
    // beat.
    return zoom < 8 ? from : start;
}

int octaveStep(const GridGeometry& g, int lowestPitch, int direction) {
    const int highest = std::max(0, 128 - g.visiblePitches);
    int target = lowestPitch;
    // Down goes to the C below, or a whole octave when on a C: 40 gives 36, 36 gives 24; up goes
    // to the next C, 40 or 36 giving 48.
    if (direction < 0) target = lowestPitch % 12 ? lowestPitch - lowestPitch % 12 : lowestPitch - 12;
    else target = lowestPitch + 12 - lowestPitch % 12;
    return std::clamp(target, 0, highest);
}

int octavesToShow(const GridGeometry& g, int lowestPitch, int pitch) {
    while (pitch < lowestPitch && lowestPitch > 0) lowestPitch = octaveStep(g, lowestPitch, -1);
    while (pitch >= lowestPitch + g.visiblePitches) {
        const int raised = octaveStep(g, lowestPitch, 1);
        // A raise held by the clamp ends the loop with the range at its top.
        if (raised == lowestPitch) break;
        lowestPitch = raised;
    }
    return lowestPitch;
}

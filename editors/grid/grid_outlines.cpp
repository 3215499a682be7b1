/*
 * Works out where notes show in the grid's note area and draws their outlines by inversion, as
 * feedback while a group is dragged. groupFrames shifts each note of the group by the GroupChange,
 * noteRect maps it to screen pixels, and invertFrames flips the outlines. The same list has to be
 * inverted again before the grid's window or zoom changes, or the old frames stay on screen.
 */
#include "editors/grid/grid_outlines.h"

#include <algorithm>

#include "state/event_record.h"
#include "editors/grid/grid_group.h"
#include "platform/ui/canvas.h"
#include "platform/ui/window.h"

Rect noteRect(const GridGeometry& g, const GridState& grid, int pitch, int64_t start, int64_t end) {
    const int right = g.laneLeft - 1;
    if (pitch < grid.lowestPitch || pitch >= grid.lowestPitch + g.visiblePitches) return {};
    // Ticks become pixels at zoom ticks per pixel. For example, windowStart 0, zoom 4, noteTop 40
    // and start 80 give top = 60.
    const int64_t top = (start - int64_t(grid.windowStart)) / grid.zoom + g.noteTop;
    const int64_t bottom = std::max((end - int64_t(grid.windowStart)) / grid.zoom + g.noteTop, top + g.V / 8);
    if (bottom <= g.noteTop || top >= g.noteBottom) return {};
    const int x = noteLeftX(g, grid, pitch);
    // The rectangle is clipped to the note area, and its right edge never reaches the lane.
    return {x, int(std::max<int64_t>(top, g.noteTop)), std::min(x + g.keyWidth - 2, right),
            int(std::min<int64_t>(bottom, g.noteBottom))};
}

bool isEmpty(const Rect& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

void invertFrames(Window* window, const std::vector<Rect>& frames) {
    if (frames.empty()) return;
    Canvas* canvas = windowCanvas(window);
    for (const Rect& r : frames) {
        // Each pixel of the frame once, so that a second pass restores it.
        invertRect(canvas, {r.left, r.top, r.right, r.top + 1});
        // A frame one pixel high is only its top row, and the sides are drawn only between the top
        // and bottom rows.
        if (r.bottom - r.top > 1) invertRect(canvas, {r.left, r.bottom - 1, r.right, r.bottom});
        if (r.bottom - r.top > 2) {
            invertRect(canvas, {r.left, r.top + 1, r.left + 1, r.bottom - 1});
            if (r.right - r.left > 1) invertRect(canvas, {r.right - 1, r.top + 1, r.right, r.bottom - 1});
        }
    }
    releaseCanvas(canvas);
}

std::vector<Rect> groupFrames(const GridGeometry& g, const GridState& grid, const std::vector<SelectedNote>& group,
                              const GroupChange& change) {
    std::vector<Rect> frames;
    for (const SelectedNote& n : group) {
        const int64_t start = int64_t(n.on->tick()) + change.timeDelta;
        // A nonzero newLength replaces the note's end; otherwise the note off moves by timeDelta
        // like the note on. Notes out of sight are dropped, so the list can hold fewer frames than
        // the group has notes.
        const int64_t end = change.newLength ? start + change.newLength : int64_t(n.off->tick()) + change.timeDelta;
        const Rect r = noteRect(g, grid, n.on->data1() + change.pitchDelta, start, end);
        if (!isEmpty(r)) frames.push_back(r);
    }
    return frames;
}

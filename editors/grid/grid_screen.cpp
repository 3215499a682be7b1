/*
 * Keeps the overlays of the open grid: the play-position line and the key under the pointer. Both
 * are drawn by inversion, and their on-screen places are held in playLineY and markedKey, so each
 * is removed by inverting it again. paintOpenGrid draws the grid afresh and resets both to -1,
 * since a full paint leaves no overlay on screen. gridTimerTick moves the key mark and the play
 * line at each tick, or moves the window and invalidates when playback leaves it.
 */
#include "editors/grid/grid_screen.h"

#include <algorithm>
#include <string>
#include <utility>

#include "drawing/drawing_helpers.h"
#include "editors/event_list/event_list.h"
#include "editors/grid/grid_drawing.h"
#include "editors/home/home_view.h"
#include "drawing/screen_field.h"
#include "drawing/screen_fonts.h"
#include "platform/ui/canvas.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "song/chain_place.h"
#include "transport/engine_control.h"

namespace {

// The y of the inverted play-position line on screen, -1 when none is drawn.
int playLineY = -1;

// The line is one pixel high across the width of the note area.
Rect playLine(const GridGeometry& g, int y) { return {g.left, y, g.left + g.noteAreaWidth - 1, y + 1}; }

// The key inverted in the keyboard strip for the pointer, -1 when none.
int markedKey = -1;

Rect keyMark(const GridGeometry& g, const GridState& grid, int pitch) {
    const int x = noteLeftX(g, grid, pitch) - 1;
    // The mark sits in the keyboard strip between top + V and noteTop, starting one pixel left of
    // the note column, with its right end kept short of the lane.
    return {x, g.top + g.V, std::min(x + g.keyWidth, g.laneLeft - 1), g.noteTop};
}

// The key under the pointer is shown inverted while the pointer is over the note area.
void markPointerKey(Window* window, const GridGeometry& g, const GridState& grid) {
    const Point at = cursorPosition(window);
    const int pitch = overNoteArea(g, at) ? std::clamp(pitchAtX(g, grid, at.x), 0, 127) : -1;
    // An unchanged key draws nothing. Otherwise the old mark is inverted back before the new one
    // is drawn.
    if (pitch == markedKey) return;
    Canvas* canvas = windowCanvas(window);
    if (markedKey >= 0) invertRect(canvas, keyMark(g, grid, markedKey));
    if (pitch >= 0) invertRect(canvas, keyMark(g, grid, pitch));
    releaseCanvas(canvas);
    markedKey = pitch;
}

void drawGridValues(Canvas* canvas, MainPanels& panels) {
    const EventListEditor& editor = eventListEditor();
    const GridState& grid = gridState();
    // The caller's font is restored at the end.
    const int previous = selectScreenFont(canvas, panels.fonts, panels.units, kSmallFont);
    Rect zoom{};
    findFieldRect(&eventListEditor().fields[0], kGridZoomField, zoom);
    setTextColor(canvas, kBlack);
    drawText(canvas, zoom.left + 2 * panels.units.H, zoom.top - panels.units.V + 2, "Zoom");
    selectScreenFont(canvas, panels.fonts, panels.units, kNormalFont);
    for (auto [number, value] : {std::pair{kGridZoomField, grid.zoom}, std::pair{kGridKeyWidthField, grid.keyWidthSetting}}) {
        Rect rect{};
        // Each value is drawn one pixel inside its field's rectangle.
        findFieldRect(&editor.fields[0], number, rect);
        drawTextInField(canvas, {rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1}, std::to_string(value), false,
                        kLightGreyBackground, panels.units.V, 0);
    }
    selectScreenFont(canvas, panels.fonts, panels.units, previous);
}

}  // namespace

bool overNoteArea(const GridGeometry& g, Point at) {
    // The column at laneLeft - 1 is not part of the note area.
    return at.x >= g.left && at.x < g.laneLeft - 1 && at.y >= g.noteTop && at.y < g.noteBottom;
}

bool gridOpen() {
    const EventListEditor& editor = eventListEditor();
    return editor.open && editor.grid;
}

bool gridChainIntact(uint32_t changes) {
    SequencerState& state = *programValues().state;
    return gridOpen() && editedChain(state, eventListEditor()) && chainChangeCount(state) == changes;
}

void redrawGrid(Window* window) {
    Canvas* canvas = windowCanvas(window);
    paintOpenGrid(canvas);
    releaseCanvas(canvas);
}

void paintOpenGrid(Canvas* canvas) {
    if (!gridOpen()) return;
    // A fresh paint covers both overlays, so neither counts as drawn any more.
    playLineY = -1;
    markedKey = -1;
    MainPanels& panels = homeView().panels;
    EventListEditor& editor = eventListEditor();
    drawGrid(canvas, panels, editedChain(*panels.state, editor), gridState());
    drawGridValues(canvas, panels);
}

void gridTimerTick(Window* window) {
    if (!gridOpen()) return;
    const EventListEditor& editor = eventListEditor();
    SequencerState& state = *programValues().state;
    GridState& grid = gridState();
    const GridGeometry g = gridGeometry(homeView().panels.units, grid);
    markPointerKey(window, g, grid);
    int y = -1;
    if (engineRunning(state) && editor.follow) {
        const uint32_t position = state.position.load();
        // Ticks are counted from the editor's song offset, and a position before it counts as 0.
        // For example, position 100 with offset 300 gives t = 0.
        const uint32_t t = position - std::min(position, editor.songOffset);
        if (t < grid.windowStart || t >= windowEnd(g, grid)) {
            grid.windowStart = gridWindowStart(state, t, grid.zoom);
            // After the move the window is repainted, which resets playLineY, so the line is drawn
            // again at a later tick.
            invalidate(window);
            return;
        }
        y = yOfTick(g, grid, t);
    }
    // y stays -1 when the song is not playing or not followed, so a line still on screen is taken
    // off.
    if (y == playLineY) return;
    Canvas* canvas = windowCanvas(window);
    takeOffPlayLine(canvas);
    if (y >= 0) invertRect(canvas, playLine(g, y));
    releaseCanvas(canvas);
    playLineY = y;
}

void takeOffPlayLine(Canvas* canvas) {
    if (playLineY < 0) return;
    invertRect(canvas, playLine(gridGeometry(homeView().panels.units, gridState()), playLineY));
    playLineY = -1;
}

#pragma once
#include <cstdint>

#include "editors/grid/grid_geometry.h"

struct Canvas;
struct EventRecord;
struct MainPanels;
struct SequencerState;

// The value a lane bar shows for the event, -1 when it is not of the lane's kind.
int laneValue(const EventRecord& e, int kind);
// Keyboard strip, time lines, notes, lane header and lane for the window at grid.windowStart.
void drawGrid(Canvas* canvas, MainPanels& panels, EventRecord* chain, GridState& grid);
// The lane header and the whole lane, after the lane kind changed.
void drawGridLane(Canvas* canvas, MainPanels& panels, EventRecord* chain, GridState& grid);
// The lane's pixel rows top..bottom (within the lane) cleared and their bars drawn again:
// what a lane drag redraws at each pointer step instead of the whole grid.
void drawLaneRows(Canvas* canvas, MainPanels& panels, EventRecord* chain, GridState& grid, int top, int bottom);
// One note's bar drawn again over its own, e.g. after its velocity changed.
void drawGridNote(Canvas* canvas, MainPanels& panels, GridState& grid, EventRecord* noteOn);

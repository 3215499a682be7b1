#pragma once
#include <cstdint>

#include "editors/grid/grid_geometry.h"

struct Canvas;
struct EventRecord;
struct MainPanels;
struct SequencerState;

// Keyboard strip, time lines, notes, lane header and lane for the window at grid.windowStart.
void drawGrid(Canvas* canvas, MainPanels& panels, EventRecord* chain, GridState& grid);

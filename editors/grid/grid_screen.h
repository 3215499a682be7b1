#pragma once
#include <cstdint>

#include "editors/grid/grid_geometry.h"
#include "platform/ui/geometry.h"

struct Canvas;
struct Window;

// What the open grid shows over its notes: the play-position line and the key under the
// pointer, both inverted on screen.

// Whether the event list editor is open in its grid mode.
bool gridOpen();
// Whether the grid is still open over a chain and no chain changed since the count was
// taken: a drag serves the window's messages between its steps, where a recording may be
// stored, a song loaded or a step-input chord written, and what it took from the chain
// before is stale then.
bool gridChainIntact(uint32_t changes);
bool overNoteArea(const GridGeometry& g, Point at);
void paintOpenGrid(Canvas* canvas);
// The grid drawn at once, not at the next paint (a drag wants it before its next step).
void redrawGrid(Window* window);
// While the song plays and the editor follows: the play-position line, and the window moved
// on when the song leaves it.
void gridTimerTick(Window* window);
// Notes drawn afresh over the play-position line would break its inversion: it is taken off
// first and comes back at the next tick.
void takeOffPlayLine(Canvas* canvas);

#pragma once
#include "drawing/layout_units.h"
#include "platform/ui/geometry.h"

// The zoom level in force: the chosen one, or the level made for the screen's width, or 0.
int chooseZoomLevel(int zoomLevel, Size screen);
// Window rectangle as left, top, width, height, moved so that at least the minimum window
// size stays on the screen.
Rect keepOnScreen(const Rect& window, Size screen, Size minimum);
// "&Default Window Size / Position": the zoom level's screen size, centred.
Rect defaultWindowRect(int zoomLevel, Size screen);

// What the main window's panels need at the units: the size up to their right and bottom
// edges (nothing cut off), and that size with the margins of the left and top edges added
// on the other sides (the panels in the middle).
struct PanelExtent {
    Size needed;
    Size centred;
};
PanelExtent panelExtent(const LayoutUnits& units);
// The largest zoom level up to the chosen one whose panels fit into the room; 0 when none does.
int fittingZoomLevel(int chosenLevel, Size room, const FontMetrics& windowFont);

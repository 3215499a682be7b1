#pragma once
#include "platform/ui/geometry.h"

// The zoom level in force: the chosen one, or the level made for the screen's width, or 0.
int chooseZoomLevel(int zoomLevel, Size screen);
// Window rectangle as left, top, width, height, moved so that at least the minimum window
// size stays on the screen.
Rect keepOnScreen(const Rect& window, Size screen, Size minimum);
// "&Default Window Size / Position": the zoom level's screen size, centred.
Rect defaultWindowRect(int zoomLevel, Size screen);

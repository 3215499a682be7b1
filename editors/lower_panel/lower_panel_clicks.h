#pragma once
#include "platform/ui/geometry.h"

struct Window;

// The lower panel: song position and locators, signature, groove, tempo, MIDI thru and the
// transport buttons.

// Whether the point lies on a lower-panel field with a typed entry, whose single click waits
// for a possible double click.
bool isLowerPanelTypedEntry(Point point);
// A click with the button code on the panel; false when the point is elsewhere.
bool lowerPanelClick(Window* window, Point point, int buttonCode);
// A double click on a typed field opens its value box; false when the point is elsewhere.
bool lowerPanelDoubleClick(Window* window, Point point);

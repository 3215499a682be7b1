#pragma once
#include "platform/ui/geometry.h"

struct Window;

// Whether the point lies on an arrangement field with a typed entry: the pattern and bar
// of a row that shows an entry, the length, the upbeat and the transpose.
bool isArrangementTypedEntry(Point point);
// A click with the button code on the arrangement panel; false when the point is elsewhere.
bool arrangementClick(Window* window, Point point, int buttonCode);
// A double click on the panel: an entry's name opens the name box even when double clicks
// are not allowed, the typed fields open the value box when they are. False when the point
// is not on the panel.
bool arrangementDoubleClick(Window* window, Point point);

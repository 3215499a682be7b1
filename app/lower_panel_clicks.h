#pragma once
#include "platform/ui/geometry.h"

struct Window;

// Whether the point lies on a home-view field with a typed entry, whose single click waits
// for a possible double click.
bool isTypedEntryField(Point point);
// A click with the button code on the home view's field under the point.
void clickAtPoint(Window* window, Point point, int buttonCode);
void doubleClickAtPoint(Window* window, Point point);
// Waits until the left button is up and forgets the buttons held.
void waitForRelease();

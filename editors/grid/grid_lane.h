#pragma once
#include "platform/ui/geometry.h"

struct Window;

// Clicks on the lane header (the lane kind one up or down) and drags in the lane: the
// magnifying glass, the finger, the pencil and the eraser; false outside the lane.
bool laneClick(Window* window, Point point, int buttonCode, int modifiers);

#pragma once
#include "platform/ui/geometry.h"

struct Window;

enum class LaneTool { magnifier, finger, pencil, eraser };

// Left alone the magnifying glass, left with Shift the finger, right alone the pencil, right
// with Shift the eraser.
LaneTool laneTool(int buttonCode, int modifiers);
// One pointer position of a lane drag (down: the pointer moved down since the last one): the
// lane's events near the pointer changed by the tool, the event last touched made current and
// previewed, and only the lane rows around the pointer and the current-event line redrawn.
void laneStep(Window* window, Point at, LaneTool tool, bool down);
// Clicks on the lane header (the lane kind one up or down) and drags in the lane; false
// outside the lane.
bool laneClick(Window* window, Point point, int buttonCode, int modifiers);

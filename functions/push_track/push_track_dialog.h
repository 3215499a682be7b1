#pragma once

struct Window;

// "&Push Track...": moves the whole current track later or earlier.
void pushTrackCommand(Window* window);

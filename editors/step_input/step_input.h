#pragma once

struct Window;

// From the window's timer while a track editor is open with "Step Input" on: writes the
// chord played at the step position and takes the sustain pedal as a rest or a longer chord.
void stepInputTick(Window* window);

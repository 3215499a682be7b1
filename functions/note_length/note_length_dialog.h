#pragma once

struct Window;

// "Change Note &Length...": sets, limits, lengthens or shortens the notes of the current track.
void changeNoteLengthCommand(Window* window);

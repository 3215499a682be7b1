#pragma once

struct Window;

// "Check Note &Overlap": after the question, no note of the current track sounds into the next.
void checkNoteOverlapCommand(Window* window);

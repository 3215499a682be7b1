#pragma once
#include "platform/ui/geometry.h"

struct Window;

// A click in the note area with the buttons and the held modifiers; false outside it.
bool noteAreaClick(Window* window, Point point, int buttonCode, int modifiers);
// The "Select Notes" commands, "Delete" on the selection.
void selectNotesCommand(Window* window, int id);
void deleteSelectedNotes(Window* window);
// "Qua" (quantize true) and "Deq" on every selected note.
void quantizeSelectedNotes(Window* window, bool quantize);

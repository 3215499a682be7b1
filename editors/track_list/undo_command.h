#pragma once

struct Window;

constexpr const char* kCantUndoMessage = "Can´t undo! Make a new recording!";

// The "Undo" button and Alt+Backspace: the track kept before the last change comes back;
// pressed again, the change does.
void undoCommand(Window* window);

#pragma once

struct Window;
enum class EditorKind;

// Opens the editor in the upper area of the main window on the current pattern and track,
// or on the tempo or signature chain; false (with the refusal shown) when it cannot open.
bool openEventList(Window* window, EditorKind kind, bool grid = false);
void closeEventList(Window* window);
// Closed and opened again on the same track, so the list takes a changed position display;
// the tempo and signature editors stay as they are.
void reopenEventList(Window* window);
bool eventListOpen();
// An open editor whose track a function, an undo, a recording or a load left without data
// closes, as there is nothing left to show or edit; true when it did. The editors' messages
// meet this before any of their commands runs.
bool closeEditorWithoutChain(Window* window);

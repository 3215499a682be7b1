#pragma once
#include <cstdint>
#include <functional>

#include "editors/event_list/event_list_refresh.h"
#include "platform/ui/geometry.h"

struct Canvas;
struct EventRecord;
struct Window;

// What the main window hands to the open editor; each returns false when the editor is
// closed or the message is not its own.
bool eventListCommand(Window* window, int id);
bool eventListKey(Window* window, int key);
bool eventListClick(Window* window, Point point, int buttonCode);
void eventListTimerTick(Window* window);
// A click on the song position: the open list follows the song again.
void followSongPosition(Window* window);
// Runs change (an undo or a redo) and puts the open editor back at the tick of the event it
// showed; an editor whose chain is gone closes.
void keepEditorPlace(Window* window, const std::function<void()>& change);
bool eventListDoubleClick(Window* window, Point point);
// One listed event up (-1) or down (1), redrawn and previewed; false at either end.
bool moveEditorCursor(Window* window, int direction);
// Whether a click at the point may be the first of a double click opening a typed entry.
bool eventListTypedEntry(Point point);
void paintOpenEventList(Canvas* canvas);

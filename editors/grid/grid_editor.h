#pragma once
#include "editors/grid/grid_screen.h"
#include "platform/ui/geometry.h"

struct Window;

// Opens the editor in its grid mode on the current track, the window at the song position.
bool openGridEditor(Window* window);
// What the main window hands to the open grid; each returns false when it is not its own.
bool gridCommand(Window* window, int id);
bool gridKey(Window* window, int key, int modifiers);
bool gridClick(Window* window, Point point, int buttonCode);
// The zoom and key width fields take a typed value on a double click.
bool gridTypedEntry(Point point);
bool gridDoubleClick(Window* window, Point point);
// The move cursor over the note area and the border beside it, unless the left button is down.
void gridMouseMove(Window* window, Point point);

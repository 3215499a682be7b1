#pragma once
#include <string_view>

#include "drawing/screen_field.h"
#include "platform/ui/geometry.h"

struct Canvas;
struct Dialog;
struct DialogTemplate;

// A value or text right-aligned two pixels inside the field, vertically centred on a row
// of rowHeight; highlight inverts the colours.
void drawTextInField(Canvas* canvas, const Rect& rect, std::string_view text, bool highlight,
                     int background, int rowHeight, int textOffset);
void drawNumberInField(Canvas* canvas, const Rect& rect, long value, bool highlight, int background,
                       int rowHeight, int textOffset);

// A box of the given size centred in the rectangle.
Rect centredBox(const Rect& rect, int width, int height);
// Where a dialog of size w x h goes over the main window: centred, never above y = 0.
Point centredPosition(const Rect& mainWindow, int w, int h);
void centreDialog(Dialog* dialog, const Rect& mainWindow);

// Point size of dialog fonts at each zoom level.
int dialogPointSize(int zoomLevel);
// The template by name with its font size patched for the zoom level; false when there is
// no such template or it does not carry its own font.
bool loadDialogTemplate(const char* name, int zoomLevel, DialogTemplate& patched);

// A field over a dialog control, so value fields draw and hit-test like the panels.
void fieldOverControl(ScreenField*& list, ScreenField& record, int number, Dialog* dialog, int controlId);

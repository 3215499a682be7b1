#pragma once
#include "drawing/panel_hooks.h"
#include "platform/ui/geometry.h"

// The window procedure's messages offered to the panels of the main window, each kind in
// the order the panel list keeps for it.

// A single click goes to the first panel that takes it; returns that panel, or null.
const PanelHooks* offerClick(Window* window, Point point, int buttonCode);
const PanelHooks* offerDoubleClick(Window* window, Point point);
// The panel that took the key, or null.
const PanelHooks* offerKey(Window* window, int key, int modifiers);
// True when a panel took the command.
bool offerCommand(Window* window, int id);
void offerMouseMove(Window* window, Point point);
void offerVerticalScroll(Window* window, ScrollRequest request, int thumb);
// Whether a single click at the point waits for a possible double click.
bool typedEntryAt(Point point);
// The shell's own timer work, each step in its place among the panels'.
enum class ShellStep { dueClick, liveDisplays, autosave };
using ShellWork = void (*)(Window* window, ShellStep step);
// Every panel's timer work, calling back for the shell's steps.
void offerTick(Window* window, ShellWork shellWork);
// The panels' live displays, on one canvas.
void refreshPanels(Canvas* canvas);
// After the home view's fields are drawn.
void paintPanels(Canvas* canvas);
// The home view laid out for a zoom level: each panel's fields get their draw hooks.
void setPanelDrawHooks(MainPanels& panels);

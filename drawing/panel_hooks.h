#pragma once
#include "platform/ui/geometry.h"
#include "platform/ui/window.h"

struct Canvas;
struct MainPanels;

// What a panel of the main window takes from the window procedure. Each panel folder
// exports one; the shell offers every message to the panels in its list, in the order it
// keeps per kind of message. A null hook: the panel takes no message of that kind. Each
// hook checks itself whether its panel is shown.
struct PanelHooks {
    // What a change made through the panel is called in the undo history.
    const char* name = "Edit";
    // True when the panel took the message; the ones after it are not offered it.
    bool (*click)(Window* window, Point point, int buttonCode) = nullptr;
    bool (*doubleClick)(Window* window, Point point) = nullptr;
    bool (*key)(Window* window, int key, int modifiers) = nullptr;
    bool (*command)(Window* window, int id) = nullptr;
    // Whether a single click at the point waits for a possible double click.
    bool (*typedEntry)(Point point) = nullptr;
    void (*mouseMove)(Window* window, Point point) = nullptr;
    // The window's vertical scroll bar; thumb is the thumb's position while it is dragged.
    void (*verticalScroll)(Window* window, ScrollRequest request, int thumb) = nullptr;
    // Timer work, every timer tick.
    void (*tick)(Window* window) = nullptr;
    // Live displays redrawn on the timer tick, all on one canvas, not while a dialog runs.
    void (*refresh)(Canvas* canvas) = nullptr;
    // The paint message, after the home view's fields are drawn.
    void (*paint)(Canvas* canvas) = nullptr;
    // The home view laid out for a zoom level: the panel's fields get their draw hooks.
    void (*layout)(MainPanels& panels) = nullptr;
};

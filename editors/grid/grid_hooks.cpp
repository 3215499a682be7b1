#include "editors/grid/grid_hooks.h"

#include "editors/grid/grid_editor.h"
#include "platform/ui/system.h"
#include "program/program_values.h"

namespace {

bool shown() { return programValues().view == View::editor; }

bool doubleClick(Window* window, Point point) {
    return programValues().preferences.allowDoubleClicks && gridDoubleClick(window, point);
}

bool key(Window* window, int key, int modifiers) { return shown() && gridKey(window, key, modifiers); }

bool typedEntry(Point point) { return shown() && gridTypedEntry(point); }

void tick(Window* window) {
    if (!modalOpen()) gridTimerTick(window);
}

void paint(Canvas* canvas) {
    if (shown()) paintOpenGrid(canvas);
}

}  // namespace

const PanelHooks kGridHooks{
    .name = "Grid",
    .click = gridClick,
    .doubleClick = doubleClick,
    .key = key,
    .command = gridCommand,
    .typedEntry = typedEntry,
    .mouseMove = gridMouseMove,
    .tick = tick,
    .paint = paint,
};

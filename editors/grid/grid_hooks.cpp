#include "editors/grid/grid_hooks.h"

#include "editors/event_list/event_list_window.h"
#include "editors/grid/grid_editor.h"
#include "platform/ui/system.h"
#include "program/program_values.h"

namespace {

bool shown() { return programValues().view == View::editor; }

// A click or key that finds the editor's track gone closes the editor and goes no further.
bool click(Window* window, Point point, int buttonCode) {
    return closeEditorWithoutChain(window) || gridClick(window, point, buttonCode);
}

bool doubleClick(Window* window, Point point) {
    return programValues().preferences.allowDoubleClicks &&
           (closeEditorWithoutChain(window) || gridDoubleClick(window, point));
}

bool key(Window* window, int key, int modifiers) {
    return shown() && (closeEditorWithoutChain(window) || gridKey(window, key, modifiers));
}

// A command goes on to the other panels once the editor closed: the grid's own buttons and
// items are gone with it.
bool command(Window* window, int id) {
    closeEditorWithoutChain(window);
    return gridCommand(window, id);
}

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
    .click = click,
    .doubleClick = doubleClick,
    .key = key,
    .command = command,
    .typedEntry = typedEntry,
    .mouseMove = gridMouseMove,
    .tick = tick,
    .paint = paint,
};

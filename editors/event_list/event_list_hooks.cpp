#include "editors/event_list/event_list_hooks.h"

#include "editors/event_list/event_list_commands.h"
#include "editors/event_list/event_list_window.h"
#include "platform/ui/system.h"
#include "program/program_values.h"

namespace {

bool shown() { return programValues().view == View::editor; }

// A click or key that finds the editor's track gone closes the editor and goes no further.
bool click(Window* window, Point point, int buttonCode) {
    return closeEditorWithoutChain(window) || eventListClick(window, point, buttonCode);
}

bool doubleClick(Window* window, Point point) {
    return programValues().preferences.allowDoubleClicks &&
           (closeEditorWithoutChain(window) || eventListDoubleClick(window, point));
}

// An open editor takes every key: the transport keys are not the event list's, only its
// arrows are. J goes on to open the mixer, as it does from the main view.
bool key(Window* window, int key, int modifiers) {
    if (!shown()) return false;
    if (modifiers == 0 && key == 'J') return false;
    if (modifiers == 0 && !closeEditorWithoutChain(window)) eventListKey(window, key);
    return true;
}

// A command goes on to the other panels once the editor closed: the editor's own buttons and
// items are gone with it.
bool command(Window* window, int id) {
    closeEditorWithoutChain(window);
    return eventListCommand(window, id);
}

bool typedEntry(Point point) { return shown() && eventListTypedEntry(point); }

void tick(Window* window) {
    if (!modalOpen()) eventListTimerTick(window);
}

void paint(Canvas* canvas) {
    if (shown()) paintOpenEventList(canvas);
}

}  // namespace

const PanelHooks kEventListHooks{
    .name = "Event list",
    .click = click,
    .doubleClick = doubleClick,
    .key = key,
    .command = command,
    .typedEntry = typedEntry,
    .tick = tick,
    .paint = paint,
};

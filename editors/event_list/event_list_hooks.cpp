#include "editors/event_list/event_list_hooks.h"

#include "editors/event_list/event_list_commands.h"
#include "platform/ui/system.h"
#include "program/program_values.h"

namespace {

bool shown() { return programValues().view == View::editor; }

bool doubleClick(Window* window, Point point) {
    return programValues().preferences.allowDoubleClicks && eventListDoubleClick(window, point);
}

// An open editor takes every key: the transport keys are not the event list's, only its
// arrows are.
bool key(Window* window, int key, int modifiers) {
    if (!shown()) return false;
    if (modifiers == 0) eventListKey(window, key);
    return true;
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
    .click = eventListClick,
    .doubleClick = doubleClick,
    .key = key,
    .command = eventListCommand,
    .typedEntry = typedEntry,
    .tick = tick,
    .paint = paint,
};

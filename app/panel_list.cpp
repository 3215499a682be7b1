#include "app/panel_list.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "editors/arrangement/arrangement_hooks.h"
#include "editors/event_list/event_list_hooks.h"
#include "editors/grid/grid_hooks.h"
#include "editors/lower_panel/lower_panel_hooks.h"
#include "editors/step_input/step_input_hooks.h"
#include "editors/track_list/track_list_hooks.h"
#include "mixer/mixer_hooks.h"

namespace {

// The kinds of message whose order among the panels matters.
enum class PanelMessage { click, doubleClick, key, command, tick, refresh, paint, count };

// One panel of the main window, or a step of the shell's own timer work, and its place in
// the order each kind of message is offered in (1 first; 0 not offered).
struct PanelRow {
    const PanelHooks* hooks;  // null for a shell step
    int place[int(PanelMessage::count)];
    ShellStep step;
};

// The one list of panels. Panels drawn over others (the mixer, the editors) see a double
// click, a key or a command before the home view's panels; the lower panel, in sight in
// every view, sees a single click first and a double click last; an open editor takes
// every key before the transport does.
//                       click double key command tick refresh paint
constexpr PanelRow kRows[] = {
    {&kLowerPanelHooks,  {1, 6, 3, 4, 1, 1, 1}, {}},
    {&kMixerHooks,       {2, 1, 4, 1, 3, 0, 0}, {}},
    {&kGridHooks,        {3, 3, 1, 2, 7, 0, 4}, {}},
    {&kEventListHooks,   {4, 4, 2, 3, 6, 0, 3}, {}},
    {&kArrangementHooks, {5, 2, 0, 0, 0, 3, 5}, {}},
    {&kTrackListHooks,   {6, 5, 5, 0, 0, 2, 2}, {}},
    {&kStepInputHooks,   {0, 0, 0, 0, 5, 0, 0}, {}},
    {nullptr,            {0, 0, 0, 0, 2, 0, 0}, ShellStep::dueClick},
    {nullptr,            {0, 0, 0, 0, 4, 0, 0}, ShellStep::liveDisplays},
    {nullptr,            {0, 0, 0, 0, 8, 0, 0}, ShellStep::autosave},
};

using Order = std::vector<const PanelRow*>;

bool takes(const PanelRow& row, PanelMessage kind) {
    if (!row.hooks) return kind == PanelMessage::tick;
    const PanelHooks& hooks = *row.hooks;
    switch (kind) {
        case PanelMessage::click: return hooks.click;
        case PanelMessage::doubleClick: return hooks.doubleClick;
        case PanelMessage::key: return hooks.key;
        case PanelMessage::command: return hooks.command;
        case PanelMessage::tick: return hooks.tick;
        case PanelMessage::refresh: return hooks.refresh;
        case PanelMessage::paint: return hooks.paint;
        case PanelMessage::count: break;
    }
    return false;
}

std::array<Order, size_t(PanelMessage::count)> makeOrders() {
    std::array<Order, size_t(PanelMessage::count)> orders;
    for (int kind = 0; kind < int(PanelMessage::count); ++kind) {
        for (const PanelRow& row : kRows)
            if (row.place[kind] > 0 && takes(row, PanelMessage(kind))) orders[size_t(kind)].push_back(&row);
        std::stable_sort(orders[size_t(kind)].begin(), orders[size_t(kind)].end(),
                         [kind](const PanelRow* a, const PanelRow* b) { return a->place[kind] < b->place[kind]; });
    }
    return orders;
}

std::span<const PanelRow* const> panelsFor(PanelMessage kind) {
    static const std::array<Order, size_t(PanelMessage::count)> orders = makeOrders();
    return orders[size_t(kind)];
}

}  // namespace

const PanelHooks* offerClick(Window* window, Point point, int buttonCode) {
    for (const PanelRow* row : panelsFor(PanelMessage::click))
        if (row->hooks->click(window, point, buttonCode)) return row->hooks;
    return nullptr;
}

const PanelHooks* offerDoubleClick(Window* window, Point point) {
    for (const PanelRow* row : panelsFor(PanelMessage::doubleClick))
        if (row->hooks->doubleClick(window, point)) return row->hooks;
    return nullptr;
}

const PanelHooks* offerKey(Window* window, int key, int modifiers) {
    for (const PanelRow* row : panelsFor(PanelMessage::key))
        if (row->hooks->key(window, key, modifiers)) return row->hooks;
    return nullptr;
}

bool offerCommand(Window* window, int id) {
    for (const PanelRow* row : panelsFor(PanelMessage::command))
        if (row->hooks->command(window, id)) return true;
    return false;
}

void offerMouseMove(Window* window, Point point) {
    for (const PanelRow& row : kRows)
        if (row.hooks && row.hooks->mouseMove) row.hooks->mouseMove(window, point);
}

void offerVerticalScroll(Window* window, ScrollRequest request, int thumb) {
    for (const PanelRow& row : kRows)
        if (row.hooks && row.hooks->verticalScroll) row.hooks->verticalScroll(window, request, thumb);
}

bool typedEntryAt(Point point) {
    return std::any_of(std::begin(kRows), std::end(kRows), [point](const PanelRow& row) {
        return row.hooks && row.hooks->typedEntry && row.hooks->typedEntry(point);
    });
}

void offerTick(Window* window, ShellWork shellWork) {
    for (const PanelRow* row : panelsFor(PanelMessage::tick)) {
        if (row->hooks) row->hooks->tick(window);
        else shellWork(window, row->step);
    }
}

void refreshPanels(Canvas* canvas) {
    for (const PanelRow* row : panelsFor(PanelMessage::refresh)) row->hooks->refresh(canvas);
}

void paintPanels(Canvas* canvas) {
    for (const PanelRow* row : panelsFor(PanelMessage::paint)) row->hooks->paint(canvas);
}

void setPanelDrawHooks(MainPanels& panels) {
    for (const PanelRow& row : kRows)
        if (row.hooks && row.hooks->layout) row.hooks->layout(panels);
}

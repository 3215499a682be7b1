#include "editors/lower_panel/lower_panel_hooks.h"

#include "editors/home/home_view.h"
#include "editors/lower_panel/lower_panel_clicks.h"
#include "editors/lower_panel/lower_panel_drawing.h"
#include "editors/lower_panel/main_buttons.h"
#include "editors/lower_panel/transport_buttons.h"
#include "platform/ui/window.h"
#include "program/program_values.h"

namespace {

bool doubleClick(Window* window, Point point) {
    // The lower panel stays in sight beside an editor or the mixer and keeps its typed entry.
    return programValues().preferences.allowDoubleClicks && lowerPanelDoubleClick(window, point);
}

// The transport keys, and the keys of the Cycle, Punch and mixer buttons.
bool key(Window* window, int key, int modifiers) {
    if (transportKey(window, key, modifiers)) return true;
    if (modifiers != 0) return false;
    const int button = key == 'C' ? kCycleButton : key == 'P' ? kPunchButton : key == 'J' ? kMixerButton : 0;
    if (button == 0) return false;
    sendMessage(window, Message::Command, uintptr_t(button));
    return true;
}

void refresh(Canvas* canvas) { refreshLiveDisplays(canvas, homeView().panels); }

void paint(Canvas* canvas) { drawLowerPanelValues(canvas, homeView().panels); }

}  // namespace

const PanelHooks kLowerPanelHooks{
    .name = "Main window",
    .click = lowerPanelClick,
    .doubleClick = doubleClick,
    .key = key,
    .command = mainButtonCommand,
    .typedEntry = isLowerPanelTypedEntry,
    .tick = transportTick,
    .refresh = refresh,
    .paint = paint,
    .layout = setLowerPanelDrawHooks,
};

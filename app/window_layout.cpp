/*
 * Lays out the home view's panels for the zoom level shown, then sizes and places the main window
 * around them. layoutWindow picks the zoom level, records it as shown, lays out the panels and
 * then clamps the window rectangle to the screen.
 */
#include "app/window_layout.h"

#include <algorithm>

#include "app/panel_list.h"
#include "app/shell_state.h"
#include "app/window_size.h"
#include "editors/home/home_view.h"
#include "editors/lower_panel/main_buttons.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"
#include "program/program_values.h"

void layoutPanels(Window* window) {
    // The panels take the state, timebase and clock option from the program values each time the
    // layout is rebuilt.
    homeView().panels.state = programValues().state;
    homeView().panels.timebase = &programValues().timebase;
    homeView().panels.showClock = programValues().preferences.showClock;
    setMainPanels(&homeView().panels);
    const LayoutUnits units = layoutUnits(windowFontMetrics(), shell().shownZoomLevel);
    layoutMainPanels(homeView().panels, units);
    setPanelDrawHooks(homeView().panels);
    createMainButtons(window);
    showMainButtonStates();
    centrePanels(window);
}

void centrePanels(Window* window) {
    const Size room = clientArea(window);
    const Size centred = panelExtent(homeView().panels.units).centred;
    // A window with no client area yet gets the full centred extent. Otherwise the client area
    // only shrinks to it, never grows: room 800x500 with centred 760x560 gives 760x500.
    if (room.width <= 0 || room.height <= 0) return setClientExtent(window, centred);
    setClientExtent(window, {std::min(room.width, centred.width), std::min(room.height, centred.height)});
}

void layoutWindow(Window* window) {
    programValues().zoomLevel = chooseZoomLevel(programValues().zoomLevel, shell().screen);
    // Set before layoutPanels, which reads shownZoomLevel for its units.
    shell().shownZoomLevel = programValues().zoomLevel;
    layoutPanels(window);
    Rect placed = keepOnScreen(shell().windowRectangle, shell().screen, minimumWindowSize());
    shell().windowRectangle = placed;
    moveWindow(window, placed.left, placed.top, placed.right, placed.bottom);
}

void applyDefaultWindowSize(Window* window) {
    Rect placed = defaultWindowRect(programValues().zoomLevel, shell().screen);
    shell().windowRectangle = placed;
    moveWindow(window, placed.left, placed.top, placed.right, placed.bottom);
}

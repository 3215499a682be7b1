#include "app/window_layout.h"

#include "app/shell_state.h"
#include "app/window_size.h"
#include "editors/home/home_view.h"
#include "editors/lower_panel/main_buttons.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"
#include "program/program_values.h"

void layoutWindow(Window* window) {
    programValues().zoomLevel = chooseZoomLevel(programValues().zoomLevel, shell().screen);
    homeView().panels.state = programValues().state;
    homeView().panels.timebase = &programValues().timebase;
    homeView().panels.showClock = programValues().preferences.showClock;
    setMainPanels(&homeView().panels);
    layoutMainPanels(homeView().panels, layoutUnits(windowFontMetrics(), programValues().zoomLevel));
    Rect placed = keepOnScreen(shell().windowRectangle, shell().screen, minimumWindowSize());
    shell().windowRectangle = placed;
    moveWindow(window, placed.left, placed.top, placed.right, placed.bottom);
    createMainButtons(window);
    showMainButtonStates();
}

void applyDefaultWindowSize(Window* window) {
    Rect placed = defaultWindowRect(programValues().zoomLevel, shell().screen);
    shell().windowRectangle = placed;
    moveWindow(window, placed.left, placed.top, placed.right, placed.bottom);
}

/*
 * Builds the environment a dialog takes from the program's values and main panels, and passes
 * track-list display requests to the function that setShowTrack stores.
 */
#include "dialogs/dialog_environment.h"

#include "drawing/main_panels.h"
#include "program/program_values.h"

DialogEnvironment homeDialogEnvironment(Window* window) {
    ProgramValues& values = programValues();
    MainPanels* panels = mainPanels();
    return {window, values.state, &values.timebase, values.zoomLevel, &panels->units, &panels->fonts};
}

bool mainViewShown() { return programValues().view == View::home; }

namespace {
ShowTrack shownTrack = nullptr;
}

void setShowTrack(ShowTrack show) { shownTrack = show; }

void showTrack(Window* window, int pattern, int track) {
    // Calls made before setShowTrack do nothing.
    if (shownTrack) shownTrack(window, pattern, track);
}

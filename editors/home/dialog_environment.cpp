/*
 * Gathers from the program values and the home view what dialogs over the main window need, and
 * forwards track-show requests to a callback set at run time.
 */
#include "editors/home/dialog_environment.h"

#include "editors/home/home_view.h"
#include "program/program_values.h"

DialogEnvironment homeDialogEnvironment(Window* window) {
    ProgramValues& values = programValues();
    return {window, values.state, &values.timebase, values.zoomLevel, &homeView().panels.units,
            &homeView().panels.fonts};
}

bool mainViewShown() { return programValues().view == View::home; }

namespace {
ShowTrack shownTrack = nullptr;
}

void setShowTrack(ShowTrack show) { shownTrack = show; }

void showTrack(Window* window, int pattern, int track) {
    // Ignored until setShowTrack has given a callback.
    if (shownTrack) shownTrack(window, pattern, track);
}

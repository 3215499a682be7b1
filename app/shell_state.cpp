/*
 * Keeps the one ShellState on the heap behind shell(). resetProgramState deletes it, builds a
 * fresh one and resets the shared values and each panel's own state.
 */
#include "app/shell_state.h"

#include "autosave/autosave.h"
#include "editors/event_list/event_list.h"
#include "editors/home/home_view.h"
#include "mixer/mixer_view.h"
#include "program/program_values.h"

namespace {
ShellState* instance = new ShellState;
}

ShellState& shell() { return *instance; }

void resetProgramState() {
    delete instance;
    instance = new ShellState;
    resetProgramValues();
    resetHomeView();
    resetMixerView();
    resetEventListEditor();
    resetAutosave();
}

/*
 * Keeps one heap ProgramState; reset deletes it and allocates a fresh one.
 */
#include "app/program_state.h"

namespace {
ProgramState* instance = new ProgramState;
}

ProgramState& program() { return *instance; }

void resetProgramState() {
    delete instance;
    instance = new ProgramState;
}

/*
 * Holds the shared program values and the autosave interval as statics, which resetProgramValues
 * puts back to their start values.
 */
#include "program/program_values.h"

#include "files/device_names_file.h"
#include "program/autosave_interval.h"

namespace {
ProgramValues values;
}

ProgramValues& programValues() { return values; }

int& autosaveSeconds() {
    static int seconds = kDefaultAutosaveSeconds;
    return seconds;
}

void resetProgramValues() {
    values = ProgramValues{};
    autosaveSeconds() = kDefaultAutosaveSeconds;
}

#pragma once
#include <cstdint>

#include "state/event_record.h"

// Head of a tempo or signature chain, with the engine's values saved at the left locator.
struct ConductorHeader {
    EventRecord* firstEvent;
    EventRecord* playEvent;
    uint16_t blockCount;
    EventRecord* cycleEvent;
    int16_t cycleTempo;
    int16_t cycleTicksPerBeat;
    int16_t cycleBeatsPerBar;
    int16_t cycleBeatInBar;
    int16_t cycleTickInBeat;
};

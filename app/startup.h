#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "state/sequencer_state.h"

// The program's part of start-up and shutdown that needs no window: binding the state
// block, the program's defaults, starting the library and building the empty song.

// The program's values written into the state block before the library starts.
void writeProgramDefaults(SequencerState& state);

// What the user is told when the library refuses to start with this error number.
std::string libraryErrorText(int16_t error);

struct EngineStart {
    SequencerState* state;
    int16_t error;  // 0 = running; otherwise show libraryErrorText, then stopEngine
};

// Gets the state block, writes the defaults, lets readSettings replace them (may be
// empty), starts the library and, when it runs, builds the conductor chains and the
// empty song with every track sounding.
EngineStart startEngine(const std::function<void(SequencerState&)>& readSettings);

// Releases the library; call it exactly once, also after a failed start.
void stopEngine();

// Free event slots as the about box counts them.
uint32_t freeEvents(const SequencerState& state);

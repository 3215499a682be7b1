#pragma once
#include <string>

#include "state/sequencer_state.h"

// Which devices the library opens when a test starts it on another program's ports.
struct LibraryPorts {
    std::string portA;         // output device of port A; none when empty
    std::string input{};       // input device; none when empty
    bool keepNames = true;     // stored as the program stores them, so the choices follow the names
    std::string connectionsPath{};  // where the library remembers its ports' connections; none when empty
    std::string portB{};       // output device of port B; none when empty
};

// Starts the library on its real timer with the ports, an empty song and every track
// enabled. Fatal failures end only this call: call it through ASSERT_NO_FATAL_FAILURE.
void startLibraryOnPorts(SequencerState& state, const LibraryPorts& ports);

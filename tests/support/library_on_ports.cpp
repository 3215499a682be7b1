/*
 * Starts the library through `INIT_FUNC_IN_DLL` on a fresh state, with its devices chosen by name.
 * While an `EngineHalt` lives, it then builds the conductor chains and an empty song and enables
 * every track. Any fatal failure returns from this call only.
 */
#include "tests/support/library_on_ports.h"

#include <gtest/gtest.h>

#include "driver/device_names.h"
#include "state/engine_lock.h"
#include "state/exports.h"
#include "song/conductor_chains.h"
#include "song/song_structure.h"

void startLibraryOnPorts(SequencerState& state, const LibraryPorts& ports) {
    // Resetting the state keeps nothing from an earlier test.
    state = SequencerState{};
    state.segmentsRequested = 2;
    state.timerDelayMs = 6;
    state.faderController = 7;
    if (!ports.portA.empty()) {
        state.portAChoice = outputChoiceByName(ports.portA);
        ASSERT_GT(state.portAChoice, 0);
    }
    if (!ports.portB.empty()) {
        state.portBChoice = outputChoiceByName(ports.portB);
        ASSERT_GT(state.portBChoice, 0);
    }
    if (!ports.input.empty()) {
        state.inputChoice = inputChoiceByName(ports.input);
        ASSERT_GT(state.inputChoice, 0);
    }
    if (ports.keepNames) {
        // The state was zeroed, so copying at most length − 1 characters leaves a terminator.
        ports.portA.copy(state.portAName, kDeviceNameLength - 1);
        ports.portB.copy(state.portBName, kDeviceNameLength - 1);
        ports.input.copy(state.inputName, kDeviceNameLength - 1);
    }
    ports.connectionsPath.copy(state.connectionsPath, kConnectionsPathLength - 1);
    ASSERT_EQ(INIT_FUNC_IN_DLL(), 0);
    // Each output is opened exactly when its name was given.
    ASSERT_EQ(state.midiOutA.load() != 0, !ports.portA.empty());
    ASSERT_EQ(state.midiOutB.load() != 0, !ports.portB.empty());
    if (!ports.input.empty()) {
        ASSERT_NE(state.midiIn.load(), 0);
    }
    // The halt lasts to the end of the call, covering the chain building and the empty song.
    EngineHalt halt(state);
    ASSERT_TRUE(makeConductorChains(state));
    makeEmptySong(state);
    for (auto& player : state.trackEnabled)
        for (uint8_t& enabled : player) enabled = 1;
}

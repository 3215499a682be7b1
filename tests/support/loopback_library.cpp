/*
 * Sets up and tears down the library for tests on the in-process loopback MIDI devices.
 * useLoopbackDevices must come first: it installs the devices, the manual timer and the test clock
 * that startLibraryOnLoopback then opens its ports on. releaseLoopbackDevices undoes both in
 * reverse order, cleaning the library up before the real timer, clock and devices return.
 */
#include "tests/support/loopback_library.h"

#include <gtest/gtest.h>

#include "driver/device_names.h"
#include "state/exports.h"
#include "platform/midi/loopback/loopback.h"
#include "platform/midi/timer.h"
#include "song/conductor_chains.h"
#include "song/song_structure.h"

void useLoopbackDevices(uint32_t (*clock)()) {
    midi::loopback::setDevices({"Loop A", "Loop B"}, {"Loop In"});
    midi::setTimerMode(midi::TimerMode::manual);
    midi::setClockSource(clock);
}

void releaseLoopbackDevices(SequencerState& state) {
    // Cleanup runs only when a timer id or a pattern table shows there is something to release.
    if (state.timerId.load() || state.patternTable) CLEANUP_FUNC_IN_DLL();
    midi::setTimerMode(midi::TimerMode::thread);
    midi::setClockSource(nullptr);
    midi::loopback::setDevices({}, {});
}

void startLibraryOnLoopback(SequencerState& state, const std::string& portA, const std::string& portB,
                            const std::string& input) {
    state.segmentsRequested = 2;
    state.timerDelayMs = kLoopbackTimerMs;
    state.faderController = 7;
    state.portAChoice = outputChoiceByName(portA);
    state.portBChoice = outputChoiceByName(portB);
    state.inputChoice = inputChoiceByName(input);
    for (auto& player : state.trackEnabled)
        for (uint8_t& enabled : player) enabled = 1;
    state.beatsPerBar = 4;
    ASSERT_EQ(INIT_FUNC_IN_DLL(), 0);
    ASSERT_TRUE(makeConductorChains(state));
    makeEmptySong(state);
    // Players 0, 1 and 2 start on entry 0, kParallelEntry and kTakeEntry. Clearing the sent log
    // afterwards drops whatever the start sent, so tests see only their own messages.
    state.playEntry[0] = &arrangementEntry(state, 0);
    state.playEntry[1] = &arrangementEntry(state, kParallelEntry);
    state.playEntry[2] = &arrangementEntry(state, kTakeEntry);
    midi::loopback::clearSent();
}

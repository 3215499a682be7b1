#pragma once
#include <cstdint>
#include <string>

#include "state/sequencer_state.h"

// The timer period the library is started with.
constexpr uint32_t kLoopbackTimerMs = 6;

// The library on the in-process loopback devices ("Loop A", "Loop B", "Loop In"), with a
// manual timer driven by the test and a test clock.
void useLoopbackDevices(uint32_t (*clock)());
// Cleans the library up and gives back the real timer, clock and devices.
void releaseLoopbackDevices(SequencerState& state);

// Starts the library on the named ports with the timer period above, every track enabled, 4/4,
// the empty song and the three players on their entries; fields set before stay. Fatal
// failures end only this call: call it through ASSERT_NO_FATAL_FAILURE.
void startLibraryOnLoopback(SequencerState& state, const std::string& portA, const std::string& portB,
                            const std::string& input);

#pragma once
#include <cstdint>

#include "state/sequencer_state.h"

// The request-flag handshake: the program sets a flag, the engine performs the request in
// its own turn and clears it.

// How the waiting side passes a millisecond; tests pass one that runs the engine.
using WaitFunction = void (*)(uint32_t ms);

// The engine serves requests every 22 ms; one that stays unanswered this many waits of a
// millisecond never will be (a timer that stopped calling), and stays posted for when it runs.
constexpr uint32_t kEngineRequestWaitMs = 1000;

// Waits until the engine has served a request the caller just posted; false when it is
// still posted: the engine has no timer, or has not answered within boundMs waits (a
// timer that stopped calling). The caller must not hold the engine halted.
bool awaitEngineRequest(SequencerState& state, Shared<uint8_t>& request, WaitFunction wait = nullptr,
                        uint32_t boundMs = kEngineRequestWaitMs);
// Posts a request and waits for it as above.
bool requestAndWait(SequencerState& state, Shared<uint8_t>& request, WaitFunction wait = nullptr,
                    uint32_t boundMs = kEngineRequestWaitMs);
// Asks the engine to silence one track of a pattern one of its players is playing and, when
// it is running, waits until it has; a pattern nobody plays has nothing sounding.
void requestTrackRelease(SequencerState& state, int pattern, int track);

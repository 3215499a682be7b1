/*
 * Posts and awaits request flags that the engine clears in its own turn, and asks it to silence a
 * track of a pattern being played.
 */
#include "state/engine_request.h"

#include <chrono>
#include <thread>

namespace {

void sleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The player now playing the pattern, or -1 when none plays it.
int playerOf(const SequencerState& state, int pattern) {
    const Pattern* wanted = &state.patternTable[pattern];
    const ArrangementEntry* const* entries = state.playEntry;
    // Player 0 is checked in every mode, player 1 only in song mode and player 2 only in takes
    // mode.
    if (entries[0] && entries[0]->pattern == wanted) return 0;
    if (state.songMode && entries[1] && entries[1]->pattern == wanted) return 1;
    if (state.takesMode && entries[2] && entries[2]->pattern == wanted) return 2;
    return -1;
}

}  // namespace

bool awaitEngineRequest(SequencerState& state, Shared<uint8_t>& request, WaitFunction wait, uint32_t boundMs) {
    if (!wait) wait = sleepMs;
    // With no timer running nothing will clear the flag, so only its present value is reported.
    if (state.timerId.load() == 0) return request.load() == 0;
    for (uint32_t waited = 0; request.load() != 0; ++waited) {
        if (waited >= boundMs) return false;
        wait(1);
    }
    return true;
}

bool requestAndWait(SequencerState& state, Shared<uint8_t>& request, WaitFunction wait, uint32_t boundMs) {
    request.store(1);
    return awaitEngineRequest(state, request, wait, boundMs);
}

void requestTrackRelease(SequencerState& state, int pattern, int track) {
    const int player = playerOf(state, pattern);
    if (player < 0) return;
    // Player and track are written before the flag so the engine finds them when it sees it.
    state.releaseTrackSet = uint8_t(player);
    state.releaseTrackIndex = uint8_t(track);
    state.releaseTrackRequest.store(1);
    // A halted engine answers only once the halt is over; the caller may be holding it.
    if (state.stopped.load() != 0) return;
    awaitEngineRequest(state, state.releaseTrackRequest);
}

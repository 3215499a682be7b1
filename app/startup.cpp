#include "app/startup.h"

#include <cstdio>

#include "state/exports.h"
#include "song/conductor_chains.h"
#include "song/song_structure.h"
#include "song/timebase.h"

namespace {

constexpr int16_t kDefaultSegments = 10;
constexpr uint16_t kDefaultTimerDelayMs = 6;
constexpr uint8_t kMainVolumeController = 7;
constexpr int16_t kFirstTimerError = 7;

// Where the song stands before anything is played: pattern mode at the song's start.
void placeAtSongStart(SequencerState& state) {
    state.playEntry[0] = &arrangementEntry(state, state.songEntry.load());
    state.cycleEntry[0] = state.playEntry[0];
    state.cycleEntry[1] = state.playEntry[1];
    state.beatsPerBar = int16_t(kDefaultSignature.numerator);
}

}  // namespace

void writeProgramDefaults(SequencerState& state) {
    state.segmentsRequested = kDefaultSegments;
    state.timerDelayMs = kDefaultTimerDelayMs;
    state.faderController = kMainVolumeController;
    state.clickOn = 1;
}

std::string libraryErrorText(int16_t error) {
    const char* format = error < kFirstTimerError
                             ? "Error %d\nCan't allocate memory!"
                             : "Error %d\nYou need to install\nthe Multimedia Timer driver\nin the Control Panel!";
    char text[128];
    std::snprintf(text, sizeof text, format, int(error));
    return text;
}

EngineStart startEngine(const std::function<void(SequencerState&)>& readSettings) {
    SequencerState* state = GET_POINTER_TO_DLL_DATA();
    writeProgramDefaults(*state);
    if (readSettings) readSettings(*state);
    state = GET_POINTER_TO_DLL_DATA();
    int16_t error = INIT_FUNC_IN_DLL();
    if (error != 0) return {state, error};

    // A fresh pool always has the three blocks the conductor chains take. The headers may
    // still name blocks of a pool released earlier in this process; they hold nothing now.
    state->tempoTrack = state->defaultSignature = state->signatureTrack = state->activeSignature = ConductorHeader{};
    makeConductorChains(*state);
    makeEmptySong(*state);
    for (auto& player : state->trackEnabled)
        for (uint8_t& enabled : player) enabled = 1;
    placeAtSongStart(*state);
    return {state, 0};
}

void stopEngine() { CLEANUP_FUNC_IN_DLL(); }

uint32_t freeEvents(const SequencerState& state) { return state.freeBlocks * kRecordsPerBlock; }

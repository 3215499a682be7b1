/*
 * Starts the sequencer library with the settings the program starts it with, loads a song into its
 * shared state and plays it from the start, for command-line use. startLibraryFor must succeed
 * before the other calls, which all work on the state that GET_POINTER_TO_DLL_DATA returns. Song
 * loading and setup run inside an EngineHalt scope, and the play and poll functions take the
 * engine lock around the fields the engine also reads. The timebase and program values that a load
 * fills live here and are kept from one load to the next.
 */
#include "cli/song_playback.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "cli/song_loading.h"
#include "driver/event_pool.h"
#include "state/engine_lock.h"
#include "state/exports.h"
#include "platform/midi/timer.h"
#include "song/arrangement.h"
#include "song/chain.h"
#include "song/conductor_chains.h"
#include "song/song_structure.h"
#include "song/timebase.h"
#include "transport/engine_control.h"

namespace {

constexpr int kMainVolumeController = 7;
constexpr int kDefaultTimerDelayMs = 6;

TimebaseSettings timebase;
SongProgramValues songValues;

// Tick of the last record of a track's chain, 0 for an empty track.
uint32_t lastTickOf(const SequencerState& state, const TrackSlot& slot) {
    // A track without data or without a first record ends at tick 0.
    if (!slot.hasData || !slot.firstEvent) return 0;
    uint32_t last = 0;
    for (EventRecord* r = slot.firstEvent; !isChainEnd(r); r = nextEvent(state, r)) last = r->tick();
    // A positive delay moves the track's last sound later; a zero or negative one adds nothing, so
    // the result is never before the last record's tick.
    return last + uint32_t(slot.delay > 0 ? slot.delay : 0);
}

}  // namespace

bool startLibraryFor(int16_t portAChoice, int16_t portBChoice, int16_t inputChoice) {
    SequencerState& state = *GET_POINTER_TO_DLL_DATA();
    // The state is reset whole before the fields the library reads at start are set, so nothing
    // from an earlier start remains.
    state = SequencerState{};
    state.segmentsRequested = kMaxSegments;
    state.timerDelayMs = kDefaultTimerDelayMs;
    state.faderController = kMainVolumeController;
    state.portAChoice = portAChoice;
    state.portBChoice = portBChoice;
    state.inputChoice = inputChoice;
    const int16_t error = INIT_FUNC_IN_DLL();
    if (error != 0) {
        std::fprintf(stderr, "Error %d: the library did not start\n", int(error));
        // Cleanup also runs after a failed start.
        CLEANUP_FUNC_IN_DLL();
        return false;
    }
    // The conductor chains, the empty song and the enabled flags are all set up inside this halt's
    // scope.
    EngineHalt halt(state);
    makeConductorChains(state);
    makeEmptySong(state);
    // Every track of every player is enabled, so a loaded song plays all of its tracks.
    for (auto& player : state.trackEnabled)
        for (uint8_t& enabled : player) enabled = 1;
    return true;
}

void stopLibrary() { CLEANUP_FUNC_IN_DLL(); }

bool loadLibrarySong(const char* path) {
    SequencerState& state = *GET_POINTER_TO_DLL_DATA();
    EngineHalt halt(state);
    return loadAnySong(state, timebase, songValues, path);
}

PlaybackRange playbackRange(SequencerState& state) {
    // Song mode runs from the arrangement's start to kLastTick and leaves it to the arrangement to
    // stop playback.
    if (state.songMode) return {songStart(state, 0), kLastTick};
    PlaybackRange range{kBarOne, 0};
    // With no current pattern (a negative index), pattern 0 is played.
    const int pattern = state.currentPattern >= 0 ? state.currentPattern : 0;
    for (const TrackSlot& slot : state.patternTable[pattern].track)
        if (slot.hasData) range.lastTick = std::max(range.lastTick, lastTickOf(state, slot));
    return range;
}

uint32_t playFromStart(uint32_t* startMs) {
    SequencerState& state = *GET_POINTER_TO_DLL_DATA();
    const PlaybackRange range = playbackRange(state);
    locateEngine(state, range.start);
    lockEngine(state);
    // The start tick is due now by msClock, and that same time is what startMs receives.
    state.nextDueTime = midi::msClock();
    if (startMs) *startMs = state.nextDueTime;
    // Loading asked for tracks to be released; nothing sounds yet, and a release performed
    // after the start would cut the first notes.
    state.releaseTrackRequest.store(0);
    state.releaseAllRequest.store(0);
    state.songEnded.store(0);
    state.endReached.store(0);
    if (followsJackTransport(state)) {
        // The song plays as the transport, started from the song's start, rolls.
        state.jackTransport.locateTick.store(range.start);
        state.jackTransport.locateRequest.store(uint8_t(1));
        state.jackTransport.startRequest.store(uint8_t(1));
    } else {
        startEngine(state);
    }
    unlockEngine(state);
    return range.lastTick;
}

bool playbackOver(SequencerState& state, uint32_t lastTick) {
    // Under the lock: an editor halting the engine sets `stopped` for a moment too.
    lockEngine(state);
    const bool over = !engineRunning(state) || state.position.load() > lastTick;
    unlockEngine(state);
    return over;
}

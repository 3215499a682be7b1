#include "cli/song_playback.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "cli/song_loading.h"
#include "driver/state/engine_lock.h"
#include "driver/event_pool.h"
#include "driver/state/exports.h"
#include "files/clear_song.h"
#include "files/midi_import.h"
#include "files/song_file.h"
#include "song/chain.h"
#include "song/conductor_chains.h"
#include "song/song_structure.h"
#include "song/timebase.h"
#include "platform/midi/timer.h"

namespace {

constexpr int kMainVolumeController = 7;
constexpr int kDefaultTimerDelayMs = 6;

TimebaseSettings timebase;
SongProgramValues songValues;

// Tick of the last record of a track's chain, 0 for an empty track.
uint32_t lastTickOf(const SequencerState& state, const TrackSlot& slot) {
    if (!slot.hasData || !slot.firstEvent) return 0;
    uint32_t last = 0;
    for (EventRecord* r = slot.firstEvent; !isChainEnd(r); r = nextEvent(state, r)) last = r->tick();
    return last + uint32_t(slot.delay > 0 ? slot.delay : 0);
}

void locatePattern(SequencerState& state, ArrangementEntry& entry, int player, int32_t start) {
    state.playEntry[player] = &entry;
    if (!entry.pattern) return;
    for (int i = 0; i < kTracksPerPattern; ++i) {
        TrackSlot& slot = entry.pattern->track[i];
        int32_t position = start - slot.delay;
        if (position < 0) position = 0;
        if (slot.hasData) slot.playEvent = findPlayPosition(state, slot.firstEvent, position, slot.loopEnd);
        state.trackPosition[player][i] = uint32_t(position);
    }
}

void locateConductor(SequencerState& state, uint32_t start) {
    state.tempoTrack.playEvent = findFirstAtOrAfter(state, state.tempoTrack.firstEvent, start);
    state.activeSignature.playEvent = findFirstAtOrAfter(state, state.activeSignature.firstEvent, start);
    if (state.tempoTrackOn) state.tempoIncrement = engineSpeed(tempoAt(state, start) * 100);
    const Signature signature = signatureAt(state, start);
    state.ticksPerBeat = int16_t(beatLength(signature));
    state.beatsPerBar = int16_t(signature.numerator);
    const uint32_t sinceBarOne = start >= kBarOne ? start - kBarOne : 0;
    state.tickInBeat = int16_t(sinceBarOne % uint32_t(state.ticksPerBeat));
    state.beatInBar = int16_t((sinceBarOne / uint32_t(state.ticksPerBeat)) % uint32_t(state.beatsPerBar));
}

}  // namespace

bool startLibraryFor(int16_t portAChoice, int16_t portBChoice, int16_t inputChoice) {
    SequencerState& state = *GET_POINTER_TO_DLL_DATA();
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
        CLEANUP_FUNC_IN_DLL();
        return false;
    }
    EngineHalt halt(state);
    makeConductorChains(state);
    makeEmptySong(state);
    for (auto& player : state.trackEnabled)
        for (uint8_t& enabled : player) enabled = 1;
    return true;
}

void stopLibrary() { CLEANUP_FUNC_IN_DLL(); }

bool loadLibrarySong(const char* path) {
    SequencerState& state = *GET_POINTER_TO_DLL_DATA();
    EngineHalt halt(state);
    switch (fileKind(path)) {
        case SongFileKind::song: {
            FileResult result = loadSongFile(state, timebase, songValues, path);
            if (result.done) return true;
            printMessage(result.message.empty() ? std::string("Can't open ") + path : result.message);
            return false;
        }
        case SongFileKind::midi: {
            clearSong(state, timebase, songValues);
            MidiImportResult result = importMidiFile(state, timebase, path, false, true);
            for (const MidiFileMessage& message : result.messages) printMessage(message.text);
            if (result.result == 1) return true;
            if (result.messages.empty()) printMessage(std::string("Can't open ") + path);
            return false;
        }
        case SongFileKind::other: break;
    }
    printMessage(std::string("Not a song or MIDI file: ") + path);
    return false;
}

uint32_t playFromStart(uint32_t* startMs) {
    SequencerState& state = *GET_POINTER_TO_DLL_DATA();
    uint32_t lastTick = kLastTick;
    lockEngine(state);
    {
        ArrangementEntry& first = arrangementEntry(state, 0);
        uint32_t start = kBarOne;
        if (state.songMode) {
            start = kBarOne - first.upbeat;
            locatePattern(state, first, 0, int32_t(start));
            locatePattern(state, arrangementEntry(state, kParallelEntry), 1, int32_t(start));
        } else {
            const int pattern = state.currentPattern >= 0 ? state.currentPattern : 0;
            first.pattern = &state.patternTable[pattern];
            locatePattern(state, first, 0, int32_t(start));
            state.playEntry[1] = nullptr;
            lastTick = 0;
            for (const TrackSlot& slot : first.pattern->track)
                if (slot.hasData) lastTick = std::max(lastTick, lastTickOf(state, slot));
        }
        state.playEntry[2] = nullptr;
        locateConductor(state, start);
        state.position = state.targetPosition = start;
        state.positionAccumulator = start << 12;
        state.nextDueTime = midi::msClock();
        if (startMs) *startMs = state.nextDueTime;
        // Loading asked for tracks to be released; nothing sounds yet, and a release
        // performed after the start would cut the first notes.
        state.releaseTrackRequest = 0;
        state.releaseAllRequest = 0;
        state.songEnded = 0;
        state.endReached = 0;
        std::atomic_ref<int16_t>(state.stopped).store(0);
    }
    unlockEngine(state);
    return lastTick;
}

bool playbackOver(SequencerState& state, uint32_t lastTick) {
    // Under the lock: an editor halting the engine sets `stopped` for a moment too.
    lockEngine(state);
    const bool over = state.stopped != 0 || state.position > lastTick;
    unlockEngine(state);
    return over;
}

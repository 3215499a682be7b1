#include "transport/engine_control.h"

#include "driver/state/engine_fields.h"
#include "song/arrangement.h"
#include "song/song_structure.h"
#include "song/system_texts.h"

bool engineRunning(const SequencerState& state) { return readShared(state.stopped) == 0; }

bool stopEngine(SequencerState& state) {
    lockEngine(state);
    const bool wasRunning = readShared(state.stopped) == 0;
    writeShared(state.stopped, int16_t(1));
    unlockEngine(state);
    return wasRunning;
}

void startEngine(SequencerState& state) { writeShared(state.stopped, int16_t(0)); }

uint32_t locateEngine(SequencerState& state, uint32_t t) {
    EngineHalt halt(state);
    return locateSong(state, t);
}

void resynchronise(SequencerState& state) {
    if (!engineRunning(state)) return;
    locateEngine(state, readShared(state.position));
}

bool releaseAllNotes(SequencerState& state, WaitFunction wait) {
    return requestAndWait(state, state.releaseAllRequest, wait);
}

bool allNotesOff(SequencerState& state, WaitFunction wait) {
    return requestAndWait(state, state.allNotesOffRequest, wait);
}

bool resetControllers(SequencerState& state, WaitFunction wait) {
    return requestAndWait(state, state.resetControllersRequest, wait);
}

bool releasePlayerTrack(SequencerState& state, uint8_t player, int track, WaitFunction wait) {
    state.releaseTrackSet = player;
    state.releaseTrackIndex = uint8_t(track % kTracksPerPattern);
    return requestAndWait(state, state.releaseTrackRequest, wait);
}

bool releaseThru(SequencerState& state, WaitFunction wait) {
    return requestAndWait(state, state.releaseThruRequest, wait);
}

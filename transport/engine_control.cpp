/*
 * Turns the shared sequencer state's flags and requests into the calls used to stop, start, place
 * and silence the engine. Stopping reads and sets stopped under the engine lock, and placing runs
 * locateSong inside an EngineHalt. The requests go through requestAndWait, which posts a flag for
 * the engine to clear and waits a bounded time. The three MIDI-setup requests use a bound five
 * times the usual one.
 */
#include "transport/engine_control.h"

#include "song/arrangement.h"
#include "song/song_structure.h"
#include "song/system_texts.h"

namespace {

// Opening a device may load a SoundFont in the engine's turn.
constexpr uint32_t kDeviceRequestWaitMs = 5 * kEngineRequestWaitMs;

}  // namespace

bool engineRunning(const SequencerState& state) { return state.stopped.load() == 0; }

bool stopEngine(SequencerState& state) {
    // stopped is read and set under the lock, so no engine turn runs between the test and the
    // store.
    lockEngine(state);
    const bool wasRunning = state.stopped.load() == 0;
    state.stopped.store(int16_t(1));
    unlockEngine(state);
    return wasRunning;
}

void startEngine(SequencerState& state) { state.stopped.store(int16_t(0)); }

bool followsJackTransport(const SequencerState& state) {
    return jackTransportIs(state.jackTransport, JackTransportMode::follow) && state.jackTransport.connected.load();
}

uint32_t locateEngine(SequencerState& state, uint32_t t) {
    // The halt keeps the engine from playing while locateSong moves every player.
    EngineHalt halt(state);
    return locateSong(state, t);
}

void resynchronise(SequencerState& state) {
    // A stopped engine is left unplaced here.
    if (!engineRunning(state)) return;
    locateEngine(state, state.position.load());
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
    // The track index wraps into one pattern's range.
    state.releaseTrackIndex = uint8_t(track % kTracksPerPattern);
    return requestAndWait(state, state.releaseTrackRequest, wait);
}

bool releaseThru(SequencerState& state, WaitFunction wait) {
    return requestAndWait(state, state.releaseThruRequest, wait);
}

bool closeTakeNotes(SequencerState& state, WaitFunction wait) {
    return requestAndWait(state, state.closeTakeNotesRequest, wait);
}

void postPreview(SequencerState& state, uint8_t status, uint8_t data1, uint8_t data2, uint8_t port,
                 WaitFunction wait) {
    // Waits for an earlier preview to be taken before overwriting its fields. The flag is stored
    // last, so the engine reads all four fields together.
    awaitEngineRequest(state, state.previewRequest, wait);
    state.previewStatus = status;
    state.previewNote = data1;
    state.previewVelocity = data2;
    state.previewPort = port;
    state.previewRequest.store(uint8_t(1));
}

bool listDevicesAfresh(SequencerState& state, WaitFunction wait) {
    return requestAndWait(state, state.deviceListRequest, wait, kDeviceRequestWaitMs);
}

bool reopenDevices(SequencerState& state, WaitFunction wait) {
    // Cleared first, so the result read after the wait belongs to this request.
    state.deviceSetupResult.store(0);
    return requestAndWait(state, state.deviceSetupRequest, wait, kDeviceRequestWaitMs);
}

bool restartTimer(SequencerState& state, WaitFunction wait) {
    return requestAndWait(state, state.timerRestartRequest, wait, kDeviceRequestWaitMs);
}

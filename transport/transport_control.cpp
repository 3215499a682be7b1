/*
 * Provides the transport commands: locate, play, pause, stop, bar stepping, position and locator
 * memories, the cycle and punch switches, and the periodic update that acts on flags the engine
 * raises. locate is the hub: it stops the engine, pauses recording, releases notes, repositions
 * and chases under a halt, tells JACK, then turns recording back on and restarts. While the engine
 * runs, bar steps are only queued, and periodicUpdate performs them. Stopping with a recording
 * running stores the recording and keeps an undo step.
 */
#include "transport/transport_control.h"

#include <algorithm>

#include "song/arrangement.h"
#include "song/song_structure.h"
#include "song/timebase.h"
#include "transport/chase.h"
#include "transport/engine_control.h"
#include "transport/record_store.h"
#include "transport/record_takes.h"

namespace {

// sendStopClock sets this value, which makes periodicUpdate send one song position while stopped.
constexpr uint32_t kNoSppPosition = 0xFFFFFFFF;
void sendClockMessage(Transport& transport, uint8_t status, uint32_t waitAfterMs) {
    sendSystemMessage(transport, status, 0, 0);
    waitMs(transport, waitAfterMs);
}

// Playing on from the song position, with the clock slave told where.
void startClockFrom(Transport& transport) {
    SequencerState& state = *transport.state;
    if (!state.clockOut) return;
    // At bar one the slave gets Start (0xFA) and no count-in. Elsewhere it gets the song position,
    // a 100 ms pause, then Continue (0xFB).
    if (state.position.load() == kBarOne) {
        sendClockMessage(transport, 0xFA, 100);
        state.countInTicks.store(0);
    } else {
        sendSongPosition(transport, state.position.load());
        waitMs(transport, 100);
        sendClockMessage(transport, 0xFB, 0);
    }
}

void sendStopClock(Transport& transport) {
    sendClockMessage(transport, 0xFC, 20);
    transport.state->lastSppPosition.store(kNoSppPosition);
}

// A memory read from a song file may hold any value.
uint32_t storedTick(int32_t value) { return uint32_t(std::clamp<int32_t>(value, 0, int32_t(kLastTick))); }

}  // namespace

uint32_t headingPosition(Transport& transport) {
    // While a step is pending, further steps count from where that step is heading, so repeated
    // presses add up.
    if (engineRunning(*transport.state) && transport.locatePending) return transport.pendingPosition;
    return transport.state->position.load();
}

void locate(Transport& transport, uint32_t t) {
    SequencerState& state = *transport.state;
    const bool wasRunning = stopEngine(state);
    // Recording is switched off during the move and back on before restarting, with closeTakeNotes
    // run first.
    const bool wasRecording = state.recordEnabled.load() != 0;
    if (wasRecording) {
        closeTakeNotes(state, transport.wait);
        state.recordEnabled.store(uint8_t(0));
    }
    // Each wait for a release costs up to a housekeeping period before playing starts.
    if (wasRunning || !transport.silent) releaseAll(transport);
    {
        EngineHalt engine(state);
        // The tick locateSong returns is the one used for chasing and for JACK.
        t = locateSong(state, t);
        if (transport.chaseEvents) {
            const int entry = state.songEntry.load();
            computeChase(state, t, entry, state.playEntry[0]->pattern);
        }
    }
    if (followsJackTransport(state)) {
        state.jackTransport.locateTick.store(t);
        state.jackTransport.locateRequest.store(uint8_t(1));
    }
    if (wasRecording) state.recordEnabled.store(uint8_t(1));
    if (wasRunning) startEngine(transport);
}

void saveCycleStart(Transport& transport) {
    EngineHalt engine(*transport.state);
    storeCycleStart(*transport.state);
}

void continuePlay(Transport& transport) {
    SequencerState& state = *transport.state;
    if (!state.externalSync.load()) locate(transport, state.position.load());
    if (state.clockOut) sendClockMessage(transport, 0xFB, 50);
    startEngine(transport);
}

void playFromStart(Transport& transport) {
    SequencerState& state = *transport.state;
    // Play with a recording armed records from the start: that is what the musician armed it
    // for, as Continue does from the position.
    const bool armed = state.recordArmed.load() && state.recording.load();
    // Both values are read before stopTransport, which clears recordArmed.
    const bool dropIn = state.recordStartValid != 0;
    stopTransport(transport, 0);
    returnToStart(transport, 0);
    if (armed) {
        // The recording is started again at the start, as a drop-in when one was set.
        recordToggle(transport, dropIn);
        state.recordArmed.store(uint8_t(0));
        state.recordEnabled.store(uint8_t(1));
    }
    startClockFrom(transport);
    startEngine(transport);
    state.recordArmed.store(uint8_t(0));
}

void pauseContinue(Transport& transport) {
    SequencerState& state = *transport.state;
    if (engineRunning(*transport.state)) {
        stopEngine(state);
        if (followsJackTransport(state)) state.jackTransport.stopRequest.store(uint8_t(1));
        // A paused recording is left armed, so the next continue resumes it.
        if (state.recordEnabled.load()) {
            closeTakeNotes(state, transport.wait);
            state.recordArmed.store(uint8_t(1));
            state.recordEnabled.store(uint8_t(0));
        }
        if (state.clockOut) sendStopClock(transport);
        releaseAll(transport);
        return;
    }
    // This is read before continuePlay, which may locate and pass through the recording switches.
    const bool armed = state.recordArmed.load() != 0;
    continuePlay(transport);
    if (armed) {
        state.recordArmed.store(uint8_t(0));
        state.recordEnabled.store(uint8_t(1));
    }
}

void stopTransport(Transport& transport, int mode) {
    SequencerState& state = *transport.state;
    const bool wasRunning = stopEngine(state);
    // Mode 1 is the stop button: the JACK stop, the clock stop and resetOnStop apply even while
    // stopped. Mode 0 sends them only when the engine was running.
    if (followsJackTransport(state) && (mode == 1 || wasRunning)) state.jackTransport.stopRequest.store(uint8_t(1));
    state.recordEnabled.store(uint8_t(0));
    state.recordArmed.store(uint8_t(0));
    state.recordClick = 0;
    if (state.clockOut && (mode == 1 || wasRunning)) {
        sendStopClock(transport);
        if (wasRunning) state.countInTicks.store(uint32_t(0));
    }
    if (wasRunning || !transport.silent) releaseAll(transport);
    if (mode == 1 && transport.resetOnStop) resetControllers(transport);
    // A running recording is stored together with its undo step.
    if (!state.recording.load()) return;
    storeRecording(transport, state.recordPattern, state.currentTrack);
    keepTakeStep(transport);
}

void stopButton(Transport& transport) {
    // A press while already stopped also returns to the start, using mode 1.
    const bool wasStopped = !engineRunning(*transport.state);
    stopTransport(transport, 1);
    if (wasStopped) returnToStart(transport, 1);
}

void returnToStart(Transport& transport, int mode) {
    SequencerState& state = *transport.state;
    uint32_t start = kBarOne;
    if (state.songMode) {
        int entry = state.songEditEntry;
        // In the home view, mode 1 chooses the first entry and mode 0 chooses the entry at the
        // position. Otherwise the edited entry is kept.
        if (transport.homeView) entry = mode == 1 ? 0 : state.songEntry.load();
        state.songEditEntry = uint8_t(entry);
        start = songStart(state, entry);
    }
    // With the cycle on, mode 0 starts at the left locator instead.
    if (state.cycleOn.load() && mode == 0) start = state.leftLocator.load();
    locate(transport, start);
}

void stepBars(Transport& transport, int direction, bool tenBars) {
    SequencerState& state = *transport.state;
    const uint32_t from = headingPosition(transport);
    const Signature signature = signatureAt(state, from);
    const int32_t bar = barLength(signature);
    const BarsBeatsTicks at = positionOf(state, from);
    // At beat 3, tick 10, with a beat of 192, intoBar is 394. Forward goes to the next bar line
    // and backward to this bar's start. Exactly on a bar line, whole bars are stepped, ten with
    // tenBars.
    const int32_t intoBar = (at.beats - 1) * beatLength(signature) + at.ticks;
    int64_t to = from;
    if (intoBar != 0)
        to += direction < 0 ? -intoBar : bar - intoBar;
    else
        to += int64_t(direction) * bar * (tenBars ? 10 : 1);
    // The target is kept between 0 and kNoLoop.
    to = std::clamp<int64_t>(to, 0, kNoLoop);
    if (engineRunning(*transport.state)) {
        transport.pendingPosition = uint32_t(to);
        transport.locatePending = true;
    } else {
        locate(transport, uint32_t(to));
    }
}

void storePositionMemory(Transport& transport, int index) {
    // Only four slots exist: index 5 uses slot 1.
    transport.song->storedPositions[index & 3] = int32_t(transport.state->position.load());
}

void recallPositionMemory(Transport& transport, int index) {
    locate(transport, storedTick(transport.song->storedPositions[index & 3]));
}

void storeLocatorMemory(Transport& transport, int index) {
    // Locator pairs follow kFirstLocatorMemory, two values per index.
    int32_t* pair = transport.song->storedPositions + kFirstLocatorMemory + 2 * (index & 3);
    pair[0] = int32_t(transport.state->leftLocator.load());
    pair[1] = int32_t(transport.state->rightLocator.load());
}

void recallLocatorMemory(Transport& transport, int index) {
    SequencerState& state = *transport.state;
    const int32_t* pair = transport.song->storedPositions + kFirstLocatorMemory + 2 * (index & 3);
    {
        EngineHalt engine(state);
        state.leftLocator.store(storedTick(pair[0]));
        state.rightLocator.store(storedTick(pair[1]));
        // Refreshing the cycle start makes the engine's next jump use the new locators.
        if (state.cycleOn.load()) storeCycleStart(state);
    }
    // A running cycle jumps to the new left locator at once.
    if (state.cycleOn.load() && engineRunning(*transport.state)) locate(transport, state.leftLocator.load());
}

void releaseAndReset(Transport& transport) {
    releaseAll(transport);
    resetControllers(transport);
}

namespace {

bool switchRefused(Transport& transport) {
    SequencerState& state = *transport.state;
    if (state.recording.load()) {
        showMessage(transport, kCantWhileRecordingMessage, MessageIcon::error);
        return true;
    }
    // While internal recording is on, cycle and punch stay as they are.
    if (state.internalRecordSource != 0) {
        showMessage(transport, kInternalRecordActiveMessage, MessageIcon::error);
        return true;
    }
    return false;
}

}  // namespace

bool toggleCycle(Transport& transport) {
    SequencerState& state = *transport.state;
    if (switchRefused(transport)) return false;
    // The engine sees the cycle on only with its start in place, also while playing: the first
    // jump back must use neither a missing entry nor the values of an older cycle.
    EngineHalt engine(state);
    const bool on = !state.cycleOn.load();
    if (on) {
        // Cycle and punch exclude each other: switching either one on turns the other off.
        state.punchEnabled.store(uint8_t(0));
        storeCycleStart(state);
    }
    state.cycleOn.store(uint8_t(on));
    return true;
}

bool togglePunch(Transport& transport) {
    SequencerState& state = *transport.state;
    if (switchRefused(transport)) return false;
    state.punchEnabled.store(uint8_t(!state.punchEnabled.load()));
    if (state.punchEnabled.load()) state.cycleOn.store(uint8_t(0));
    return true;
}

TransportShown periodicUpdate(Transport& transport) {
    SequencerState& state = *transport.state;
    TransportShown shown = TransportShown::unchanged;
    // A pending locate is performed once, and it is dropped if the engine stopped meanwhile.
    if (transport.locatePending) {
        transport.locatePending = false;
        if (engineRunning(*transport.state)) locate(transport, transport.pendingPosition);
    }
    // While stopped, one song position is sent after each clock stop.
    if (state.clockOut && !engineRunning(*transport.state) && state.lastSppPosition.load() == kNoSppPosition) {
        const uint32_t position = state.position.load();
        sendSongPosition(transport, position);
        state.lastSppPosition.store(position);
    }
    if (state.externalSync.load()) {
        // An external start or continue is passed on to the clock slave as Continue.
        if (state.syncStartReceived.load() || state.syncContinueReceived.load()) {
            if (state.clockOut) sendClockMessage(transport, 0xFB, 3);
            state.syncStartReceived.store(uint8_t(0));
            state.syncContinueReceived.store(uint8_t(0));
            transport.silent = false;
            shown = TransportShown::playing;
        }
        if (state.syncStopReceived.load()) {
            stopButton(transport);
            state.syncStopReceived.store(uint8_t(0));
            shown = TransportShown::stopped;
        }
    }
    // A punchState of 1 marks the punch-in and 2 marks the punch-out. It is reset to 0 once
    // handled.
    const int16_t punch = state.punchState.load();
    if (punch == 1) shown = TransportShown::recording;
    if (punch == 2) endRecording(transport);
    if (punch != 0) state.punchState.store(int16_t(0));
    // When memory or the take space runs out, playback is stopped and both flags are reset for the
    // next run.
    if (state.memoryAvailable.load() == 0 || state.takesFull.load()) {
        stopButton(transport);
        state.memoryAvailable.store(uint8_t(1));
        state.takesFull.store(uint8_t(0));
        shown = TransportShown::stopped;
    }
    if (state.endReached.load()) {
        // The engine has stopped already: a stop button would return to the start.
        stopTransport(transport, 1);
        showMessage(transport, kMaxBarLengthMessage, MessageIcon::error);
        state.endReached.store(uint8_t(0));
        shown = TransportShown::stopped;
    }
    if (state.externalSync.load() && engineRunning(*transport.state)) {
        transport.tempoSum += state.displayTempo.load();
        // The tempo shown is the average of ten samples: a sum of 1205 gives 120, kept between 1
        // and 325.
        if (++transport.tempoSamples == 10) {
            transport.shownTempo = std::clamp(transport.tempoSum / 10, 1, 325);
            transport.tempoSum = transport.tempoSamples = 0;
        }
    }
    // At the end of the song, mode 0 stops without a reset of the controllers.
    if (state.songEnded.load()) {
        stopTransport(transport, 0);
        state.songEnded.store(uint8_t(0));
        shown = TransportShown::stopped;
    }
    // A nonzero tempo is new; it is cleared to 0 once taken.
    if (const int16_t tempo = state.currentTempo.load(); tempo != 0) {
        transport.shownTempo = tempo;
        state.currentTempo.store(int16_t(0));
    }
    return shown;
}

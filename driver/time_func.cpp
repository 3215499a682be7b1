#include <atomic>
#include <chrono>

#include "driver/engine.h"
#include "driver/jack_sync.h"
#include "state/engine_lock.h"
#include "state/exports.h"
#include "driver/midi_input.h"
#include "driver/output.h"
#include "platform/midi/timer.h"

namespace {

int stepsSinceHousekeeping;
uint32_t resyncCount;
std::atomic<uint32_t> longTurnCount;
std::atomic<uint32_t> skippedTurnCount;
bool catchingUp;

void playDueTicks(SequencerState& state) {
    while (!state.stopped.load() && state.position.load() <= state.targetPosition)
        if (!playTick(state)) break;
}

// One 2-ms step of real time, due at nextDueTime.
void step(SequencerState& state) {
    if (!state.stopped.load()) playDueTicks(state);
    parseInput(state);
    if (++stepsSinceHousekeeping == kHousekeepingSteps) {
        stepsSinceHousekeeping = 0;
        runHousekeeping(state, state.nextDueTime);
    }
    const bool moves = !state.stopped.load() && (!state.externalSync.load() || state.syncTickCredit > 0);
    const uint32_t increment = moves ? state.tempoIncrement.load() : 0;
    state.positionAccumulator += increment;
    setLastIncrement(increment);
    state.targetPosition = uint32_t(state.positionAccumulator / kAccumulatorUnit);
    // Only a moving song reaches the end: one stopped there stays without a new report.
    if (moves && state.targetPosition >= kLastTick) {
        state.endReached.store(uint8_t(1));
        state.stopped.store(int16_t(1));
    }
    state.nextDueTime += kStepMs;
}

// A callback comes up to a timer period after the step it serves was due, and a little later
// on a loaded machine: only what is late beyond a period and the output latency is a stall.
uint32_t stallThresholdMs(const SequencerState& state) { return kOutputLatencyMs + state.timerDelayMs; }

// More than the output latency was missed (the machine stalled, the lock was held): the
// sounding notes end, and the steps whose messages could only go out late run without their
// notes, so that the song goes on from the present instead of catching up in a burst.
void resynchronise(SequencerState& state, uint32_t now) {
    ++resyncCount;
    const uint32_t missedSteps = (now - kOutputLatencyMs - state.nextDueTime) / kStepMs;
    if (state.stopped.load()) {
        state.nextDueTime += missedSteps * kStepMs;  // nothing moves while stopped
        return;
    }
    releaseAllPlayers(state, stampAtMs(now));
    catchingUp = true;
    for (uint32_t i = 0; i < missedSteps; ++i) step(state);
    catchingUp = false;
}

}  // namespace

bool engineCatchingUp() { return catchingUp; }
uint32_t engineResyncs() { return resyncCount; }
uint32_t engineLongTurns() { return longTurnCount.load(); }
uint32_t engineSkippedTurns() { return skippedTurnCount.load(); }

void resetEngine() {
    stepsSinceHousekeeping = 0;
    setLastIncrement(0);
    resetSustain();
    resetExternalClock();
    resetPreview();
    resetInput();
}

// Skips its turn while the program holds the engine lock.
void TIMEFUNC(uint32_t, uint32_t, uintptr_t, uintptr_t, uintptr_t) {
    SequencerState& state = *GET_POINTER_TO_DLL_DATA();
    if (!tryLockEngine(state)) {
        skippedTurnCount.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    const auto began = std::chrono::steady_clock::now();
    parseInput(state);
    if (state.chaseSendRequest.load()) {
        sendChase(state, stampAtMs(state.nextDueTime + kOutputLatencyMs));
        state.chaseSendRequest.store(uint8_t(0));
    }
    followJackTransport(state);
    if (const uint8_t ports = state.portValuesResendRequest.exchange(0))
        for (uint8_t port = 0; port < kPortCount; ++port)
            if (ports & (1u << port)) resendPortValues(state, stampAtMs(midi::msClock()), port);
    releaseLostPorts(state, stampAtMs(midi::msClock()));
    const uint32_t now = midi::msClock();
    if (int32_t(now - state.nextDueTime) > int32_t(stallThresholdMs(state))) resynchronise(state, now);
    startLeadingJackTransport(state);
    while (int32_t(now - state.nextDueTime) > 0) step(state);
    leadJackTransport(state);
    if (std::chrono::steady_clock::now() - began > std::chrono::milliseconds(state.timerDelayMs))
        longTurnCount.fetch_add(1, std::memory_order_relaxed);
    unlockEngine(state);
}

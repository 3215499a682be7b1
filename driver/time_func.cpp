#include "driver/engine.h"
#include "driver/state/engine_fields.h"
#include "driver/state/engine_lock.h"
#include "driver/state/exports.h"
#include "driver/midi_input.h"
#include "driver/output.h"
#include "platform/midi/timer.h"

namespace {

int stepsSinceHousekeeping;

void playDueTicks(SequencerState& state) {
    while (!state.stopped && state.position <= state.targetPosition)
        if (!playTick(state)) break;
}

// One 2-ms step of real time, due at nextDueTime.
void step(SequencerState& state) {
    if (!state.stopped) playDueTicks(state);
    parseInput(state);
    if (++stepsSinceHousekeeping == kHousekeepingSteps) {
        stepsSinceHousekeeping = 0;
        setOutputStamp(stampAtMs(state.nextDueTime + kOutputLatencyMs));
        runHousekeeping(state, state.nextDueTime);
    }
    const bool moves = !state.stopped && (!state.externalSync || state.syncTickCredit > 0);
    const uint32_t increment = moves ? readShared(state.tempoIncrement) : 0;
    state.positionAccumulator += increment;
    setLastIncrement(increment);
    state.targetPosition = state.positionAccumulator >> kAccumulatorShift;
    if (state.targetPosition >= kLastTick) {
        writeShared(state.endReached, uint8_t(1));
        writeShared(state.stopped, int16_t(1));
    }
    state.nextDueTime += kStepMs;
}

}  // namespace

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
    if (!tryLockEngine(state)) return;
    setOutputStamp(stampAtMs(state.nextDueTime + kOutputLatencyMs));
    parseInput(state);
    if (readShared(state.chaseSendRequest)) {
        sendChase(state);
        writeShared(state.chaseSendRequest, uint8_t(0));
    }
    const uint32_t now = midi::msClock();
    while (int32_t(now - state.nextDueTime) > 0) step(state);
    unlockEngine(state);
}

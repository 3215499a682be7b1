#include "driver/engine.h"
#include "driver/output.h"

namespace {

// The increment added in the last step: the rate at which the accumulator reached its
// present value. 0 while nothing moves.
uint32_t lastIncrement;

// a / b rounded to the nearest integer, for b > 0 and either sign of a.
int64_t roundedDivide(int64_t a, int64_t b) { return a >= 0 ? (2 * a + b) / (2 * b) : -((-2 * a + b) / (2 * b)); }

}  // namespace

void setLastIncrement(uint32_t increment) { lastIncrement = increment; }

void changeSpeed(SequencerState& state, uint32_t from, uint32_t increment) {
    const uint64_t start = from * kAccumulatorUnit;
    if (lastIncrement != 0 && state.positionAccumulator > start) {
        const uint64_t past = state.positionAccumulator - start;
        state.positionAccumulator = start + uint64_t(roundedDivide(int64_t(past * increment), lastIncrement));
        lastIncrement = increment;
    }
    state.tempoIncrement.store(increment);
}

uint64_t tickTimeUs(const SequencerState& state, uint32_t tick) {
    const int64_t dueUs = int64_t(state.nextDueTime) * 1000;
    if (lastIncrement == 0) return uint64_t(dueUs);
    const int64_t ahead = int64_t(tick * kAccumulatorUnit) - int64_t(state.positionAccumulator);
    return uint64_t(dueUs + roundedDivide(ahead * kStepMs * 1000, lastIncrement));
}

uint32_t positionAtArrival(const SequencerState& state, uint64_t arrivalUs) {
    if (state.stopped.load()) return state.position.load();
    // The millisecond clock wraps: whole milliseconds are taken apart from the fraction.
    const uint32_t arrivalMs = uint32_t(arrivalUs / 1000);
    const int64_t sinceDueUs =
        int64_t(int32_t(arrivalMs - kOutputLatencyMs - state.nextDueTime)) * 1000 + int64_t(arrivalUs % 1000);
    const uint32_t rate = sinceDueUs > 0 ? state.tempoIncrement.load() : lastIncrement;
    const int64_t accumulator = int64_t(state.positionAccumulator) + sinceDueUs * rate / (int64_t(kStepMs) * 1000);
    if (accumulator < 0) return 0;
    int64_t tick = (accumulator + int64_t(kAccumulatorUnit / 2)) / int64_t(kAccumulatorUnit);
    // A byte that arrived just before a cycle jump but is parsed after it belongs to the
    // start of the new pass, not before the left locator.
    if (state.cycleOn.load() && tick < state.leftLocator.load() && state.position.load() >= state.leftLocator.load())
        tick = state.leftLocator.load();
    return uint32_t(tick > kLastTick ? kLastTick : tick);
}

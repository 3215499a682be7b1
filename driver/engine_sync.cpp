/*
 * Follows an external MIDI clock. Start, continue and stop bytes set the run state, and both start
 * and continue reset the ring and the credit; start also posts a locate to bar one. Each clock
 * byte is timestamped into a nine-slot ring, from which the tempo is measured, corrected by the
 * tick credit and stored as the engine's increment. The first clock after start or continue
 * unstops the song and enables recording.
 */
#include "driver/engine.h"
#include "driver/midi_input.h"
#include "song/timebase.h"

namespace {

constexpr int kClockTimes = 9;
constexpr int kCorrectionStep = 5;
// Beats per minute to engine speed, 3 % fast: the tick credit of the clocks holds it back.
constexpr uint32_t kSyncIncrementFactor = 103;
constexpr int kCreditPerClock = 8;

// Measurement of the external clock's tempo.
struct ExternalClock {
    // Ring of clock arrival times in ms; after restart, oldest is the slot after write, so once
    // the ring is full the newest and oldest are eight intervals apart.
    uint32_t times[kClockTimes];
    int write;
    int oldest;
    uint32_t count;
    int correction;
    bool running;
    bool justStarted;
};
ExternalClock externalClock;

// The divisor is floored at 1 so two clocks in the same millisecond do not divide by zero.
int32_t perInterval(int32_t scale, uint32_t later, uint32_t earlier) {
    int32_t divisor = int32_t(later - earlier);
    return scale / (divisor < 1 ? 1 : divisor);
}

void restart(SequencerState& state) {
    state.syncLocated.store(int16_t(1));
    state.syncTickCredit = 0;
    externalClock.count = 0;
    externalClock.write = 0;
    externalClock.oldest = 1;
}

void clockTick(SequencerState& state, uint32_t nowMs) {
    ++externalClock.count;
    externalClock.times[externalClock.write] = nowMs;
    int32_t tempo;
    // Each scale is 2500 per interval, 60000 ms over 24 clocks per quarter, giving quarters per
    // minute: at 120 BPM, eight intervals span about 166 ms, and 20000 / 166 = 120.
    if (externalClock.count == 1) {
        externalClock.correction = 0;
        tempo = 2500 / 22;
    } else if (externalClock.count == 2) {
        tempo = perInterval(2500, externalClock.times[1], externalClock.times[0]);
    } else if (externalClock.count <= 4) {
        tempo = perInterval(5000, externalClock.times[2], externalClock.times[0]);
    } else if (externalClock.count <= 8) {
        tempo = perInterval(10000, externalClock.times[4], externalClock.times[0]);
    } else {
        tempo = perInterval(20000, externalClock.times[externalClock.write], externalClock.times[externalClock.oldest]);
    }
    externalClock.write = (externalClock.write + 1) % kClockTimes;
    externalClock.oldest = (externalClock.oldest + 1) % kClockTimes;
    state.displayTempo.store(int16_t(tempo + 1));
    if (!externalClock.running) return;

    // The correction rises by 5 on each clock that finds credit left and falls by 5 otherwise;
    // e.g. tempo 120 with correction 10 stores 130 * 103 = 13390.
    externalClock.correction += state.syncTickCredit > 0 ? kCorrectionStep : -kCorrectionStep;
    tempo += externalClock.correction;
    if (tempo < 1) tempo = 1;
    state.tempoIncrement.store(uint32_t(tempo) * kSyncIncrementFactor);
    if (externalClock.justStarted) {
        state.stopped.store(int16_t(0));
        if (state.recording.load()) state.recordEnabled.store(uint8_t(1));
        if (state.recordArmed.load()) {
            state.recordArmed.store(0);
            state.recordEnabled.store(uint8_t(1));
        }
        externalClock.justStarted = false;
    }
    const int credit = state.syncTickCredit + kCreditPerClock;
    state.syncTickCredit = int8_t(credit > 127 ? 127 : credit);
}

}  // namespace

void externalRealTime(SequencerState& state, uint8_t byte, uint64_t arrivalUs) {
    if (!state.externalSync.load()) return;
    // Bytes queued by the library carry no arrival time and take the engine's next due time
    // instead.
    const uint32_t nowMs = arrivalUs == kQueuedByLibrary ? state.nextDueTime : uint32_t(arrivalUs / 1000);
    switch (byte) {
    case 0xFA:
        externalClock.running = externalClock.justStarted = true;
        state.syncStartReceived.store(uint8_t(1));
        if (state.postMessage) state.postMessage(state.mainWindow, kLocateMessage, 0, kBarOne);
        restart(state);
        break;
    case 0xFB:
        externalClock.running = externalClock.justStarted = true;
        state.syncContinueReceived.store(uint8_t(1));
        restart(state);
        break;
    case 0xFC:
        externalClock.running = externalClock.justStarted = false;
        state.syncStopReceived.store(uint8_t(1));
        break;
    case 0xF8:
        clockTick(state, nowMs);
        break;
    default:
        break;
    }
}

void resetExternalClock() { externalClock = ExternalClock{}; }

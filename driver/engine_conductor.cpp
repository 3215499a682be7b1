/*
 * Keeps the tempo and signature chains in step with the song position. Every tempo record due at
 * the present tick is applied in turn, and each one changes the speed from that tick on. A
 * signature call applies at most one record and restarts the beat counter at the first beat of a
 * bar.
 */
#include "driver/engine.h"
#include "song/chain.h"
#include "song/timebase.h"

namespace {

bool dueAt(const EventRecord* record, uint32_t position) {
    return record && !isChainEnd(record) && record->tick() == position;
}

}  // namespace

void applyTempoRecords(SequencerState& state) {
    ConductorHeader& tempo = state.tempoTrack;
    // When several tempo records share one tick, each is applied and the last one's speed holds.
    while (dueAt(tempo.playEvent, state.position.load())) {
        const int16_t bpm = tempo.playEvent->bytes[0];
        state.currentTempo.store(bpm);
        changeSpeed(state, state.position.load(), engineSpeed(bpm * 100));
        tempo.playEvent = nextSlot(state, tempo.playEvent);
    }
}

void applySignatureRecord(SequencerState& state) {
    ConductorHeader& signature = state.activeSignature;
    if (!dueAt(signature.playEvent, state.position.load())) return;
    const EventRecord& record = *signature.playEvent;
    const int denominator = record.data2();
    const int numerator = record.data1();
    // A damaged record with a zero field would stop the beat counter; it is passed over.
    if (denominator > 0 && numerator > 0) {
        state.ticksPerBeat = int16_t(kTicksPerWhole / denominator);
        state.beatsPerBar = int16_t(numerator);
        state.beatInBar = 0;
        state.tickInBeat = 0;
    }
    // The chain moves past a record even when it was passed over, so the same record is never
    // looked at twice.
    signature.playEvent = nextSlot(state, signature.playEvent);
}

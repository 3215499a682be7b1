#include "files/clear_song.h"

#include "song/chain.h"
#include "song/song_structure.h"

namespace {

EventRecord conductorEvent(uint8_t status, uint32_t tick, uint8_t byte0, uint8_t byte1) {
    EventRecord r{};
    r.bytes[0] = byte0;
    r.bytes[1] = byte1;
    r.setTick(tick);
    r.setStatus(status);
    return r;
}

// A one-event chain in a block taken from the pool's tail.
void makeOneEventChain(SequencerState& state, ConductorHeader& header, const EventRecord& event) {
    freeChain(state, header);
    EventBlock* block = takeBlock(state);
    block->slot[kFirstRecordSlot] = event;
    block->slot[kFirstRecordSlot + 1] = EventRecord{};
    block->slot[kFirstRecordSlot + 1].setStatus(kStatusEndOfTrack);
    header = ConductorHeader{};
    header.firstEvent = header.playEvent = &block->slot[kFirstRecordSlot];
    header.blockCount = 1;
}

}  // namespace

void makeInitialConductorChains(SequencerState& state) {
    makeOneEventChain(state, state.tempoTrack, conductorEvent(kStatusTempo, 0, kDefaultTempo, 0));
    const EventRecord fourFour = conductorEvent(kStatusSignature, kBarOne, kDefaultSignature.numerator,
                                                uint8_t(kDefaultSignature.denominator));
    makeOneEventChain(state, state.signatureTrack, fourFour);
    makeOneEventChain(state, state.defaultSignature, fourFour);
    state.activeSignature = state.defaultSignature;
}

void applySongTempo(SequencerState& state, TimebaseSettings& timebase, int tempoHundredths) {
    timebase.tempoHundredths = clampTempo(tempoHundredths);
    state.tempoIncrement = engineSpeed(timebase.tempoHundredths);
}

void clearSong(SequencerState& state, TimebaseSettings& timebase, SongProgramValues& values) {
    // The tracks go first so that the conductor chains always find blocks to take.
    // The take pattern is freed as well: its chains would otherwise be lost to the pool
    // when the empty song marks it empty.
    for (int p = 0; p < kPatternCount; ++p)
        for (int t = 0; t < kTracksPerPattern; ++t)
            if (state.patternTable[p].track[t].hasData) clearTrack(state, p, t);
    makeInitialConductorChains(state);
    state.tempoTrackOn = 0;
    state.signatureTrackOn = 0;
    state.songMode = 0;
    state.cycleOn = 0;
    state.punchEnabled = 0;
    state.internalRecordSource = 0;
    values.notePad[0] = 0;
    makeEmptySong(state);
    values.swingFactor = 0;
    values.quantizeStrength = 100;
    applySongTempo(state, timebase, kDefaultTempoHundredths);
    timebase.grooveStep = kDefaultGrooveStep;
    state.currentTrack = 0;
}

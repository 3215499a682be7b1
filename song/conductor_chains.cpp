/*
 * Builds conductor chains of a single event each (the tempo chain and the two signature chains),
 * each in a block taken from the pool.
 */
#include "song/conductor_chains.h"

#include "song/chain.h"
#include "song/timebase.h"

namespace {

EventRecord conductorEvent(uint8_t status, uint32_t tick, uint8_t byte0, uint8_t byte1) {
    EventRecord r{};
    r.bytes[0] = byte0;
    r.bytes[1] = byte1;
    r.setTick(tick);
    r.setStatus(status);
    return r;
}

}  // namespace

bool makeOneEventChain(SequencerState& state, ConductorHeader& header, const EventRecord& event) {
    // takeBlock keeps the pool's last block, so the pool needs two once the old chain is back.
    uint32_t freed = header.firstEvent ? header.blockCount : 0;
    if (state.freeBlocks + freed < 2) return false;
    // Freeing first lets the old chain's blocks return to the pool before the new block is taken.
    freeChain(state, header);
    EventBlock* block = takeBlock(state);
    block->slot[kFirstRecordSlot] = event;
    block->slot[kFirstRecordSlot + 1] = EventRecord{};
    block->slot[kFirstRecordSlot + 1].setStatus(kStatusEndOfTrack);
    // Resetting the header drops the rest of the old chain's state before the first and play
    // pointers are both aimed at the event.
    header = ConductorHeader{};
    header.firstEvent = header.playEvent = &block->slot[kFirstRecordSlot];
    header.blockCount = 1;
    return true;
}

bool makeConductorChains(SequencerState& state) {
    const EventRecord fourFour = conductorEvent(kStatusSignature, kBarOne, uint8_t(kDefaultSignature.numerator),
                                                uint8_t(kDefaultSignature.denominator));
    // The chains are made in turn; when a later one fails, those already made stay replaced.
    if (!makeOneEventChain(state, state.tempoTrack, conductorEvent(kStatusTempo, 0, kDefaultTempo, 0)) ||
        !makeOneEventChain(state, state.defaultSignature, fourFour) ||
        !makeOneEventChain(state, state.signatureTrack, fourFour))
        return false;
    state.activeSignature = state.defaultSignature;
    return true;
}

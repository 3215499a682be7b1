#include "song/conductor_chains.h"

#include <cstring>

#include "song/chain.h"

namespace {

constexpr uint32_t kBarOneTick = 3072;

bool makeChain(SequencerState& state, ConductorHeader& header, uint8_t status, uint8_t data1, uint8_t data2,
               uint32_t tick) {
    EventBlock* block = takeBlock(state);
    if (!block) return false;
    EventRecord& event = block->slot[kFirstRecordSlot];
    std::memset(&event, 0, 2 * sizeof(EventRecord));
    event.bytes[0] = data1;
    event.bytes[1] = data2;
    event.setTick(tick);
    event.setStatus(status);
    block->slot[kFirstRecordSlot + 1].setStatus(kStatusEndOfTrack);
    header.firstEvent = header.playEvent = &event;
    header.blockCount = 1;
    return true;
}

}  // namespace

bool makeConductorChains(SequencerState& state) {
    if (!makeChain(state, state.tempoTrack, kStatusTempo, 120, 0, 0) ||
        !makeChain(state, state.defaultSignature, kStatusSignature, 4, 4, kBarOneTick) ||
        !makeChain(state, state.signatureTrack, kStatusSignature, 4, 4, kBarOneTick))
        return false;
    state.activeSignature = state.defaultSignature;
    return true;
}

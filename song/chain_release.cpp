/*
 * Moves blocks between chains and the free pool, a list linked forward through the forward link
 * slot and back through slot 0. takeBlock unlinks one block from the pool's tail. returnBlocks
 * appends a whole forward-linked run at the tail, poisoning its records and counting a chain
 * change. freeChain and clearTrack return a header's or a track's chain this way and reset its
 * fields.
 */
#include <cstring>

#include "state/engine_request.h"
#include "state/pool_poison.h"
#include "song/arrangement.h"
#include "song/block_link.h"
#include "song/chain.h"
#include "song/chain_place.h"

EventBlock* takeBlock(SequencerState& state) {
    // The pool always keeps one block: the next chain starts writing there.
    if (state.freeBlocks < 2) return nullptr;
    EventBlock* taken = state.poolTail;
    EventBlock* newTail = linkTarget(state, taken->slot[0]);
    setLinkTarget(state, newTail->slot[kForwardLinkSlot], nullptr);
    state.poolTail = newTail;
    // The taken block loses both links, so it starts detached.
    setLinkTarget(state, taken->slot[0], nullptr);
    setLinkTarget(state, taken->slot[kForwardLinkSlot], nullptr);
    --state.freeBlocks;
    unpoisonBlockRecords(taken);
    return taken;
}

uint32_t returnBlocks(SequencerState& state, EventBlock* first) {
    noteChainChange(state);
    uint32_t count = 1;
    EventBlock* last = first;
    poisonBlockRecords(first);
    // The forward links are followed to the run's last block; a run of three blocks raises
    // freeBlocks by 3.
    while (EventBlock* next = linkTarget(state, last->slot[kForwardLinkSlot])) {
        poisonBlockRecords(next);
        last = next, ++count;
    }
    setLinkTarget(state, first->slot[0], state.poolTail);
    setLinkTarget(state, state.poolTail->slot[kForwardLinkSlot], first);
    state.poolTail = last;
    state.freeBlocks += count;
    return count;
}

void freeChain(SequencerState& state, ConductorHeader& header) {
    if (!header.firstEvent) return;
    returnBlocks(state, blockOf(state, header.firstEvent));
    header.firstEvent = header.playEvent = nullptr;
    header.blockCount = 0;
}

void clearTrack(SequencerState& state, int pattern, int track) {
    TrackSlot& slot = state.patternTable[pattern].track[track];
    // Blocks go back only when the track holds data and has a chain.
    const bool hadChain = slot.hasData && slot.firstEvent;
    slot.hasData = 0;
    slot.mute = 0;
    requestTrackRelease(state, pattern, track);
    if (hadChain) returnBlocks(state, blockOf(state, slot.firstEvent));
    forgetCycleEvent(state, pattern, track);
    // The next chain starts at the pool head's first record slot.
    state.poolFirstSlot = &state.poolHead->slot[kFirstRecordSlot];
    // The name is blanked with spaces and null-terminated.
    std::memset(slot.name, ' ', kNameLength);
    slot.name[kNameLength] = 0;
    slot.blockCount = 0;
}

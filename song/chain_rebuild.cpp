/*
 * Builds a new chain in the pool's free blocks and hands it to a track. beginChain starts writing
 * at the pool head. appendRecord and appendEvent copy records forward, moving into the next pool
 * block as each one fills. endChain writes the end record, detachChain splits the written blocks
 * off the pool, and storeChain installs them in a track slot. They share writeBlock and poolHead,
 * so they run in that order. mergeChains runs the build for two chains up to endChain and orders
 * their note-offs.
 */
#include <cstring>

#include "state/pool_poison.h"
#include "song/block_link.h"
#include "song/chain.h"
#include "song/chain_place.h"

// This is strictly more than needed, because the pool keeps one block back, as takeBlock does.
bool hasFreeBlocks(const SequencerState& state, uint32_t needed) { return state.freeBlocks > needed; }

EventRecord* beginChain(SequencerState& state) {
    state.writeBlock = state.poolHead;
    state.poolFirstSlot = &state.poolHead->slot[kFirstRecordSlot];
    return state.poolFirstSlot;
}

EventRecord* appendRecord(SequencerState& state, EventRecord* w, const EventRecord& record) {
    // Once the last block is full, later records are dropped and endChain then reports failure.
    if (slotIndexOf(state, w) == kForwardLinkSlot) return w;  // the pool's last block is full
    *w = record;
    w = nextSlot(state, w);
    // writeBlock follows w into the next block, and that block's records are unpoisoned before
    // they are written.
    state.writeBlock = blockOf(state, w);
    unpoisonBlockRecords(state.writeBlock);
    return w;
}

EventRecord* appendEvent(SequencerState& state, EventRecord* w, EventRecord* event) {
    w = appendRecord(state, w, *event);
    // Continuation records are copied until the next event starts or the chain ends.
    for (EventRecord* r = nextSlot(state, event); !startsEvent(r) && !isChainEnd(r); r = nextSlot(state, r))
        w = appendRecord(state, w, *r);
    return w;
}

bool endChain(SequencerState& state, EventRecord* w) {
    EventBlock* block = blockOf(state, w);
    // When w sits on the link slot, the end record goes into the next block's first record slot.
    if (slotIndexOf(state, w) == kForwardLinkSlot) {
        block = linkTarget(state, *w);
        if (!block) return false;
        unpoisonBlockRecords(block);
        w = &block->slot[kFirstRecordSlot];
    }
    // The block after the chain becomes the pool's head, so there must be one.
    if (!linkTarget(state, block->slot[kForwardLinkSlot])) return false;
    // The end record is zeroed first, so only its status is set.
    std::memset(w, 0, sizeof(EventRecord));
    w->setStatus(kStatusEndOfTrack);
    state.writeBlock = block;
    return true;
}

DetachedChain detachChain(SequencerState& state) {
    // The new chain is about to replace one.
    noteChainChange(state);
    EventBlock* last = state.writeBlock;
    EventBlock* newHead = linkTarget(state, last->slot[kForwardLinkSlot]);
    // The links between the chain's last block and the new head are cut in both directions.
    setLinkTarget(state, newHead->slot[0], nullptr);
    setLinkTarget(state, last->slot[kForwardLinkSlot], nullptr);
    DetachedChain chain{&state.poolHead->slot[kFirstRecordSlot], 1};
    // Blocks are counted backward through slot 0 links, from the last block to the old head.
    for (EventBlock* b = last; (b = linkTarget(state, b->slot[0]));) ++chain.blockCount;
    state.freeBlocks -= chain.blockCount;
    state.poolHead = state.writeBlock = newHead;
    unpoisonBlockRecords(newHead);
    state.poolFirstSlot = &newHead->slot[kFirstRecordSlot];
    return chain;
}

void storeChain(SequencerState& state, int pattern, int track, DetachedChain chain) {
    TrackSlot& slot = state.patternTable[pattern].track[track];
    char name[kNameLength + 1];
    std::memcpy(name, slot.name, sizeof name);
    clearTrack(state, pattern, track);
    std::memcpy(slot.name, name, sizeof name);
    slot.firstEvent = slot.playEvent = chain.first;
    slot.blockCount = chain.blockCount;
    slot.hasData = 1;
}

bool mergeChains(SequencerState& state, EventRecord* a, EventRecord* b) {
    EventRecord* const merged = beginChain(state);
    EventRecord* w = merged;
    while (!isChainEnd(a) || !isChainEnd(b)) {
        // On equal ticks a is taken, so a's events come before b's.
        EventRecord*& from = isChainEnd(b) || (!isChainEnd(a) && a->tick() <= b->tick()) ? a : b;
        w = appendEvent(state, w, from);
        from = nextEvent(state, from);
    }
    if (!endChain(state, w)) return false;
    orderNoteOffs(state, merged);
    return true;
}

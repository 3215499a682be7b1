/*
 * Encodes a block reference in a link record as a little-endian 32-bit value, the block's pool
 * index plus one, with 0 for none, and maps any record address back to its block and slot.
 * linkTarget returns null for 0 or for a reference beyond poolBlockCount. blockOf and slotIndexOf
 * work from the record's address, which must lie inside poolMemory.
 */
#pragma once
#include <cstdint>

#include "state/sequencer_state.h"

// A link slot's bytes 0-3 hold a 32-bit block reference: the block's index in
// state.poolMemory + 1, 0 = null. Nothing else knows this encoding.

inline EventBlock* linkTarget(const SequencerState& state, const EventRecord& link) {
    uint32_t ref = link.bytes[0] | (uint32_t(link.bytes[1]) << 8) | (uint32_t(link.bytes[2]) << 16) |
                   (uint32_t(link.bytes[3]) << 24);
    if (ref == 0 || ref > state.poolBlockCount) return nullptr;
    return state.poolMemory + (ref - 1);
}

inline void setLinkTarget(const SequencerState& state, EventRecord& link, const EventBlock* target) {
    // Example: block 0 is stored as 1, that is bytes 01 00 00 00; a null target stores 0.
    uint32_t ref = target ? uint32_t(target - state.poolMemory) + 1 : 0;
    link.bytes[0] = uint8_t(ref);
    link.bytes[1] = uint8_t(ref >> 8);
    link.bytes[2] = uint8_t(ref >> 16);
    link.bytes[3] = uint8_t(ref >> 24);
}

inline EventBlock* blockOf(const SequencerState& state, const EventRecord* p) {
    auto offset = reinterpret_cast<const uint8_t*>(p) - reinterpret_cast<const uint8_t*>(state.poolMemory);
    // The byte offset divided by the block size gives the block index, so any address inside a
    // block maps to that block.
    return state.poolMemory + offset / long(sizeof(EventBlock));
}

inline int slotIndexOf(const SequencerState& state, const EventRecord* p) {
    return int(p - blockOf(state, p)->slot);
}

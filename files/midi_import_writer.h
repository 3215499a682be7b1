#pragma once
#include <cstdint>
#include <span>

#include "state/sequencer_state.h"
#include "song/chain.h"

// A chunk's records are written into the pool's free blocks from the pool head on and
// become a chain only when the chunk is complete, so until then the pool is unchanged for
// everyone else. The conductor chains take blocks from the pool's tail meanwhile, so the
// writer keeps a reserve of free blocks between its own and the tail; the reserve also
// leaves endChain the blocks it needs.
constexpr uint32_t kImportReserve = 3;

struct ChunkWriter {
    EventRecord* position = nullptr;  // next slot to write; null until the first record
    uint32_t blocks = 0;              // blocks written into, counted from the pool head
    bool full = false;                // memory ran short: the chunk is dropped
    bool tooLong = false;             // the chunk holds more than a track can count
};

// Whether `blocks` more can be taken from the pool's tail without reaching the chunk's.
bool tailHasRoom(const SequencerState& state, const ChunkWriter& writer, uint32_t blocks);
void putChunkRecords(SequencerState& state, ChunkWriter& writer, std::span<const EventRecord> records);
// Ends and detaches the chunk's chain; false when memory ran short (nothing detached).
bool finishChunk(SequencerState& state, ChunkWriter& writer, DetachedChain& chain);
// Drops what the chunk wrote; the blocks stay free.
void abandonChunk(SequencerState& state, ChunkWriter& writer);

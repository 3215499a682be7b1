/*
 * Writes a chunk's event records into free pool blocks through a ChunkWriter, counting the blocks
 * it uses so that tailHasRoom keeps conductor allocations clear of them. putChunkRecords may run
 * several times for one chunk. finishChunk or abandonChunk then closes the chunk and resets the
 * writer.
 */
#include "files/midi_import_writer.h"

bool tailHasRoom(const SequencerState& state, const ChunkWriter& writer, uint32_t blocks) {
    return uint64_t(state.freeBlocks) >= uint64_t(writer.blocks) + kImportReserve + blocks;
}

void putChunkRecords(SequencerState& state, ChunkWriter& writer, std::span<const EventRecord> records) {
    for (const EventRecord& record : records) {
        if (!writer.position) {
            writer.position = beginChain(state);
            writer.blocks = 1;
        }
        // endChain may take one block more.
        if (!writer.full && writer.blocks + 1 >= kMaxChainBlocks) writer.tooLong = true;
        // Once full is set it stays set, so every later record of the chunk is dropped and
        // finishChunk abandons it.
        if (writer.full || writer.tooLong || !tailHasRoom(state, writer, 0)) {
            writer.full = true;
            return;
        }
        EventBlock* before = state.writeBlock;
        writer.position = appendRecord(state, writer.position, record);
        // A block is counted only when appendRecord moved on to a new block.
        if (state.writeBlock != before) ++writer.blocks;
    }
}

bool finishChunk(SequencerState& state, ChunkWriter& writer, DetachedChain& chain) {
    if (writer.full || !endChain(state, writer.position)) {
        abandonChunk(state, writer);
        return false;
    }
    chain = detachChain(state);
    // A note that ends where the next note of its key begins may come after it in the file.
    orderNoteOffs(state, chain.first);
    writer = ChunkWriter{};
    return true;
}

void abandonChunk(SequencerState& state, ChunkWriter& writer) {
    state.writeBlock = state.poolHead;
    writer = ChunkWriter{};
}

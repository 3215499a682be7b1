#include "driver/event_pool.h"

#include <sys/mman.h>
#include <sys/sysinfo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "state/pool_poison.h"
#include "song/block_link.h"

namespace {

void* defaultAllocate(size_t bytes) { return std::calloc(1, bytes); }

PoolAllocator allocatePool = defaultAllocate;

// How many segments the machine's free memory could hold, within the field's range.
int16_t segmentsInFreeMemory() {
    struct sysinfo info {};
    if (sysinfo(&info) != 0) return kMaxSegments;
    unsigned long long freeBytes = static_cast<unsigned long long>(info.freeram) * info.mem_unit;
    return static_cast<int16_t>(std::min<unsigned long long>(freeBytes / kSegmentBytes, INT16_MAX));
}

}  // namespace

void setPoolAllocator(PoolAllocator allocator) { allocatePool = allocator ? allocator : defaultAllocate; }

int16_t createEventPool(SequencerState& state, int maxSegments) {
    state.segmentsAvailable = segmentsInFreeMemory();
    int count = std::clamp<int>(std::min(state.segmentsAvailable, state.segmentsRequested), 1,
                           std::clamp(maxSegments, 1, int(INT16_MAX)));
    state.segmentsRequested = static_cast<int16_t>(count);

    // The segments lie one after another in one block so that a block reference is an
    // index; when the whole request cannot be had, fewer segments are taken.
    void* memory = nullptr;
    while (count >= 1 && !(memory = allocatePool(size_t(count) * kSegmentBytes))) --count;
    if (!memory) return 2;
    std::memset(memory, 0, size_t(count) * kSegmentBytes);
    mlock(memory, size_t(count) * kSegmentBytes);  // the engine walks it; without permission it may page

    EventBlock* blocks = static_cast<EventBlock*>(memory);
    uint32_t total = uint32_t(count) * kBlocksPerSegment;
    state.poolMemory = blocks;
    state.poolBlockCount = total;
    for (uint32_t i = 0; i < total; ++i) {
        EventBlock& b = blocks[i];
        b.slot[0].setStatus(kStatusBackLink);
        setLinkTarget(state, b.slot[0], i > 0 ? &blocks[i - 1] : nullptr);
        b.slot[kForwardLinkSlot].setStatus(kStatusForwardLink);
        setLinkTarget(state, b.slot[kForwardLinkSlot], i + 1 < total ? &blocks[i + 1] : nullptr);
    }
    // The head stays open: the next chain starts writing there.
    for (uint32_t i = 1; i < total; ++i) poisonBlockRecords(&blocks[i]);
    state.freeBlocks = total;
    state.poolHead = &blocks[0];
    state.poolTail = &blocks[total - 1];
    state.poolFirstSlot = &blocks[0].slot[kFirstRecordSlot];
    state.writeBlock = state.poolHead;
    return 0;
}

void releaseEventPool(SequencerState& state) {
    if (state.poolMemory) {
        ASAN_UNPOISON_MEMORY_REGION(state.poolMemory, size_t(state.poolBlockCount) * sizeof(EventBlock));
        munlock(state.poolMemory, size_t(state.poolBlockCount) * sizeof(EventBlock));
    }
    std::free(state.poolMemory);
    state.poolMemory = nullptr;
    state.poolBlockCount = 0;
    state.freeBlocks = 0;
    state.poolHead = state.poolTail = state.writeBlock = nullptr;
    state.poolFirstSlot = nullptr;
}

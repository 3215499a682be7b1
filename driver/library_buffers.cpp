/*
 * Allocates and frees the library's buffers through a replaceable allocator pair. Each buffer it
 * obtains is locked into memory with mlock and unlocked before it is released.
 */
#include "driver/library_buffers.h"

#include <sys/mman.h>

#include <cstdlib>

namespace {

void* defaultAllocate(size_t bytes, LibraryBuffer) { return std::calloc(1, bytes); }

BufferAllocator allocateBuffer = defaultAllocate;
BufferRelease releaseBuffer = std::free;

}  // namespace

void setBufferAllocator(BufferAllocator allocator, BufferRelease release) {
    allocateBuffer = allocator ? allocator : defaultAllocate;
    releaseBuffer = release ? release : std::free;
}

void* allocateLibraryBuffer(LibraryBuffer buffer, size_t bytes) {
    void* memory = allocateBuffer(bytes, buffer);
    if (memory) mlock(memory, bytes);  // the callbacks touch these; without permission they may page
    return memory;
}

// munlock needs the byte count used at allocation, so callers must pass the same size back.
void freeLibraryBuffer(void* memory, size_t bytes) {
    if (!memory) return;
    munlock(memory, bytes);
    releaseBuffer(memory);
}

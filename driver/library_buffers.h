#pragma once
#include <cstddef>

// The library's own buffers (all but the event pool), allocated at initialisation and
// freed at clean-up. Tests replace the allocator to make one buffer fail.

enum class LibraryBuffer {
    playingNotes,
    patternTable,
    arrangementTable,
    byteQueue,
    sysexRing,
    outputDeviceList,
    inputDeviceList,
    sysexOutput,
    input,
};

using BufferAllocator = void* (*)(size_t bytes, LibraryBuffer buffer);  // zero-filled, or nullptr
using BufferRelease = void (*)(void* memory);
// nullptr restores calloc/free.
void setBufferAllocator(BufferAllocator allocator, BufferRelease release);

// Zero-filled and kept resident where the system allows; nullptr when it cannot be had.
void* allocateLibraryBuffer(LibraryBuffer buffer, size_t bytes);
void freeLibraryBuffer(void* memory, size_t bytes);  // nullptr is ignored

#pragma once
#include <cstdint>

// Buffer header of a long (system-exclusive) message, output or input.
struct MidiHeader {
    uint8_t* data;           // the buffer
    uint32_t bufferLength;   // bytes in the buffer (output: bytes to send)
    uint32_t bytesRecorded;  // input: bytes received into the buffer
    uintptr_t user;          // the owner's value (input buffers: their index)
    uint32_t flags;          // kHeader* bits
};

constexpr uint32_t kHeaderDone = 1;      // handed back by the device
constexpr uint32_t kHeaderPrepared = 2;  // may be sent or queued
constexpr uint32_t kHeaderQueued = 4;    // waits in an input's queue

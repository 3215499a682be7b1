#include <atomic>

#include "driver/midi_input.h"
#include "driver/midi_input_parser.h"

namespace {

// The queue's indices are atomics: the input thread and the engine (echo, mixer values)
// write, only the engine reads. Writers take a short spin flag among themselves.
std::atomic<uint16_t> readIndex{0};
std::atomic<uint16_t> writeIndex{0};
std::atomic_flag writing = ATOMIC_FLAG_INIT;
uint32_t arrivals[kByteQueueSize];

// Input buffers handed back by the device, waiting for the engine to take their bytes.
constexpr int kReturnedSlots = kInputBufferCount + 1;
struct ReturnedBuffer {
    MidiHeader* header;
    uint32_t arrivalMs;
};
ReturnedBuffer returned[kReturnedSlots];
std::atomic<uint8_t> returnedRead{0};
std::atomic<uint8_t> returnedWrite{0};

}  // namespace

void queueByte(SequencerState& state, uint8_t byte, uint32_t arrivalMs) {
    if (!state.byteQueue) return;
    while (writing.test_and_set(std::memory_order_acquire)) {
    }
    const uint16_t next = uint16_t((writeIndex.load(std::memory_order_relaxed) + 1) % kByteQueueSize);
    if (next != readIndex.load(std::memory_order_acquire)) {
        state.byteQueue[next] = byte;
        arrivals[next] = arrivalMs;
        writeIndex.store(next, std::memory_order_release);
    }
    writing.clear(std::memory_order_release);
}

void queueReturnedBuffer(SequencerState&, MidiHeader* header, uint32_t arrivalMs) {
    const uint8_t next = uint8_t((returnedWrite.load(std::memory_order_relaxed) + 1) % kReturnedSlots);
    if (next == returnedRead.load(std::memory_order_acquire)) return;  // cannot happen: 16 buffers
    returned[next] = {header, arrivalMs};
    returnedWrite.store(next, std::memory_order_release);
}

void parseInput(SequencerState& state) {
    while (true) {
        const uint16_t read = readIndex.load(std::memory_order_relaxed);
        if (read == writeIndex.load(std::memory_order_acquire)) break;
        const uint16_t next = uint16_t((read + 1) % kByteQueueSize);
        const uint8_t byte = state.byteQueue[next];
        const uint32_t arrival = arrivals[next];
        readIndex.store(next, std::memory_order_release);
        parseByte(state, byte, arrival);
    }
    while (true) {
        const uint8_t read = returnedRead.load(std::memory_order_relaxed);
        if (read == returnedWrite.load(std::memory_order_acquire)) break;
        const uint8_t next = uint8_t((read + 1) % kReturnedSlots);
        const ReturnedBuffer buffer = returned[next];
        returnedRead.store(next, std::memory_order_release);
        takeInputBuffer(state, *buffer.header, buffer.arrivalMs);
    }
    requeueAnsweredBuffers(state);
}

void resetInput() {
    readIndex = 0;
    writeIndex = 0;
    returnedRead = 0;
    returnedWrite = 0;
    resetParser();
    resetInputBuffers();
}

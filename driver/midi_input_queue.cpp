#include <atomic>

#include "driver/midi_input.h"
#include "driver/midi_input_parser.h"

namespace {

// What the input device delivered, in arrival order: short messages, real-time bytes and
// returned input buffers. The input's thread writes, the engine reads.
constexpr int kInputSlots = 256;
struct InputMessage {
    MidiHeader* header;  // nullptr for a short message
    uint32_t packed;
    uint64_t arrivalUs;
};
InputMessage inputMessages[kInputSlots];
std::atomic<uint16_t> inputRead{0};
std::atomic<uint16_t> inputWrite{0};

// The library's own bytes: written and read only on the engine's thread.
uint16_t byteRead;
uint16_t byteWrite;

void pushInput(const InputMessage& message) {
    const uint16_t write = inputWrite.load(std::memory_order_relaxed);
    const uint16_t next = uint16_t((write + 1) % kInputSlots);
    if (next == inputRead.load(std::memory_order_acquire)) return;  // full: the message is dropped
    inputMessages[next] = message;
    inputWrite.store(next, std::memory_order_release);
}

void takeInputMessage(SequencerState& state, const InputMessage& message) {
    if (message.header) {
        takeInputBuffer(state, *message.header, message.arrivalUs);
        return;
    }
    const uint8_t status = uint8_t(message.packed);
    if (status < 0xF8) endOpenDump(state);  // a status byte ends a dump cut off without its 0xF7
    const int length = status >= 0xF8 ? 1 : (status >= 0xC0 && status <= 0xDF) ? 2 : 3;
    for (int i = 0; i < length; ++i)
        parseByte(state, InputSource::device, uint8_t(message.packed >> (8 * i)), message.arrivalUs);
}

// False when the device queue is empty or must wait for the library's message to end.
bool takeFromDevice(SequencerState& state) {
    if (librarySysexOpen()) return false;
    const uint16_t read = inputRead.load(std::memory_order_relaxed);
    if (read == inputWrite.load(std::memory_order_acquire)) return false;
    const uint16_t next = uint16_t((read + 1) % kInputSlots);
    const InputMessage message = inputMessages[next];
    inputRead.store(next, std::memory_order_release);
    takeInputMessage(state, message);
    return true;
}

bool takeFromLibrary(SequencerState& state) {
    if (!state.byteQueue || byteRead == byteWrite || deviceDumpOpen()) return false;
    byteRead = uint16_t((byteRead + 1) % kByteQueueSize);
    parseByte(state, InputSource::library, state.byteQueue[byteRead], kQueuedByLibrary);
    return true;
}

}  // namespace

void queueByte(SequencerState& state, uint8_t byte) {
    if (!state.byteQueue) return;
    const uint16_t next = uint16_t((byteWrite + 1) % kByteQueueSize);
    if (next == byteRead) return;
    state.byteQueue[next] = byte;
    byteWrite = next;
}

void queueInputMessage(uint32_t packed, uint64_t arrivalUs) { pushInput({nullptr, packed, arrivalUs}); }

void queueReturnedBuffer(MidiHeader* header, uint64_t arrivalUs) { pushInput({header, 0, arrivalUs}); }

void parseInput(SequencerState& state) {
    while (takeFromDevice(state) || takeFromLibrary(state)) {
    }
    requeueAnsweredBuffers(state);
}

void resetInput() {
    inputRead = 0;
    inputWrite = 0;
    byteRead = byteWrite = 0;
    resetParser();
    resetInputBuffers();
    resetDeviceDump();
}

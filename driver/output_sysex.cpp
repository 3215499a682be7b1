#include <atomic>
#include <chrono>
#include <thread>

#include "driver/midi_input.h"
#include "driver/output.h"
#include "platform/midi/devices.h"
#include "song/chain.h"

namespace {

constexpr uint32_t kSysexChunkBytes = 1000;
constexpr int kParseEveryBytes = 100;
// A driver that never hands a buffer back must not hang the engine.
constexpr auto kLongMessageWait = std::chrono::milliseconds(50);

struct SysexSender {
    SequencerState& state;
    uint8_t port;
    MidiHeader* header;
    MidiHandle handle;
    MidiStamp stamp;
    uint32_t filled = 0;
    int echoed = 0;
    bool started = false;

    void echo(uint8_t byte) {
        if (state.internalRecordSource != port + 1) return;
        queueByte(state, byte);
        if (++echoed % kParseEveryBytes == 0) parseInput(state);
    }

    bool waitForDriver() {
        const auto giveUp = std::chrono::steady_clock::now() + kLongMessageWait;
        while (state.longMessageDone.load() != 1) {
            if (std::chrono::steady_clock::now() > giveUp) return false;
            std::this_thread::yield();
        }
        state.longMessageDone.store(0);
        return true;
    }

    void flush() {
        if (handle && header && header->data && (header->flags & kHeaderPrepared) && waitForDriver()) {
            header->bufferLength = filled;
            if (!midi::sendLong(handle, *header, stamp)) state.longMessageDone.store(1);
        }
        filled = 0;
    }

    // Returns true after the closing 0xF7. A damaged record's byte of 0x80 or above closes
    // the message, so that the device never sees a status inside it.
    bool add(uint8_t byte) {
        if (byte > 0x7F && started) byte = kStatusEndOfExclusive;
        started = true;
        if (header && header->data) header->data[filled] = byte;
        ++filled;
        state.trackActivity[state.playTrack].store(1);
        state.trackLevel[state.playTrack].store(0x80);
        echo(byte);
        if (byte == kStatusEndOfExclusive || filled == kSysexChunkBytes) flush();
        return byte == kStatusEndOfExclusive;
    }
};

}  // namespace

void sendSysex(SequencerState& state, MidiStamp stamp, TrackSlot& slot) {
    const uint8_t port = state.outputPort == 0 ? 0 : 1;
    SysexSender sender{state, port, port == 0 ? state.sysexHeaderA : state.sysexHeaderB,
                       (port == 0 ? state.midiOutA : state.midiOutB).load(), stamp};
    sender.add(kStatusSysex);

    EventRecord* record = slot.playEvent;
    if (sender.add(record->bytes[0]) || sender.add(record->bytes[1])) return;
    while (true) {
        EventRecord* next = nextSlot(state, record);
        // A damaged message without its 0xF7 ends where its continuation records end.
        if (!isContinuation(next)) {
            sender.add(kStatusEndOfExclusive);
            return;
        }
        record = next;
        slot.playEvent = record;
        for (uint8_t byte : record->bytes)
            if (sender.add(byte)) return;
    }
}

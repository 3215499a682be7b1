/*
 * Moves incoming system-exclusive bytes from the driver's input buffers, through a ring in the
 * state block, to the recorder. takeInputBuffer copies each buffer into the ring and drains it
 * every 200 bytes and again at the end. Draining hands each byte to takeRingByte, which opens a
 * message on 0xF0 and stores its data bytes through the writer while recording. It closes the
 * message on 0xF7 or when a new 0xF0 arrives. The file-level ring holds the indices, the
 * open-message flag and the arrival time that stamps a new message.
 */
#include "driver/midi_input.h"
#include "driver/midi_input_parser.h"
#include "driver/midi_input_record.h"
#include "platform/midi/midi_header.h"

namespace {

constexpr int kDrainEveryBytes = 200;

// The system-exclusive ring; the engine fills and drains it.
struct SysexRing {
    uint16_t read;
    uint16_t write;
    int sinceDrain;
    bool inMessage;
    uint64_t arrival;
    SysexWriter writer;
};
SysexRing ring;

void put(SequencerState& state, uint8_t byte) {
    // Both indices name the last slot written or read, so put advances before storing and drain
    // advances before reading. One slot always stays empty, because write+1 equal to read means
    // full.
    const uint16_t next = uint16_t((ring.write + 1) % kSysexRingSize);
    if (next == ring.read) return;  // full: the byte is dropped
    state.sysexRing[next] = byte;
    ring.write = next;
}

void closeDump(SequencerState& state) {
    ring.inMessage = false;
    if (state.sysexOpen > 0) --state.sysexOpen;
    ring.writer.store(state, kStatusEndOfExclusive);
    ring.writer.current = nullptr;
    state.sysexInProgress.store(int16_t(0));
}

void takeRingByte(SequencerState& state, uint8_t byte) {
    if (byte == kStatusSysex) {
        if (ring.inMessage) closeDump(state);  // the last one was cut off
        ring.inMessage = true;
        ++state.sysexOpen;
        // A filtered or unrecorded message still counts as open, so its data bytes and its end are
        // consumed. With writer.current null, nothing is stored.
        if (state.filterSysex || !state.recordEnabled.load()) {
            ring.writer.current = nullptr;
            return;
        }
        state.recordedSomething.store(1);
        state.recordedThisPass.store(1);
        state.sysexInProgress.store(int16_t(1));
        ++state.sysexMessagesRecorded;
        ring.writer.start(state, eventTick(state, ring.arrival));
    } else if (byte == kStatusEndOfExclusive) {
        if (ring.inMessage) closeDump(state);  // an end without its start (begun before recording) is dropped
    } else if (ring.inMessage && byte < 0x80) {
        if (state.filterSysex) return;
        state.inputLevel.store(uint8_t(0x80));
        state.inputActivity.store(uint8_t(1));
        if (state.recordEnabled.load()) ring.writer.store(state, byte);
    }
}

void drain(SequencerState& state) {
    while (ring.read != ring.write) {
        ring.read = uint16_t((ring.read + 1) % kSysexRingSize);
        takeRingByte(state, state.sysexRing[ring.read]);
    }
}

}  // namespace

bool deviceDumpOpen() { return ring.inMessage; }

void resetDeviceDump() { ring = SysexRing{}; }

void endOpenDump(SequencerState& state) {
    if (ring.inMessage) closeDump(state);
}

void takeInputBuffer(SequencerState& state, MidiHeader& header, uint64_t arrivalUs) {
    // Taking the smaller of bytesRecorded and bufferLength keeps the loop inside the buffer.
    const uint32_t count = header.bytesRecorded < header.bufferLength ? header.bytesRecorded : header.bufferLength;
    if (state.sysexRing && header.data) {
        ring.arrival = arrivalUs;
        for (uint32_t i = 0; i < count; ++i) {
            put(state, header.data[i]);
            // sinceDrain carries over between buffers. Draining partway through a long buffer
            // frees slots that put would otherwise find taken.
            if (++ring.sinceDrain % kDrainEveryBytes == 0) drain(state);
        }
        drain(state);
    }
    // The buffer is handed back even when the ring or the data is missing. header.user modulo
    // kInputBufferCount picks its slot.
    inputBufferReturned(state, int(header.user % kInputBufferCount));
}

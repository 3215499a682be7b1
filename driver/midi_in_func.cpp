#include <atomic>

#include "driver/state/engine_fields.h"
#include "driver/state/exports.h"
#include "driver/midi_input.h"
#include "platform/midi/devices.h"

// Runs on the input's thread and only queues; the engine parses what arrived.
void MIDIINFUNC(uint32_t, uint32_t message, uintptr_t, uintptr_t param1, uintptr_t param2) {
    SequencerState& state = *GET_POINTER_TO_DLL_DATA();
    const uint32_t arrivalMs = uint32_t(param2);
    if (message == kInputShortData) {
        const uint8_t status = uint8_t(param1);
        const uint8_t data1 = uint8_t(param1 >> 8) & 0x7F;
        const uint8_t data2 = uint8_t(param1 >> 16) & 0x7F;
        if (status < 0x80) return;
        if (status < 0xF0 || status == 0xF2) {
            if (readShared(state.sysexInProgress)) return;
            queueByte(state, status, arrivalMs);
            queueByte(state, data1, arrivalMs);
            if (status < 0xC0 || status > 0xDF) queueByte(state, data2, arrivalMs);
        } else if (status == 0xF8 || status == 0xFA || status == 0xFB || status == 0xFC) {
            queueByte(state, status, arrivalMs);
        }
    } else if (message == kInputLongData && param1) {
        auto* header = reinterpret_cast<MidiHeader*>(param1);
        std::atomic_ref<uint32_t>(state.sysexBytesReceived).fetch_add(header->bytesRecorded);
        queueReturnedBuffer(state, header, arrivalMs);
    }
}

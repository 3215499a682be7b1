#include <atomic>

#include "state/exports.h"
#include "driver/midi_input.h"
#include "platform/midi/devices.h"
#include "platform/midi/timer.h"

// Runs on the input's thread and only queues; it wakes the engine, which parses what arrived
// at once, so that thru does not wait for the timer's next period.
void MIDIINFUNC(uint32_t, uint32_t message, uintptr_t, uintptr_t param1, uintptr_t param2) {
    SequencerState& state = *GET_POINTER_TO_DLL_DATA();
    const uint64_t arrivalUs = uint64_t(param2);
    if (message == kInputShortData) {
        const uint8_t status = uint8_t(param1);
        const bool channelOrSongPosition = (status >= 0x80 && status < 0xF0) || status == 0xF2;
        const bool realTime = status == 0xF8 || status == 0xFA || status == 0xFB || status == 0xFC;
        if (!channelOrSongPosition && !realTime) return;
        queueInputMessage(uint32_t(param1) & 0x7F7FFF, arrivalUs);
    } else if (message == kInputLongData && param1) {
        auto* header = reinterpret_cast<MidiHeader*>(param1);
        state.sysexBytesReceived.fetchAdd(header->bytesRecorded);
        queueReturnedBuffer(header, arrivalUs);
    } else {
        return;
    }
    midi::wakeTimer(state.timerId.load());
}

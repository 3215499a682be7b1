/*
 * Takes each complete channel event from the input parser and applies, in this order, the input
 * filter with controller remapping, step input, take recording and thru.
 */
#include "driver/midi_input_parser.h"
#include "driver/midi_input_record.h"

namespace {

// False when the input filter drops the event; applies controller remapping.
bool passesFilter(const SequencerState& state, EventRecord& event) {
    const uint8_t kind = event.status() & 0xF0;
    switch (kind) {
    case 0x80:
    case 0x90:
        return !state.filterNotes;
    case 0xA0:
        return !state.filterPolyPressure;
    case 0xB0: {
        const uint8_t number = event.data1();
        if (number == state.filterController1 || number == state.filterController2) return false;
        // The filtered numbers are checked against the incoming number. The remapped number is
        // written into the event, so step input, recording and thru all see the new controller.
        if (state.remapOn && number == state.remapFrom) event.setData1(state.remapTo);
        return true;
    }
    case 0xC0:
        return !state.filterProgram;
    case 0xD0:
        return !state.filterChannelPressure;
    default:
        // Only channel statuses reach here, so the default case is 0xE0, pitch wheel.
        return !state.filterPitchWheel;
    }
}

}  // namespace

void dispatchEvent(SequencerState& state, EventRecord event) {
    if (!passesFilter(state, event)) return;
    const uint8_t kind = event.status() & 0xF0;
    if (state.stepInput.load() && (kind == 0x80 || kind == 0x90 || kind == 0xB0)) stepInputEvent(state, event);
    if (state.recordEnabled.load() && recordTakeEvent(state, event)) {
        state.recordedSomething.store(uint8_t(1));
        state.recordedThisPass.store(uint8_t(1));
    }
    // Thru is sent only when thruChannel differs from thruOffChannel and thruOn is set.
    if (state.thruOffChannel != state.thruChannel && state.thruOn.load())
        sendThru(state, event.status(), event.data1(), event.data2());
}

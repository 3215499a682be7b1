#include <atomic>

#include "driver/midi_input_parser.h"
#include "platform/midi/devices.h"

namespace {

// Buffers the library handed to the program and has not yet queued again (engine only).
uint32_t awaitingAnswer;

}  // namespace

void inputBufferReturned(SequencerState& state, int index) {
    const uint32_t bit = uint32_t(1) << index;
    awaitingAnswer |= bit;
    state.returnedInputBuffers.fetchOr(bit);
    if (state.postMessage) state.postMessage(state.mainWindow, kInputBufferMessage, uintptr_t(index), 0);
}

void requeueAnsweredBuffers(SequencerState& state) {
    if (!awaitingAnswer) return;
    const uint32_t answered = awaitingAnswer & ~state.returnedInputBuffers.load();
    for (int i = 0; i < kInputBufferCount; ++i) {
        const uint32_t bit = uint32_t(1) << i;
        if (!(answered & bit)) continue;
        awaitingAnswer &= ~bit;
        MidiHeader* header = state.inputHeaders[i];
        // A reopened input has queued every buffer afresh; one header queued twice would be
        // filled twice.
        const MidiHandle input = state.midiIn.load();
        if (input && header && !(header->flags & kHeaderQueued)) midi::addInputBuffer(input, *header);
    }
}

void resetInputBuffers() { awaitingAnswer = 0; }

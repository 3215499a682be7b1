/*
 * Collects the notes played for step entry into a chord. Each note-on is added to stepChord and
 * each key's release is marked in its entry. The chord is handed over once no key is held or the
 * array is full. A sustain pedal pressed to 64 or more asks for a rest instead.
 */
#include "driver/midi_input_parser.h"

namespace {

// Byte 4 of a chord entry marks a key that was released.
bool isReleased(const EventRecord& entry) { return entry.bytes[4] & kStepReleasedMark; }

// Copies the note count into stepChordSize before resetStepCollection runs, and raises
// stepChordReady last.
void chordComplete(SequencerState& state) {
    state.stepChordSize = state.stepNoteCount;
    resetStepCollection(state);
    state.stepChordReady.store(int16_t(1));
}

}  // namespace

void stepInputEvent(SequencerState& state, const EventRecord& event) {
    const uint8_t kind = event.status() & 0xF0;
    if (kind == 0xB0) {
        if (event.data1() == 64 && event.data2() >= 64) state.stepRestRequest.store(int16_t(1));
        return;
    }
    // A chord's position is the step position at the moment its first key goes down.
    if (state.stepHeldKeys == 0) state.stepChordPosition = state.stepPosition;
    for (int i = 0; i < state.stepNoteCount; ++i) {
        EventRecord& entry = state.stepChord[i];
        if (entry.data1() != event.data1()) continue;
        // An entry already marked released makes the whole event count for nothing, so a second
        // release or a re-press of that note changes neither the held count nor the chord.
        if (isReleased(entry)) return;
        entry.bytes[4] |= kStepReleasedMark;
        break;
    }
    const bool noteOff = kind == 0x80 || event.data2() == 0;
    if (noteOff) {
        if (state.stepHeldKeys > 0) --state.stepHeldKeys;
    } else {
        state.stepChord[state.stepNoteCount++] = event;
        ++state.stepHeldKeys;
    }
    // stepNoteCount above zero keeps a lone note-off from reporting an empty chord.
    if (state.stepNoteCount > 0 && (state.stepHeldKeys == 0 || state.stepNoteCount >= kStepChordSize))
        chordComplete(state);
}

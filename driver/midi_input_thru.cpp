/*
 * Echoes incoming channel messages to an output port at once, after rechannelling, transposing and
 * velocity shaping. It keeps the thru notes still sounding as pairs of note-off status and note
 * between thruNotesStart and thruNotesWrite. The list ends with a zero byte, and the port is
 * stored four bytes before the start.
 */
#include "driver/midi_input.h"
#include "driver/midi_input_parser.h"
#include "driver/output.h"
#include "platform/midi/timer.h"

namespace {

constexpr int kMaxThruNotes = 45;

uint8_t clampNote(int note) { return uint8_t(note < 0 ? 0 : note > 127 ? 127 : note); }

void rememberThruNote(SequencerState& state, uint8_t noteOff, uint8_t note) {
    uint8_t* start = state.thruNotesStart;
    // Once 45 pairs are stored, the newest pair is overwritten.
    if (state.thruNotesWrite - start >= 2 * kMaxThruNotes) state.thruNotesWrite -= 2;  // full: the last gives way
    state.thruNotesWrite[0] = noteOff;
    state.thruNotesWrite[1] = note;
    state.thruNotesWrite += 2;
    // The zero after the last pair is where releaseThruNotes stops.
    state.thruNotesWrite[0] = 0;
    start[-4] = state.thruPort;
}

void forgetThruNote(SequencerState& state, uint8_t noteOff, uint8_t note) {
    for (uint8_t* entry = state.thruNotesStart; entry < state.thruNotesWrite; entry += 2) {
        if (entry[0] != noteOff || entry[1] != note) continue;
        state.thruNotesWrite -= 2;
        // The last pair moves into the freed slot, so the order of the list is not kept.
        entry[0] = state.thruNotesWrite[0];
        entry[1] = state.thruNotesWrite[1];
        state.thruNotesWrite[0] = 0;
        return;
    }
}

}  // namespace

void sendThru(SequencerState& state, uint8_t status, uint8_t data1, uint8_t data2) {
    const uint8_t kind = status & 0xF0;
    if (state.thruChannel < 16) status = uint8_t(kind | state.thruChannel);
    // Transposition is clamped to 0..127: note 120 with thruTranspose 12 stays 127.
    if (kind == 0x80 || kind == 0x90 || kind == 0xA0) data1 = clampNote(data1 + state.thruTranspose);
    const bool noteOn = kind == 0x90 && data2 > 0;
    if (noteOn) {
        int v = data2;
        // Compression pulls velocity towards 64: with thruCompress 1, velocity 100 becomes
        // (36>>1)+64 = 82. The offset is then added, and the clamp to 1..127 keeps a note-on from
        // turning into a note-off.
        if (state.thruCompress > 0) v = ((v - 64) >> state.thruCompress) + 64;
        v += state.thruVelocity;
        data2 = uint8_t(v < 1 ? 1 : v > 127 ? 127 : v);
    }
    state.inputLevel.store(noteOn ? data2 : uint8_t(0x80));
    state.inputActivity.store(uint8_t(1));

    if (state.thruNotesStart) {
        // status-0x10 turns note-on 0x9n into 0x8n. status&0xEF maps both 0x8n and 0x9n to 0x8n,
        // so a note-off or a zero-velocity note-on finds the stored entry.
        if (noteOn)
            rememberThruNote(state, uint8_t(status - 0x10), data1);
        else if (kind == 0x80 || kind == 0x90)
            forgetThruNote(state, uint8_t(status & 0xEF), data1);
    }

    // Thru goes out now: the player hears their own keys at once, not on the playback grid.
    sendShort(state, stampAtMs(midi::msClock()), state.thruPort == 0 ? 0 : 1, status, data1, data2);
}

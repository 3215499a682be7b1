#include <algorithm>

#include "song/chain.h"

// The shift s of a quantized note lives in spare bits: bits 7-4 in the note-on's markHigh,
// bit 3 in its markA, bit 2 in its markB, bit 1 in the note-off's markA, bit 0 in its markB.
// The note-off's markHigh bit 7 is the selection and is never touched here.

namespace {

uint32_t shifted(uint32_t tick, int s) { return uint32_t(std::clamp<int>(int(tick) + s, 0, int(kLastTick))); }

}  // namespace

void applyShift(SequencerState& state, EventRecord* noteOn, int8_t s) {
    NoteOffSearch off = findNoteOff(state, noteOn);
    // Shift only as far as the range of ticks allows for both records, and remember the
    // shift that happened, so that undoing it restores both ticks and the note's length.
    const uint32_t lastTick = off.found ? off.position->tick() : noteOn->tick();
    const int applied = std::clamp<int>(s, -int(noteOn->tick()), int(kLastTick) - int(lastTick));
    const uint8_t bits = uint8_t(applied);
    noteOn->setTick(shifted(noteOn->tick(), applied));
    noteOn->setMarkHigh(bits >> 4);
    noteOn->setMarkA(bits & 0x08);
    noteOn->setMarkB(bits & 0x04);
    if (off.found) {
        off.position->setTick(shifted(off.position->tick(), applied));
        off.position->setMarkA(bits & 0x02);
        off.position->setMarkB(bits & 0x01);
    }
}

void undoShift(SequencerState& state, EventRecord* noteOn) {
    NoteOffSearch off = findNoteOff(state, noteOn);
    uint8_t bits = uint8_t(noteOn->markHigh() << 4 | noteOn->markA() << 3 | noteOn->markB() << 2);
    if (off.found) {
        bits |= uint8_t(off.position->markA() << 1 | off.position->markB());
        off.position->setTick(shifted(off.position->tick(), -int8_t(bits)));
        off.position->setMarkA(false);
        off.position->setMarkB(false);
    }
    noteOn->setTick(shifted(noteOn->tick(), -int8_t(bits)));
    noteOn->setMarkHigh(0);
    noteOn->setMarkA(false);
    noteOn->setMarkB(false);
}

void undoTrackShifts(SequencerState& state, EventRecord* first) {
    for (EventRecord* p = first; !isChainEnd(p); p = nextEvent(state, p))
        if (isNoteOn(p)) undoShift(state, p);
}

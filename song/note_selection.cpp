/*
 * Stores a note's grid selection in the top bit of the fifth byte of its note-off record.
 */
#include "song/note_selection.h"

#include "song/chain.h"

namespace {
constexpr uint8_t kSelectedBit = 0x80;
}

bool noteSelected(const EventRecord& noteOff) { return noteOff.bytes[4] & kSelectedBit; }

void setNoteSelected(EventRecord& noteOff, bool on) {
    noteOff.bytes[4] = uint8_t((noteOff.bytes[4] & ~kSelectedBit) | (on ? kSelectedBit : 0));
}

void clearNoteSelection(const SequencerState& state, EventRecord* first) {
    if (!first) return;
    // Only note-offs carry the bit, so only they are cleared; a null chain is skipped.
    for (EventRecord* p = first; !isChainEnd(p); p = nextEvent(state, p)) {
        if (isNoteOff(p)) setNoteSelected(*p, false);
    }
}

/*
 * Finds, inserts and selects notes in an event chain for the grid editor. A note is a note on
 * paired with the note off that findNoteOff or NotePairs finds. Selection is stored on that note
 * off, never on the note on. The length helpers turn tick spans into note lengths that sit on the
 * groove.
 */
#include "editors/grid/grid_notes.h"

#include <algorithm>
#include <vector>

#include "song/chain.h"
#include "song/note_selection.h"

namespace {

// The status goes in the last byte and the data bytes in the first two; the tick is set
// separately.
EventRecord makeRecord(uint8_t status, uint32_t tick, uint8_t data1, uint8_t data2) {
    EventRecord made{{data1, data2, 0, 0, 0, status}};
    made.setTick(tick);
    return made;
}

bool isNoteOnOf(const EventRecord* p, int pitch) { return isNoteOn(p) && p->data1() == pitch; }

}  // namespace

// The walk keeps the last note on of the pitch at or before the tick. A note off exactly at the
// tick still holds the tick. When no note off is found, the result is the note on with a null off.
GridNote noteAt(const SequencerState& state, EventRecord* first, int pitch, uint32_t tick) {
    EventRecord* last = nullptr;
    for (EventRecord* p = first; !isChainEnd(p) && p->tick() <= tick; p = nextEvent(state, p)) {
        if (isNoteOnOf(p, pitch)) last = p;
    }
    if (!last) return {};
    const NoteOffSearch off = findNoteOff(state, last);
    if (off.found && off.position->tick() < tick) return {};
    return {last, off.found ? off.position : nullptr};
}

// The end is exclusive.
bool noteOnWithin(const SequencerState& state, EventRecord* first, int pitch, uint32_t start, uint32_t end) {
    for (EventRecord* p = findFirstAtOrAfter(state, first, start); !isChainEnd(p) && p->tick() < end; p = nextEvent(state, p)) {
        if (isNoteOnOf(p, pitch)) return true;
    }
    return false;
}

int snapLength(int grooveStep) {
    // For example, groove step 96 gives 48 and groove step 128 gives 64; any other step is
    // returned unchanged.
    if (grooveStep == 192 || grooveStep == 96 || grooveStep == 48) return 48;
    if (grooveStep == 128) return 64;
    return grooveStep;
}

uint32_t lengthRule(uint32_t length, int grooveStep, bool snap) {
    if (snap) {
        const uint32_t unit = uint32_t(snapLength(grooveStep));
        length = length / unit * unit;
    }
    // The result is never 0. For example, with groove step 96 and snap on, length 100 becomes 100
    // / 48 * 48 = 96 and the result is 95. Lengths below 3 give 1.
    return length < 3 ? 1 : length - 1;
}

uint32_t snapToGroove(uint32_t t, int grooveStep) {
    const uint32_t step = uint32_t(std::max(grooveStep, 1));
    // Halves round up: with step 48, 23 gives 0 and 24 gives 48. A step below 1 counts as 1.
    return (t + step / 2) / step * step;
}

EventRecord* insertGridNote(SequencerState& state, EventRecord* first, uint8_t status, int pitch, int velocity,
                            uint32_t start, uint32_t length, bool select, int& blocks) {
    blocks = 0;
    // The note on goes after any events already at its tick.
    EventRecord* at = findFirstAfter(state, first, start);
    const int onBlocks = insertRecords(state, at, std::vector{makeRecord(status, start, uint8_t(pitch), uint8_t(velocity))});
    if (onBlocks < 0) return nullptr;
    blocks += onBlocks;
    const uint32_t end = start + length;
    EventRecord* offAt = findFirstAfter(state, first, end);
    const int offBlocks =
        insertRecords(state, offAt, std::vector{makeRecord(uint8_t(0x80 | (status & 0x0F)), end, uint8_t(pitch), 64)});
    if (offBlocks >= 0) orderNoteOffs(state, first);
    // The note on is found again: inserting may have moved it to another block.
    EventRecord* on = nullptr;
    // When several note ons of the pitch share the tick, the last one is kept, which is the one
    // just inserted after the others.
    for (EventRecord* p = findFirstAtOrAfter(state, first, start); !isChainEnd(p) && p->tick() == start; p = nextEvent(state, p)) {
        if (p->status() == status && p->data1() == pitch) on = p;
    }
    if (offBlocks < 0) {
        // When the note off could not be inserted, the note on is deleted again and its blocks
        // taken back off the count.
        if (on) blocks -= deleteGroup(state, on);
        return nullptr;
    }
    blocks += offBlocks;
    const NoteOffSearch off = findNoteOff(state, on);
    // When no note off is paired with the note on, the note on is still returned but nothing is
    // selected.
    if (off.found) setNoteSelected(*off.position, select);
    return on;
}

bool selectNotes(const SequencerState& state, EventRecord* first, SelectNotes which, uint32_t currentTick) {
    // The pairs are built once and used by both passes.
    NotePairs pairs(state, first);
    bool selectedPitch[128] = {};
    int highest = -1;
    for (EventRecord* p = first; !isChainEnd(p); p = nextEvent(state, p)) {
        if (!isNoteOn(p)) continue;
        const NoteOffSearch off = pairs.find(p);
        if (off.found && noteSelected(*off.position)) {
            selectedPitch[p->data1()] = true;
            highest = std::max(highest, int(p->data1()));
        }
    }
    // Without any selected note there is no highest pitch to compare against.
    if (which == SelectNotes::lowerOrSamePitch && highest < 0) return false;
    for (EventRecord* p = first; !isChainEnd(p); p = nextEvent(state, p)) {
        if (!isNoteOn(p)) continue;
        const NoteOffSearch off = pairs.find(p);
        // Notes without a note off are skipped for every kind of selection. Apart from toggle, the
        // selections only add and clear nothing.
        if (!off.found) continue;
        EventRecord& noteOff = *off.position;
        switch (which) {
            case SelectNotes::all: setNoteSelected(noteOff, true); break;
            case SelectNotes::toggle: setNoteSelected(noteOff, !noteSelected(noteOff)); break;
            case SelectNotes::following:
                // Only notes starting strictly after currentTick are selected.
                if (p->tick() > currentTick) setNoteSelected(noteOff, true);
                break;
            case SelectNotes::equalPitch:
                if (selectedPitch[p->data1()]) setNoteSelected(noteOff, true);
                break;
            case SelectNotes::lowerOrSamePitch:
                // For example, with 64 as the highest selected pitch, every note of pitch 64 or
                // below is selected.
                if (p->data1() <= highest) setNoteSelected(noteOff, true);
                break;
        }
    }
    return true;
}

int selectedCount(const SequencerState& state, EventRecord* first) {
    int count = 0;
    for (EventRecord* p = first; !isChainEnd(p); p = nextEvent(state, p)) {
        // Each note is counted once, through its note off.
        if (isNoteOff(p) && noteSelected(*p)) ++count;
    }
    return count;
}

bool selectNoteOf(const SequencerState& state, EventRecord* event) {
    if (!event || !isNoteOn(event)) return false;
    const NoteOffSearch off = findNoteOff(state, event);
    if (!off.found) return false;
    setNoteSelected(*off.position, true);
    return true;
}

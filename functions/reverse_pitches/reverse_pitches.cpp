#include "functions/reverse_pitches/reverse_pitches.h"

#include <vector>

#include "state/engine_lock.h"
#include "state/engine_request.h"
#include "song/chain.h"
#include "song/note_selection.h"
#include "song/song_structure.h"
#include "transport/engine_control.h"

namespace {

// Status and both data bytes; the ticks and the spare bits stay with their records.
void exchange(EventRecord* a, EventRecord* b) {
    const uint8_t status = a->status();
    const uint8_t data1 = a->data1();
    const uint8_t data2 = a->data2();
    a->setStatus(b->status());
    a->setData1(b->data1());
    a->setData2(b->data2());
    b->setStatus(status);
    b->setData1(data1);
    b->setData2(data2);
}

struct Note {
    EventRecord* on;
    EventRecord* off;  // nullptr when it has none
};

}  // namespace

void reversePitches(SequencerState& state, int pattern, int track) {
    TrackSlot& slot = trackSlot(state, pattern, track);
    if (!slot.hasData || !slot.firstEvent) return;
    {
        EngineHalt halt(state);
        // The notes in chain order with their note-offs, found in one pass; the k-th from
        // each end exchange up to the middle, also where a note has no note-off.
        std::vector<Note> notes;
        const NotePairs pairs(state, slot.firstEvent);
        for (EventRecord* p = slot.firstEvent; !isChainEnd(p); p = nextEvent(state, p))
            if (isNoteOn(p)) notes.push_back({p, pairs.find(p).position});
        for (size_t front = 0, back = notes.size(); front + 1 < back; ++front) {
            const Note& p = notes[front];
            const Note& q = notes[--back];
            exchange(p.on, q.on);
            if (p.off && q.off) exchange(p.off, q.off);
        }
        // The exchange mixes the notes, so no selection would mean anything afterwards.
        clearNoteSelection(state, slot.firstEvent);
        // Notes of new keys may end where other notes of them begin.
        orderNoteOffs(state, slot.firstEvent);
    }
    // After the change: the engine silences what it sounded under the old pitches, also a
    // note it started while the change waited for it.
    requestTrackRelease(state, pattern, track);
    resynchronise(state);
}

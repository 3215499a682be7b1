#include "functions/reverse_pitches/reverse_pitches.h"

#include <vector>

#include "driver/state/engine_lock.h"
#include "driver/state/engine_request.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "transport/engine_control.h"

namespace {

constexpr uint8_t kExchangedMark = 0x80;  // the note-off's selection bit

void setMark(EventRecord* noteOff, bool on) {
    noteOff->bytes[4] = uint8_t((noteOff->bytes[4] & ~kExchangedMark) | (on ? kExchangedMark : 0));
}

void clearMarks(SequencerState& state, EventRecord* first) {
    for (EventRecord* p = first; !isChainEnd(p); p = nextEvent(state, p))
        if (isNoteOff(p)) setMark(p, false);
}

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
    requestTrackRelease(state, pattern, track);
    {
        EngineHalt halt(state);
        // The notes in chain order with their note-offs, found in one pass: a cursor from
        // each end, meeting where a note-off already carries the exchanged mark.
        std::vector<Note> notes;
        const NotePairs pairs(state, slot.firstEvent);
        for (EventRecord* p = slot.firstEvent; !isChainEnd(p); p = nextEvent(state, p))
            if (isNoteOn(p)) notes.push_back({p, pairs.find(p).position});
        clearMarks(state, slot.firstEvent);
        size_t back = notes.size();
        for (size_t front = 0; front < notes.size() && back > 0; ++front) {
            const Note& p = notes[front];
            const Note& q = notes[--back];
            if (q.off && (q.off->bytes[4] & kExchangedMark)) break;
            exchange(p.on, q.on);
            if (p.off && q.off) {
                setMark(p.off, true);
                exchange(p.off, q.off);
            }
        }
        clearMarks(state, slot.firstEvent);
    }
    resynchronise(state);
}

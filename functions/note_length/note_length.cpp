/*
 * For each note-on in range, finds its paired note-off and moves it to a new, clamped tick while
 * the engine is halted. Then it re-sorts the chain and asks the engine to release and
 * resynchronise the track.
 */
#include "functions/note_length/note_length.h"

#include <algorithm>

#include "state/engine_lock.h"
#include "state/engine_request.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "transport/engine_control.h"

namespace {

// Works in int64_t so that sub can go below zero. With on 100, off 150 and length 96: fixed gives
// 196, maximum 150, minimum 196, add 246 and sub 54.
int64_t newNoteOff(NoteLengthOperation operation, int64_t on, int64_t off, int64_t length) {
    switch (operation) {
        case NoteLengthOperation::fixed: return on + length;
        case NoteLengthOperation::maximum: return std::min(off, on + length);
        case NoteLengthOperation::minimum: return std::max(off, on + length);
        case NoteLengthOperation::add: return off + length;
        case NoteLengthOperation::sub: return off - length;
    }
    return off;
}

}  // namespace

void changeNoteLength(SequencerState& state, NoteLengthOperation operation, uint32_t length, uint32_t from,
                      uint32_t to, int pattern, int track) {
    TrackSlot& slot = trackSlot(state, pattern, track);
    if (!slot.hasData || !slot.firstEvent) return;
    const NotePairs pairs(state, slot.firstEvent);
    {
        EngineHalt halt(state);
        for (EventRecord* p = slot.firstEvent; !isChainEnd(p); p = nextEvent(state, p)) {
            if (!isNoteOn(p) || p->tick() < from || p->tick() >= to) continue;
            const NoteOffSearch off = pairs.find(p);
            if (!off.found) continue;
            const int64_t n = newNoteOff(operation, p->tick(), off.position->tick(), length);
            // The lower bound is the note-on, so the sub example ends at 100 as a zero-length
            // note.
            off.position->setTick(uint32_t(std::clamp<int64_t>(n, p->tick(), kLastTick)));
        }
        // Moved note-offs can pass other events, so the chain is re-sorted while the engine is
        // still halted.
        sortChain(state, slot.firstEvent);
    }
    requestTrackRelease(state, pattern, track);
    resynchronise(state);
}

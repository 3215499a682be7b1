/*
 * Shortens overlapping notes on one track. It first lists the note-ons. Then, with the engine
 * halted, it pulls each note-off back before the first later note-on and re-sorts the chain.
 * Finally it asks the engine to release and resynchronise the track.
 */
#include "functions/note_overlap/note_overlap.h"

#include <vector>

#include "state/engine_lock.h"
#include "state/engine_request.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "transport/engine_control.h"

int checkNoteOverlap(SequencerState& state, int pattern, int track) {
    TrackSlot& slot = trackSlot(state, pattern, track);
    if (!slot.hasData || !slot.firstEvent) return 0;
    int shortened = 0;
    std::vector<EventRecord*> noteOns;
    for (EventRecord* p = slot.firstEvent; !isChainEnd(p); p = nextEvent(state, p))
        if (isNoteOn(p)) noteOns.push_back(p);
    const NotePairs pairs(state, slot.firstEvent);
    {
        EngineHalt halt(state);
        // The chain is in time order, so the next later note-on starts the next group of equal ticks.
        size_t next = 0;
        for (size_t i = 0; i < noteOns.size(); ++i) {
            const uint32_t on = noteOns[i]->tick();
            // next only moves forward, skipping each group of equal ticks. With note-ons at 0, 0
            // and 96, next stops on 96 for both notes at 0, so a note-off at 120 becomes 95.
            if (next <= i) next = i + 1;
            while (next < noteOns.size() && noteOns[next]->tick() == on) ++next;
            // The last group has no later note-on, so it keeps its lengths.
            if (next == noteOns.size()) break;
            const NoteOffSearch off = pairs.find(noteOns[i]);
            const uint32_t nextOn = noteOns[next]->tick();
            if (off.found && off.position->tick() >= nextOn) {
                off.position->setTick(nextOn - 1);
                ++shortened;
            }
        }
        sortChain(state, slot.firstEvent);
    }
    requestTrackRelease(state, pattern, track);
    resynchronise(state);
    return shortened;
}

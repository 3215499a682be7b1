/*
 * Reads the running program's song for the GUI tests: a track's events, its notes paired with
 * their note-offs, and a pool check that also counts a chain a replacing recording holds. Both
 * readers return nothing for a slot without data.
 */
#include "tests/gui/track_checks.h"

#include "editors/home/program_transport.h"
#include "program/program_values.h"
#include "song/chain.h"
#include "song/note_selection.h"
#include "song/song_structure.h"
#include "tests/support/pool_checker.h"
#include "transport/transport.h"

Evs trackEvents(SequencerState& state, int pattern, int track) {
    const TrackSlot& slot = trackSlot(state, pattern, track);
    return slot.hasData ? eventsOf(state, slot.firstEvent) : Evs{};
}

::testing::AssertionResult poolConsistentBesideUndo(const SequencerState& state) {
    std::vector<ExtraChain> chains;
    // A replacing recording holds the track's chain until its take stores something.
    const Transport::TrackBefore& held = programTransport().trackBefore;
    // Only a kept take that still holds the chain adds it, by first event and block count, as an
    // extra chain for poolConsistent.
    if (held.kept && held.chainHeld) chains.push_back({held.slot.firstEvent, held.slot.blockCount});
    return poolConsistent(state, chains);
}

std::vector<Note> notesOf(SequencerState& state, int pattern, int track) {
    std::vector<Note> found;
    const TrackSlot& slot = trackSlot(state, pattern, track);
    if (!slot.hasData) return found;
    for (EventRecord* p = slot.firstEvent; !isChainEnd(p); p = nextEvent(state, p)) {
        if (!isNoteOn(p)) continue;
        const NoteOffSearch off = findNoteOff(state, p);
        // A note-on without a found note-off gets end 0 and is never selected, because selection
        // is read from the note-off and not from the note-on.
        found.push_back({p->tick(), p->data1(), off.found ? off.position->tick() : 0, off.found && noteSelected(*off.position)});
    }
    return found;
}

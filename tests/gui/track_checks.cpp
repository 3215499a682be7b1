#include "tests/gui/track_checks.h"

#include "program/program_values.h"
#include "song/song_structure.h"
#include "tests/support/pool_checker.h"

Evs trackEvents(SequencerState& state, int pattern, int track) {
    const TrackSlot& slot = trackSlot(state, pattern, track);
    return slot.hasData ? eventsOf(state, slot.firstEvent) : Evs{};
}

::testing::AssertionResult poolConsistentBesideUndo(const SequencerState& state) {
    const UndoCopy& kept = programValues().undo;
    if (!kept.available || !kept.slot.hasData) return poolConsistent(state);
    return poolConsistent(state, {{kept.slot.firstEvent, kept.slot.blockCount}});
}

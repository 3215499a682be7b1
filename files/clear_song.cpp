#include "files/clear_song.h"

#include <algorithm>
#include <iterator>

#include "song/chain.h"
#include "song/conductor_chains.h"
#include "song/song_structure.h"

void clearSong(SequencerState& state, TimebaseSettings& timebase, SongProgramValues& values) {
    // The tracks go first so that the conductor chains always find blocks to take.
    // The take pattern is freed as well: its chains would otherwise be lost to the pool
    // when the empty song marks it empty.
    for (int p = 0; p < kPatternCount; ++p)
        for (int t = 0; t < kTracksPerPattern; ++t)
            if (state.patternTable[p].track[t].hasData) clearTrack(state, p, t);
    makeConductorChains(state);
    state.tempoTrackOn = 0;
    state.signatureTrackOn = 0;
    state.songMode = 0;
    state.cycleOn.store(0);
    state.punchEnabled.store(0);
    state.internalRecordSource = 0;
    const SongProgramValues fresh;
    values.notePad[0] = fresh.notePad[0];
    std::copy(std::begin(fresh.storedPositions), std::end(fresh.storedPositions), values.storedPositions);
    makeEmptySong(state);
    values.swingFactor = fresh.swingFactor;
    values.quantizeStrength = fresh.quantizeStrength;
    applySongTempo(state, timebase, kDefaultTempoHundredths);
    timebase.grooveStep = kDefaultGrooveStep;
    state.currentTrack = 0;
}

#include "cli/cli_song.h"

#include "driver/engine_defaults.h"
#include "driver/event_pool.h"
#include "files/clear_song.h"
#include "song/conductor_chains.h"
#include "song/song_structure.h"

CliSong::CliSong() {
    setEngineDefaults(state);
    state.segmentsRequested = kMaxSegments;
    if (createEventPool(state) != 0) return;
    state.patternTable = patterns.data();
    state.arrangementTable = entries.data() + 1;
    makeConductorChains(state);
    makeEmptySong(state);
}

CliSong::~CliSong() { releaseEventPool(state); }

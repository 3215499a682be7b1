/*
 * Builds a song without devices: engine defaults, an event pool, song tables, conductor chains and
 * an empty song; the destructor releases the pool.
 */
#include "cli/cli_song.h"

#include "driver/engine_defaults.h"
#include "driver/event_pool.h"
#include "files/clear_song.h"
#include "song/conductor_chains.h"
#include "song/song_structure.h"

CliSong::CliSong(int segments) {
    setEngineDefaults(state);
    state.segmentsRequested = int16_t(segments);
    // On a pool failure the tables stay unset and ready() reports false.
    if (createEventPool(state, kCliMaxSegments) != 0) return;
    state.patternTable = patterns.data();
    state.arrangementTable = entries.data() + 1;
    makeConductorChains(state);
    makeEmptySong(state);
}

CliSong::~CliSong() { releaseEventPool(state); }

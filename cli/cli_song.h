#pragma once
#include <memory>
#include <vector>

#include "driver/state/sequencer_state.h"
#include "files/song_values.h"
#include "song/timebase.h"

// A song without devices or timer: the state block with its defaults, a pool of the
// largest size, the song tables, the initial conductor chains and the empty song.
struct CliSong {
    SequencerState state{};
    std::vector<Pattern> patterns = std::vector<Pattern>(kPatternCount);
    std::vector<ArrangementEntry> entries = std::vector<ArrangementEntry>(kArrangementEntries);
    TimebaseSettings timebase;
    SongProgramValues values;

    CliSong();
    ~CliSong();
    CliSong(const CliSong&) = delete;
    CliSong& operator=(const CliSong&) = delete;
    bool ready() const { return state.poolMemory != nullptr; }
};

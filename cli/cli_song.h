#pragma once
#include <memory>
#include <vector>

#include "state/sequencer_state.h"
#include "files/song_values.h"
#include "song/timebase.h"

// Without a window the pool is not bound by the program's memory setting: it may take as
// many segments as the state block can count (and the machine's free memory holds).
constexpr int kCliMaxSegments = INT16_MAX;

// A song without devices or timer: the state block with its defaults, a pool of the given
// segments, the song tables, the initial conductor chains and the empty song.
struct CliSong {
    SequencerState state{};
    std::vector<Pattern> patterns = std::vector<Pattern>(kPatternCount);
    std::vector<ArrangementEntry> entries = std::vector<ArrangementEntry>(kArrangementEntries);
    TimebaseSettings timebase;
    SongProgramValues values;

    explicit CliSong(int segments = kMaxSegments);
    ~CliSong();
    CliSong(const CliSong&) = delete;
    CliSong& operator=(const CliSong&) = delete;
    bool ready() const { return state.poolMemory != nullptr; }
};

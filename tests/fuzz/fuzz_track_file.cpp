// libFuzzer target: any track file leaves the song consistent and the track either loaded
// or empty.
#include "files/pattern_track_files.h"
#include "tests/fuzz/fuzz_files_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzSong song;
    static FuzzFile input;
    static const std::vector<uint8_t> valid = [] {
        FuzzSong source;
        source.fill();
        std::string path = fuzzFolder() + "/VALID.TRK";
        saveTrackFile(source.state, 0, 3, path.c_str());
        return readWhole(path);
    }();

    input.write(fuzzedFile(data, size, valid));
    // Recorded before loading; clearing track 7 of pattern 2 after a done load must give back
    // exactly this many free blocks.
    uint32_t freeBefore = song.state.freeBlocks;
    FileResult loaded = loadTrackFile(song.state, 2, 7, input.path.c_str());
    song.check();
    // A done load must leave the track holding data and a refused one must leave it empty; any
    // mismatch aborts.
    if (bool(song.state.patternTable[2].track[7].hasData) != loaded.done) std::abort();
    if (loaded.done) clearTrack(song.state, 2, 7);
    if (song.state.freeBlocks != freeBefore) std::abort();
    return 0;
}

// libFuzzer target: any pattern file leaves the song consistent and the pattern either
// loaded or as it was.
#include "files/pattern_track_files.h"
#include "tests/fuzz/fuzz_files_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzSong song;
    static FuzzFile input;
    // The valid file is made once, from pattern 0 of a filled song saved to the scratch folder, so
    // patched inputs start from real pattern-file bytes.
    static const std::vector<uint8_t> valid = [] {
        FuzzSong source;
        source.fill();
        std::string path = fuzzFolder() + "/VALID.PAT";
        savePatternFile(source.state, 0, path.c_str());
        return readWhole(path);
    }();

    input.write(fuzzedFile(data, size, valid));
    // Taken before loading: once pattern 5's tracks are cleared, the free count must be back at
    // this value, or the load leaked or freed blocks twice.
    uint32_t freeBefore = song.state.freeBlocks;
    FileResult loaded = loadPatternFile(song.state, 5, input.path.c_str());
    song.check();
    // A track of pattern 5 holding data after a refused load aborts; after a done load each filled
    // track is cleared for the next input.
    for (int t = 0; t < kTracksPerPattern; ++t)
        if (song.state.patternTable[5].track[t].hasData) {
            if (!loaded.done) std::abort();
            clearTrack(song.state, 5, t);
        }
    if (song.state.freeBlocks != freeBefore) std::abort();
    return 0;
}

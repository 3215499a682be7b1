// libFuzzer target: any song file leaves the song consistent; one that loads saves and
// loads again to the same bytes.
#include "files/song_file.h"
#include "tests/fuzz/fuzz_files_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzSong song;
    static FuzzFile input;
    // Both paths lie in the scratch folder; FIRST.SNG first holds the valid file and is then
    // overwritten by each input that loads.
    static const std::string first = fuzzFolder() + "/FIRST.SNG";
    static const std::string second = fuzzFolder() + "/SECOND.SNG";
    static const std::vector<uint8_t> valid = [] {
        FuzzSong source;
        source.fill();
        saveSongFile(source.state, source.timebase, source.values, first.c_str());
        return readWhole(first);
    }();

    input.write(fuzzedFile(data, size, valid));
    FileResult loaded = loadSongFile(song.state, song.timebase, song.values, input.path.c_str());
    song.check();
    // Inputs the loader refuses need only the consistency check above.
    if (!loaded.done) return 0;
    // Save, reload and save again: the second save must give the same bytes as the first, so a
    // field that the save writes but the load loses or changes aborts the run.
    if (!saveSongFile(song.state, song.timebase, song.values, first.c_str()).done) std::abort();
    if (!loadSongFile(song.state, song.timebase, song.values, first.c_str()).done) std::abort();
    song.check();
    if (!saveSongFile(song.state, song.timebase, song.values, second.c_str()).done) std::abort();
    if (readWhole(first) != readWhole(second)) std::abort();
    return 0;
}

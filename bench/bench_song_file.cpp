// Saving and loading a song that fills the largest pool (50 segments). Goal: save and load
// together under 100 ms. The print that tells unsaved changes (taken every half second under
// a session manager) against the save it stands in for.
#include <benchmark/benchmark.h>

#include "files/song_file.h"
#include "files/track_record.h"
#include "tests/files/song_fixture.h"

namespace {

constexpr uint32_t kRecordsPerTrack = 38 * kRecordsPerBlock;  // 39 blocks with the end record

// Every track of patterns 0 to 16 with 39 blocks of notes: 15912 of the 16000 blocks.
struct FullSong {
    SongState song{kMaxSegments};
    ScratchFolder folder;
    std::string path = folder.file("FULL.SNG");

    FullSong() {
        std::vector<EventRecord> notes;
        for (uint32_t i = 0; i < kRecordsPerTrack; ++i)
            notes.push_back(record(i % 2 ? 0x80 : 0x90, kBarOne + i * 12, uint8_t(36 + i % 48), 100));
        for (int p = 0; p <= kParallelPattern; ++p)
            for (int t = 0; t < kTracksPerPattern; ++t) song.giveTrack(p, t, notes);
    }
    bool save() { return saveSongFile(song.state, song.timebase, song.values, path.c_str()).done; }
    bool load() { return loadSongFile(song.state, song.timebase, song.values, path.c_str()).done; }
};

void BM_SaveAndLoadFullPool(benchmark::State& bench) {
    FullSong full;
    for (auto _ : bench)
        if (!full.save() || !full.load()) bench.SkipWithError("save or load failed");
    bench.counters["blocks"] = double(songBlockTotal(full.song.state));
}
BENCHMARK(BM_SaveAndLoadFullPool)->Unit(benchmark::kMillisecond);

void BM_SaveFullPool(benchmark::State& bench) {
    FullSong full;
    for (auto _ : bench)
        if (!full.save()) bench.SkipWithError("save failed");
}
BENCHMARK(BM_SaveFullPool)->Unit(benchmark::kMillisecond);

void BM_LoadFullPool(benchmark::State& bench) {
    FullSong full;
    if (!full.save()) bench.SkipWithError("save failed");
    for (auto _ : bench)
        if (!full.load()) bench.SkipWithError("load failed");
}
BENCHMARK(BM_LoadFullPool)->Unit(benchmark::kMillisecond);

void BM_PrintFullPool(benchmark::State& bench) {
    FullSong full;
    for (auto _ : bench)
        if (!songFilePrint(full.song.state, full.song.timebase, full.song.values)) bench.SkipWithError("no print");
}
BENCHMARK(BM_PrintFullPool)->Unit(benchmark::kMillisecond);

void BM_PrintEmptySong(benchmark::State& bench) {
    SongState empty;
    for (auto _ : bench)
        if (!songFilePrint(empty.state, empty.timebase, empty.values)) bench.SkipWithError("no print");
}
BENCHMARK(BM_PrintEmptySong)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

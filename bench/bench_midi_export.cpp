// MIDI file export per event: one pattern of 24 tracks as the window exports it, against the
// whole song of two full patterns (48 tracks) as tavelo-cli writes a MIDI OUT.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "files/midi_export.h"
#include "tests/files/song_fixture.h"

namespace {

constexpr int kEventsPerTrack = 8000;

// Notes of one channel: note-on and its note-off (a note-on of velocity 0) 48 ticks apart.
std::vector<EventRecord> trackRecords(int track) {
    std::vector<EventRecord> records;
    for (int i = 0; i < kEventsPerTrack; ++i)
        records.push_back(record(uint8_t(0x90 | (track % 16)), kBarOne + uint32_t(i) * 48, uint8_t(36 + (track + i / 2) % 48),
                                 i % 2 ? 0 : 100));
    return records;
}

void fill(SongState& song, int patterns) {
    for (int p = 0; p < patterns; ++p)
        for (int t = 0; t < kTracksPerPattern; ++t) song.giveTrack(p, t, trackRecords(t));
}

std::string scratchPath() {
    char name[] = "/tmp/tavelo-export-XXXXXX.mid";
    const int fd = mkstemps(name, 4);
    if (fd >= 0) close(fd);
    return name;
}

void exportBench(benchmark::State& bench, int patterns) {
    SongState song(kMaxSegments);
    fill(song, patterns);
    const std::string path = scratchPath();
    for (auto _ : bench) {
        const FileResult result = patterns == 1 ? exportMidiFile(song.state, song.timebase, 0, path.c_str())
                                                : exportMidiSong(song.state, song.timebase, path.c_str());
        if (!result.done) bench.SkipWithError("export failed");
    }
    bench.SetItemsProcessed(int64_t(bench.iterations()) * patterns * kTracksPerPattern * kEventsPerTrack);
    std::remove(path.c_str());
}

void BM_ExportOnePattern(benchmark::State& bench) { exportBench(bench, 1); }
void BM_ExportWholeSong(benchmark::State& bench) { exportBench(bench, 2); }
BENCHMARK(BM_ExportOnePattern)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportWholeSong)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// MIDI file import of a 400 000-event format-1 file, and saving and loading the song it
// gives. Also runs as a plain program for whole-process timing against other readers:
//   bench_midi_import --generate FILE     writes the test file
//   bench_midi_import --import-once FILE  imports it once into a fresh song
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "driver/event_pool.h"
#include "files/clear_song.h"
#include "files/midi_import.h"
#include "files/song_file.h"
#include "song/song_structure.h"

namespace {

constexpr int kChunks = 16;             // a conductor chunk and 15 tracks
constexpr int kEventsPerTrack = 26666;  // 15 x 26666 + conductor = 400 000 events
constexpr int kSegments = 50;

// Writes the value most significant byte first; for example, putBig(file, 480, 2) appends 0x01
// then 0xE0.
void putBig(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t(value >> (8 * i)));
}

// Writes a MIDI variable-length quantity. The loop collects 7-bit groups from the low end, and the
// second loop writes them high group first, with bit 7 set on every byte but the last. For 480,
// the groups 0x60 and 0x03 come out as 0x83 0x60. The do-while means a zero still writes one 0x00
// byte.
void putVariable(std::vector<uint8_t>& out, uint32_t value) {
    uint8_t bytes[5];
    int n = 0;
    do bytes[n++] = uint8_t(value & 0x7F), value >>= 7;
    while (value);
    while (n-- > 0) out.push_back(uint8_t(bytes[n] | (n ? 0x80 : 0)));
}

// Notes, controllers and pitch bends on 15 channels at 480 ticks per quarter, written the
// way sequencers write them (running status, note-on velocity 0 as note-off).
std::vector<uint8_t> makeFile() {
    // The header chunk: length 6, format 1, kChunks track chunks and 480 ticks per quarter.
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd'};
    putBig(file, 6, 4);
    putBig(file, 1, 2);
    putBig(file, kChunks, 2);
    putBig(file, 480, 2);
    // The stated length is the events plus 4, for the end-of-track meta event appended after them.
    auto chunk = [&](const std::vector<uint8_t>& events) {
        file.insert(file.end(), {'M', 'T', 'r', 'k'});
        putBig(file, uint32_t(events.size() + 4), 4);
        file.insert(file.end(), events.begin(), events.end());
        file.insert(file.end(), {0x00, 0xFF, 0x2F, 0x00});
    };
    std::vector<uint8_t> conductor = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x58, 0x04, 4, 2, 24, 8};
    for (int i = 0; i < 10; ++i) conductor.insert(conductor.end(), {0x8F, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, uint8_t(i)});
    chunk(conductor);
    for (int t = 1; t < kChunks; ++t) {
        std::vector<uint8_t> events;
        uint8_t channel = uint8_t(t - 1);
        events.insert(events.end(), {0x00, 0xFF, 0x03, 0x05, 'T', 'r', 'a', 'c', 'k'});
        for (int i = 0; i < kEventsPerTrack; ++i) {
            // In every ten events, kind 8 writes a controller, kind 9 a pitch bend, and kinds 0 to
            // 7 alternate between note-on with velocity 100 (even) and velocity 0 (odd).
            int kind = i % 10;
            if (kind == 8) {
                putVariable(events, 0);
                // Masking with 0x7F keeps the data byte below 128, as a MIDI data byte has to be.
                events.insert(events.end(), {uint8_t(0xB0 | channel), 1, uint8_t(i & 0x7F)});
            } else if (kind == 9) {
                putVariable(events, 0);
                events.insert(events.end(), {uint8_t(0xE0 | channel), 0, uint8_t(i & 0x7F)});
            } else {
                bool on = kind % 2 == 0;
                // Note-ons wait 60 ticks and zero-velocity notes wait 60 + (i % 7) * 10; for i = 3
                // that is 90 ticks.
                putVariable(events, on ? 60 : 60 + uint32_t(i % 7) * 10);
                events.insert(events.end(), {uint8_t(0x90 | channel), uint8_t(36 + i % 48), uint8_t(on ? 100 : 0)});
            }
        }
        chunk(events);
    }
    return file;
}

// The state points into patterns and entries, so those vectors live as long as the state. The pool
// is created before clearSong uses the state and is released in the destructor.
struct Song {
    SequencerState state{};
    std::vector<Pattern> patterns = std::vector<Pattern>(kPatternCount);
    std::vector<ArrangementEntry> entries = std::vector<ArrangementEntry>(kArrangementEntries);
    TimebaseSettings timebase;
    SongProgramValues values;

    Song() {
        state.segmentsRequested = kSegments;
        createEventPool(state);
        state.patternTable = patterns.data();
        state.arrangementTable = entries.data() + 1;
        clearSong(state, timebase, values);
    }
    ~Song() { releaseEventPool(state); }
};

std::string writeTestFile() {
    // The static path means the file is generated once per process, and every benchmark and main's
    // final remove share it.
    static std::string path;
    if (path.empty()) {
        char name[] = "/tmp/tavelo-bench-XXXXXX.mid";
        int fd = mkstemps(name, 4);
        std::vector<uint8_t> bytes = makeFile();
        // Aborts if the temporary file cannot be created or the whole file is not written.
        if (fd < 0 || write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) std::abort();
        close(fd);
        path = name;
    }
    return path;
}

bool importOnce(Song& song, const std::string& path) {
    MidiImportResult result = importMidiFile(song.state, song.timebase, path.c_str(), false, true);
    // An import only counts as a success when it returns 1 and reports no messages.
    return result.result == 1 && result.messages.empty();
}

void BM_ImportMidiFile(benchmark::State& bench) {
    std::string path = writeTestFile();
    Song song;
    for (auto _ : bench) {
        bench.PauseTiming();
        // Clearing runs untimed, so each timed import starts from an empty song in the same pool.
        clearSong(song.state, song.timebase, song.values);
        bench.ResumeTiming();
        if (!importOnce(song, path)) bench.SkipWithError("import failed");
    }
    // Counts (15 × 26666) + 12 = 400 002 events per import.
    bench.SetItemsProcessed(int64_t(bench.iterations()) * ((kChunks - 1) * kEventsPerTrack + 12));
}
BENCHMARK(BM_ImportMidiFile)->Unit(benchmark::kMillisecond);

void BM_SaveImportedSong(benchmark::State& bench) {
    Song song;
    if (!importOnce(song, writeTestFile())) return bench.SkipWithError("import failed");
    // The saved song sits beside the test MIDI file, with .sng added to its name.
    std::string path = writeTestFile() + ".sng";
    for (auto _ : bench)
        if (!saveSongFile(song.state, song.timebase, song.values, path.c_str()).done) bench.SkipWithError("save failed");
    std::remove(path.c_str());
}
BENCHMARK(BM_SaveImportedSong)->Unit(benchmark::kMillisecond);

void BM_LoadImportedSong(benchmark::State& bench) {
    Song song;
    if (!importOnce(song, writeTestFile())) return bench.SkipWithError("import failed");
    std::string path = writeTestFile() + ".sng";
    // Saved once before the loop, so every iteration loads the same file into the same song.
    if (!saveSongFile(song.state, song.timebase, song.values, path.c_str()).done) return bench.SkipWithError("save failed");
    for (auto _ : bench)
        if (!loadSongFile(song.state, song.timebase, song.values, path.c_str()).done) bench.SkipWithError("load failed");
    std::remove(path.c_str());
}
BENCHMARK(BM_LoadImportedSong)->Unit(benchmark::kMillisecond);

}  // namespace

// With exactly two arguments, --generate writes the test file to the given path and --import-once
// imports the given file, returning 1 on failure. Any other arguments run the benchmarks and then
// remove the shared temporary file.
int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--generate") == 0) {
        std::vector<uint8_t> bytes = makeFile();
        std::ofstream(argv[2], std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--import-once") == 0) {
        Song song;
        return importOnce(song, argv[2]) ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(writeTestFile().c_str());
    return 0;
}

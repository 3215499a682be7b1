#include <benchmark/benchmark.h>

#include "functions/measures/measures.h"
#include "functions/modify_track/modify_track.h"
#include "functions/note_length/note_length.h"
#include "functions/note_overlap/note_overlap.h"
#include "functions/push_track/push_track.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "tests/support/chain_fixture.h"

namespace {

constexpr int kLargestPool = 50;
constexpr int kEvents = 100000;
constexpr uint32_t kBar = 768;

// 50000 notes of 30 ticks, one every 20 ticks, so that each overlaps the next, played a
// little off the grid.
Events denseTrack(int count, uint8_t channel = 0) {
    Events events;
    for (int i = 0; i < count / 2; ++i) {
        const uint32_t on = uint32_t(3072 + 20 * i + i % 7);
        events.push_back(noteOn(on, uint8_t(48 + i % 24), 100, channel));
        events.push_back(noteOff(on + 30, uint8_t(48 + i % 24), channel));
    }
    return events;
}

struct DenseSong : ChainFixture {
    Events track = denseTrack(kEvents);
    DenseSong() : ChainFixture(kLargestPool) { rewrite(); }
    void rewrite() {
        writeTrack(0, 0, track);
        sortChain(state, slot(0, 0).firstEvent);
    }
};

void modifyEveryRow(benchmark::State& bench) {
    DenseSong song;
    ModifyTrackSettings s;
    s.channel = 3;
    s.transpose = 1;
    s.velocity = -1;
    s.compress = 1;
    s.quantize = 16;
    s.channelOn = s.transposeOn = s.velocityOn = s.compressOn = s.quantizeOn = true;
    for (auto _ : bench) {
        modifyTrack(song.state, s, QuantizeSettings{}, 0, kLastTick, 0, 0);
        s.transpose = -s.transpose;
    }
    bench.SetItemsProcessed(bench.iterations() * kEvents);
}
BENCHMARK(modifyEveryRow)->Unit(benchmark::kMillisecond);

void changeEveryNoteLength(benchmark::State& bench) {
    DenseSong song;
    for (auto _ : bench) changeNoteLength(song.state, NoteLengthOperation::fixed, 40, 0, kLastTick, 0, 0);
    bench.SetItemsProcessed(bench.iterations() * kEvents);
}
BENCHMARK(changeEveryNoteLength)->Unit(benchmark::kMillisecond);

void pushBackAndForth(benchmark::State& bench) {
    DenseSong song;
    int32_t amount = 192;
    for (auto _ : bench) {
        pushTrack(song.state, amount, 0, 0);
        amount = -amount;
    }
    bench.SetItemsProcessed(bench.iterations() * kEvents);
}
BENCHMARK(pushBackAndForth)->Unit(benchmark::kMillisecond);

void checkOverlapOfEveryNote(benchmark::State& bench) {
    DenseSong song;
    for (auto _ : bench) {
        bench.PauseTiming();
        song.rewrite();
        bench.ResumeTiming();
        checkNoteOverlap(song.state, 0, 0);
    }
    bench.SetItemsProcessed(bench.iterations() * kEvents);
}
BENCHMARK(checkOverlapOfEveryNote)->Unit(benchmark::kMillisecond);

// Two bars inserted or deleted in the middle of the dense track.
void measuresOfOneTrack(benchmark::State& bench) {
    DenseSong song;
    const bool remove = bench.range(0) != 0;
    const uint32_t from = 3072 + 600 * kBar;
    for (auto _ : bench) {
        trackMeasures(song.state, from, from + 2 * kBar, remove, 0, 0);
        bench.PauseTiming();
        song.rewrite();
        bench.ResumeTiming();
    }
    bench.SetLabel(remove ? "delete" : "insert");
    bench.SetItemsProcessed(bench.iterations() * kEvents);
}
BENCHMARK(measuresOfOneTrack)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A full pattern: 24 tracks of 20000 events fill the 50 segments of the largest pool, with
// room left for rebuilding the largest track.
void measuresOfAFullPattern(benchmark::State& bench) {
    ChainFixture song(kLargestPool);
    const Events track = denseTrack(20000);
    const bool remove = bench.range(0) != 0;
    const auto rewrite = [&] {
        for (int t = 0; t < kTracksPerPattern; ++t) {
            song.writeTrack(0, t, track);
            sortChain(song.state, song.slot(0, t).firstEvent);
        }
    };
    rewrite();
    for (auto _ : bench) {
        if (trackMeasures(song.state, 3072 + 20 * kBar, 3072 + 24 * kBar, remove, 0, kAllMidiTracks) !=
            MeasuresResult::done)
            bench.SkipWithError("refused");
        bench.PauseTiming();
        rewrite();
        bench.ResumeTiming();
    }
    bench.SetLabel(remove ? "delete" : "insert");
    bench.SetItemsProcessed(bench.iterations() * 20000 * kTracksPerPattern);
}
BENCHMARK(measuresOfAFullPattern)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

/*
 * Times whole-track edits on a dense 100000-event track: modifying every row, fixing note lengths,
 * pushing, checking overlaps, and inserting or deleting measures on one track and on a full
 * pattern. Each benchmark builds its song once. Where an edit would change what the next pass
 * measures, either the track is rewritten with timing paused or the edit is undone by flipping a
 * sign. Items processed count the events of the edited tracks, so runs compare per event.
 */
#include <benchmark/benchmark.h>

#include "functions/measures/measures.h"
#include "functions/modify_track/modify_track.h"
#include "functions/note_length/note_length.h"
#include "functions/note_overlap/note_overlap.h"
#include "functions/push_track/push_track.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "bench/track_bench.h"
#include "tests/support/chain_fixture.h"

namespace {

constexpr int kEvents = 100000;
constexpr uint32_t kBar = 768;

// Notes of 30 ticks, one every 20 ticks, so that each overlaps the next, played a little off
// the grid; count events.
Events denseTrack(int count) {
    // Half as many notes as events, since each note gives a note-on and a note-off.
    return noteRun({.count = count / 2, .length = 30, .lowKey = 48, .keys = 24, .offGrid = true});
}

void modifyEveryRow(benchmark::State& bench) {
    DenseSong song(denseTrack(kEvents));
    ModifyTrackSettings s;
    s.channel = 3;
    s.transpose = 1;
    s.velocity = -1;
    s.compress = 1;
    s.quantize = 16;
    s.channelOn = s.transposeOn = s.velocityOn = s.compressOn = s.quantizeOn = true;
    for (auto _ : bench) {
        modifyTrack(song.state, s, QuantizeSettings{}, 0, kLastTick, 0, 0);
        // Alternating +1 and -1 undoes the transposition every two iterations.
        s.transpose = -s.transpose;
    }
    bench.SetItemsProcessed(bench.iterations() * kEvents);
}
BENCHMARK(modifyEveryRow)->Unit(benchmark::kMillisecond);

void changeEveryNoteLength(benchmark::State& bench) {
    DenseSong song(denseTrack(kEvents));
    // A fixed length of 40 is the same target on every pass, so the track is never restored
    // between passes.
    for (auto _ : bench) changeNoteLength(song.state, NoteLengthOperation::fixed, 40, 0, kLastTick, 0, 0);
    bench.SetItemsProcessed(bench.iterations() * kEvents);
}
BENCHMARK(changeEveryNoteLength)->Unit(benchmark::kMillisecond);

void pushBackAndForth(benchmark::State& bench) {
    DenseSong song(denseTrack(kEvents));
    int32_t amount = 192;
    for (auto _ : bench) {
        pushTrack(song.state, amount, 0, 0);
        // Pushing by 192 and then by -192 returns the events to where they started every two
        // iterations.
        amount = -amount;
    }
    bench.SetItemsProcessed(bench.iterations() * kEvents);
}
BENCHMARK(pushBackAndForth)->Unit(benchmark::kMillisecond);

void checkOverlapOfEveryNote(benchmark::State& bench) {
    DenseSong song(denseTrack(kEvents));
    for (auto _ : bench) {
        // The track is restored untimed before each pass, so every check meets the original
        // overlapping notes.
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
    DenseSong song(denseTrack(kEvents));
    const bool remove = bench.range(0) != 0;
    // 600 bars past 3072 is tick 463872, near the middle of the roughly 1000000 ticks covered by
    // 50000 notes 20 ticks apart.
    const uint32_t from = 3072 + 600 * kBar;
    for (auto _ : bench) {
        trackMeasures(song.state, from, from + 2 * kBar, remove, 0, 0);
        // Inserting or deleting two bars shifts every later event, so the track is restored
        // untimed after each pass.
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
    // Puts the same dense track back into all 24 tracks of pattern 0, sorting each chain after it
    // is written.
    const auto rewrite = [&] {
        for (int t = 0; t < kTracksPerPattern; ++t) {
            song.writeTrack(0, t, track);
            sortChain(song.state, song.slot(0, t).firstEvent);
        }
    };
    rewrite();
    for (auto _ : bench) {
        // Four bars, ticks 18432 to 21504, on every track at once. Any result other than done
        // marks the run as failed, so a refused edit is never reported as timed work.
        if (trackMeasures(song.state, 3072 + 20 * kBar, 3072 + 24 * kBar, remove, 0, kAllMidiTracks) !=
            MeasuresResult::done)
            bench.SkipWithError("refused");
        bench.PauseTiming();
        rewrite();
        bench.ResumeTiming();
    }
    bench.SetLabel(remove ? "delete" : "insert");
    // 20000 events on each of the 24 tracks: 480000 items per iteration.
    bench.SetItemsProcessed(bench.iterations() * 20000 * kTracksPerPattern);
}
BENCHMARK(measuresOfAFullPattern)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

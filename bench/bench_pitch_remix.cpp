/*
 * Benchmarks for three track functions on a ChainFixture: remix by note of one drum track, mixdown
 * of a full pattern, and pitch reversal of one long track. Tracks come from noteRun. The remix and
 * mixdown benchmarks rewrite their input while the timer is paused, so only the function under
 * test is timed, and each one checks the outcome the function returns. The counters report events
 * processed per second.
 */
#include <benchmark/benchmark.h>

#include "functions/mixdown/mixdown.h"
#include "functions/remix/remix.h"
#include "functions/reverse_pitches/reverse_pitches.h"
#include "song/chain.h"
#include "bench/track_bench.h"
#include "tests/support/chain_fixture.h"

namespace {

constexpr int kDrumEvents = 100000;
constexpr int kDrumPitches = 40;
constexpr int kReversedNotes = 50000;
// 24 tracks of 4000 events come to 96 000 events, within the 100 000 the pool holds.
constexpr int kTrackEvents = 4000;  // 24 of them: the pattern a 100000-event pool holds

// Notes of 10 ticks one every 20 ticks, the pitch going round `pitches` keys from 36.
Events notes(int count, int pitches, uint8_t channel) {
    return noteRun({.count = count, .keys = pitches, .channel = channel});
}

void clearPattern(ChainFixture& song, int pattern) {
    for (int t = 0; t < kTracksPerPattern; ++t) clearTrack(song.state, pattern, t);
}

void remixDrumTrackByNote(benchmark::State& bench) {
    ChainFixture song(kLargestPool);
    // Each note gives two events, so 50 000 notes make up kDrumEvents.
    const Events drums = notes(kDrumEvents / 2, kDrumPitches, 9);
    for (auto _ : bench) {
        bench.PauseTiming();
        clearPattern(song, 0);
        song.writeTrack(0, 0, drums);
        bench.ResumeTiming();
        // 23 empty tracks take the 23 lowest pitches; 17 stay on the source.
        if (remixByNote(song.state, 0, 0) != RemixOutcome::outOfTracks) bench.SkipWithError("the remix did not run");
    }
    bench.SetItemsProcessed(bench.iterations() * kDrumEvents);
}
BENCHMARK(remixDrumTrackByNote)->Unit(benchmark::kMillisecond);

void mixdownFullPattern(benchmark::State& bench) {
    ChainFixture song(kLargestPool);
    Events tracks[kTracksPerPattern];
    for (int t = 0; t < kTracksPerPattern; ++t) tracks[t] = notes(kTrackEvents / 2, 12, uint8_t(t % 16));
    for (auto _ : bench) {
        bench.PauseTiming();
        clearPattern(song, 0);
        for (int t = 0; t < kTracksPerPattern; ++t) song.writeTrack(0, t, tracks[t]);
        bench.ResumeTiming();
        // Every track but the first has to merge, giving 23 merges.
        if (mixdown(song.state, 0).merges != kTracksPerPattern - 1) bench.SkipWithError("not every track merged");
    }
    bench.SetItemsProcessed(bench.iterations() * kTrackEvents * kTracksPerPattern);
}
BENCHMARK(mixdownFullPattern)->Unit(benchmark::kMillisecond);

void reverseNotes(benchmark::State& bench) {
    ChainFixture song(kLargestPool);
    song.writeTrack(0, 0, notes(kReversedNotes, 61, 0));
    // Runs again and again on the same track with no rewrite, so each pass reverses the previous
    // pass's result.
    for (auto _ : bench) reversePitches(song.state, 0, 0);
    bench.SetItemsProcessed(bench.iterations() * kReversedNotes);
}
BENCHMARK(reverseNotes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

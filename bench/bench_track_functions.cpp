/*
 * Times track functions on a dense 100000-event track: whole-track and part copies, deleting or
 * keeping the events that match a middle-C condition, transforming them, Check Track from three
 * starting states, and repeating one bar of every track toward the song's end. Between passes,
 * timing is paused while the destination is cleared or the source track is written back, so each
 * pass starts from the same song. Items processed count the source track's events.
 */
#include <benchmark/benchmark.h>

#include "functions/check_track/check_track.h"
#include "functions/copy_segment/copy_segment.h"
#include "functions/delete_events/delete_events.h"
#include "functions/track_copy/track_copy.h"
#include "song/chain.h"
#include "bench/track_bench.h"
#include "tests/support/chain_fixture.h"

namespace {

constexpr int kEvents = 100000;

// 50000 notes of 10 ticks, one every 20 ticks to near the song's end; every other one is a
// middle C, so a condition on note 60 meets half the events.
Events denseTrack() { return noteRun({.count = kEvents / 2, .lowKey = 60, .keys = 2, .keyStep = 2}); }

// Matches notes whose key is exactly 60, with both bounds of the data1 range set to it.
EventCondition middleC() {
    EventCondition c;
    c.type = kTypeNote;
    c.data1From = c.data1To = 60;
    return c;
}

void copyTrack(benchmark::State& bench) {
    DenseSong song(denseTrack());
    for (auto _ : bench) {
        // The destination is cleared untimed after each pass, so every copy goes into an empty
        // track.
        copyWholeTrack(song.state, {0, 0}, {0, 1});
        bench.PauseTiming();
        clearTrack(song.state, 0, 1);
        bench.ResumeTiming();
    }
    bench.SetItemsProcessed(bench.iterations() * kEvents);
}
BENCHMARK(copyTrack)->Unit(benchmark::kMillisecond);

void partCopy(benchmark::State& bench) {
    DenseSong song(denseTrack());
    for (auto _ : bench) {
        // Copies in part mode from tick 3072 to the last tick, so the whole run of notes is
        // covered.
        copyPart(song.state, {{0, 0}, {0, 1}, 3072, int32_t(kLastTick), CopyMode::part});
        bench.PauseTiming();
        clearTrack(song.state, 0, 1);
        bench.ResumeTiming();
    }
    bench.SetItemsProcessed(bench.iterations() * kEvents);
}
BENCHMARK(partCopy)->Unit(benchmark::kMillisecond);

void deleteOrKeepHalf(benchmark::State& bench) {
    DenseSong song(denseTrack());
    const bool keep = bench.range(0) != 0;
    for (auto _ : bench) {
        // Half the events match, so the original records kept in song.track are written back
        // untimed after each pass.
        deleteOrKeep(song.state, middleC(), keep, 0, kLastTick, 0, 0);
        bench.PauseTiming();
        song.writeTrack(0, 0, song.track);
        bench.ResumeTiming();
    }
    bench.SetLabel(keep ? "keep" : "delete");
    bench.SetItemsProcessed(bench.iterations() * kEvents);
}
BENCHMARK(deleteOrKeepHalf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A drum track recorded from pads that send no note-offs: 100000 note-ons alone.
void deleteFromNoteOnsAlone(benchmark::State& bench) {
    ChainFixture song(kLargestPool);
    Events ons;
    // Note-ons 10 ticks apart alternate between keys 62 and 60, so half match; the last sits at
    // 3072 + 999990.
    for (int i = 0; i < kEvents; ++i) ons.push_back(noteOn(uint32_t(3072 + 10 * i), uint8_t(i % 2 ? 62 : 60)));
    for (auto _ : bench) {
        bench.PauseTiming();
        // Written back before each pass, since the timed deletion removes half the note-ons.
        song.writeTrack(0, 0, ons);
        bench.ResumeTiming();
        deleteOrKeep(song.state, middleC(), false, 0, kLastTick, 0, 0);
    }
    bench.SetItemsProcessed(bench.iterations() * kEvents);
}
BENCHMARK(deleteFromNoteOnsAlone)->Unit(benchmark::kMillisecond);

void transformHalf(benchmark::State& bench) {
    DenseSong song(denseTrack());
    TransformResult result;
    result.type = kTypeAllChanEvents;
    result.data2 = 50;
    // Nothing is restored, so every pass after the first works on events already transformed.
    for (auto _ : bench) transform(song.state, middleC(), result, 0, kLastTick, 0, 0);
    bench.SetItemsProcessed(bench.iterations() * kEvents);
}
BENCHMARK(transformHalf)->Unit(benchmark::kMillisecond);

void checkDenseTrack(benchmark::State& bench) {
    DenseSong song(denseTrack());
    for (auto _ : bench) checkTrack(song.state, 0, 0);
    bench.SetItemsProcessed(bench.iterations() * kEvents);
}
BENCHMARK(checkDenseTrack)->Unit(benchmark::kMillisecond);

// The note-ons turned into controllers: Check Track then removes 50000 note-offs.
void checkAfterNotesBecameControllers(benchmark::State& bench) {
    DenseSong song(denseTrack());
    EventCondition notes;
    notes.type = kTypeNote;
    TransformResult result;
    result.type = 5;  // "Control"
    for (auto _ : bench) {
        bench.PauseTiming();
        // Both the restore and the transform are untimed, so only Check Track's handling of the
        // note-offs left behind is measured.
        song.writeTrack(0, 0, song.track);
        transform(song.state, notes, result, 0, kLastTick, 0, 0);
        bench.ResumeTiming();
        checkTrack(song.state, 0, 0);
    }
    bench.SetItemsProcessed(bench.iterations() * kEvents);
}
BENCHMARK(checkAfterNotesBecameControllers)->Unit(benchmark::kMillisecond);

// 100000 note-ons without their note-offs: Check Track adds every one.
void checkAddingNoteOffs(benchmark::State& bench) {
    ChainFixture song(kLargestPool);
    Events ons;
    // Keys cycle through all 128 values, one note-on every 10 ticks.
    for (int i = 0; i < kEvents; ++i) ons.push_back(noteOn(uint32_t(3072 + 10 * i), uint8_t(i % 128)));
    for (auto _ : bench) {
        bench.PauseTiming();
        // Check Track adds the note-offs, so the bare note-ons are written back before each pass.
        song.writeTrack(0, 0, ons);
        bench.ResumeTiming();
        checkTrack(song.state, 0, 0);
    }
    bench.SetItemsProcessed(bench.iterations() * kEvents);
}
BENCHMARK(checkAddingNoteOffs)->Unit(benchmark::kMillisecond);

// A bar of every track copied 99 times from bar 1300 on: the copies stop at the song's end.
void patternSegmentToTheEnd(benchmark::State& bench) {
    ChainFixture song(kLargestPool);
    Events bar;
    // 16 notes, 48 ticks apart and 24 long, fill one bar: 16 * 48 = 768 ticks, from 3072 to 3840.
    for (uint32_t i = 0; i < 16; ++i) {
        bar.push_back(noteOn(3072 + 48 * i, 60));
        bar.push_back(noteOff(3072 + 48 * i + 24, 60));
    }
    for (int t = 0; t < kTracksPerPattern; ++t) song.writeTrack(0, t, bar);
    for (auto _ : bench) {
        for (int t = 0; t < kTracksPerPattern; ++t)
            copySegment(song.state, {{0, t}, {1, t}, 3072, 3840, 3072 + 1299 * 768, 99, false});
        bench.PauseTiming();
        // The copies go to pattern 1, so clearing its tracks untimed is enough to restore the
        // song.
        for (int t = 0; t < kTracksPerPattern; ++t) clearTrack(song.state, 1, t);
        bench.ResumeTiming();
    }
}
BENCHMARK(patternSegmentToTheEnd)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

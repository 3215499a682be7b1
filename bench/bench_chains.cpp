/*
 * Benchmarks for the chain operations in song/chain.h, each run on a ChainFixture built with a
 * kLargestPool-segment pool and fed tracks written through writeTrack to track 0 of pattern 0.
 * Sort benchmarks rewrite their input while the timer is paused, so only sortChain is timed. The
 * search, end-finding and move benchmarks reuse one chain of kLargestChain records. The insert and
 * delete benchmarks undo each timed step untimed, so every iteration sees the same chain length.
 * The merge benchmark builds two tracks once, then stores and clears each merged result before the
 * next pass.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "song/chain.h"
#include "tests/support/chain_fixture.h"

namespace {

constexpr int kLargestPool = 50;
// Also sets the search range and the move distance used further down.
constexpr int kLargestChain = 500000;  // records: the most a 50-segment pool holds in one chain, near enough

// Every benchmark here gets its input from this call, so changing the controllers arguments
// changes the ticks that the search and move distances are measured against.
Events ascending(int count) { return controllers(count, 0, 2); }

// Seed 1 makes the runs repeatable, and the generator carries on across iterations, so each pass
// sorts a different order.
void sortShuffled(benchmark::State& bench) {
    ChainFixture f(kLargestPool);
    Events events = ascending(int(bench.range(0)));
    std::mt19937 random(1);
    for (auto _ : bench) {
        bench.PauseTiming();
        std::shuffle(events.begin(), events.end(), random);
        // Track 0 is cleared before each rewrite, so records from earlier passes do not build up
        // in the pool.
        clearTrack(f.state, 0, 0);
        EventRecord* first = f.writeTrack(0, 0, events);
        bench.ResumeTiming();
        sortChain(f.state, first);
    }
}
BENCHMARK(sortShuffled)->Arg(100000)->Arg(kLargestChain)->Unit(benchmark::kMillisecond);

void sortReversed(benchmark::State& bench) {
    ChainFixture f(kLargestPool);
    Events events = ascending(int(bench.range(0)));
    // The vector is reversed once, and the chain is rewritten from it on every pass, so each sort
    // starts from the same reversed order.
    std::reverse(events.begin(), events.end());
    for (auto _ : bench) {
        bench.PauseTiming();
        clearTrack(f.state, 0, 0);
        EventRecord* first = f.writeTrack(0, 0, events);
        bench.ResumeTiming();
        sortChain(f.state, first);
    }
}
BENCHMARK(sortReversed)->Arg(100000)->Unit(benchmark::kMillisecond);

void sortAlreadySorted(benchmark::State& bench) {
    ChainFixture f(kLargestPool);
    EventRecord* first = f.writeTrack(0, 0, ascending(kLargestChain));
    // Written once outside the loop, so every iteration sorts the same chain with no rewrite in
    // between.
    for (auto _ : bench) sortChain(f.state, first);
}
BENCHMARK(sortAlreadySorted)->Unit(benchmark::kMillisecond);

void searchLargestChain(benchmark::State& bench) {
    ChainFixture f(kLargestPool);
    EventRecord* first = f.writeTrack(0, 0, ascending(kLargestChain));
    std::mt19937 random(2);
    for (auto _ : bench) {
        // The mt19937 output is reduced to 0..999999, twice kLargestChain.
        benchmark::DoNotOptimize(findFirstAtOrAfter(f.state, first, random() % (kLargestChain * 2)));
    }
}
BENCHMARK(searchLargestChain)->Unit(benchmark::kMicrosecond);

void findEndOfLargestChain(benchmark::State& bench) {
    ChainFixture f(kLargestPool);
    EventRecord* first = f.writeTrack(0, 0, ascending(kLargestChain));
    for (auto _ : bench) benchmark::DoNotOptimize(findChainEnd(f.state, first));
}
BENCHMARK(findEndOfLargestChain)->Unit(benchmark::kMicrosecond);

// Insert and delete near the start: each moves every later record of the chain.
void insertNearStart(benchmark::State& bench) {
    ChainFixture f(kLargestPool);
    EventRecord* first = f.writeTrack(0, 0, ascending(kLargestChain));
    // Two steps from the first record, so the first two records stay in place and everything after
    // p has to shift.
    EventRecord* p = nextEvent(f.state, nextEvent(f.state, first));
    for (auto _ : bench) {
        SlotChange change = insertSlot(f.state, p);
        benchmark::DoNotOptimize(change);
        bench.PauseTiming();
        // Runs untimed to bring the chain back to kLargestChain records for the next timed insert.
        deleteEvent(f.state, p);
        bench.ResumeTiming();
    }
}
BENCHMARK(insertNearStart)->Unit(benchmark::kMillisecond);

void deleteNearStart(benchmark::State& bench) {
    ChainFixture f(kLargestPool);
    EventRecord* first = f.writeTrack(0, 0, ascending(kLargestChain));
    EventRecord* p = nextEvent(f.state, nextEvent(f.state, first));
    for (auto _ : bench) {
        bench.PauseTiming();
        // Runs untimed to put back a record at p, so each timed delete removes from a chain of the
        // same length.
        insertSlot(f.state, p);
        bench.ResumeTiming();
        benchmark::DoNotOptimize(deleteEvent(f.state, p));
    }
}
BENCHMARK(deleteNearStart)->Unit(benchmark::kMillisecond);

// Moving the first event to the end and back: the longest move there is.
void moveAcrossLargestChain(benchmark::State& bench) {
    ChainFixture f(kLargestPool);
    EventRecord* first = f.writeTrack(0, 0, ascending(kLargestChain));
    for (auto _ : bench) {
        EventRecord* moved = moveEvent(f.state, first, first, kLargestChain * 3);
        // Moves the record returned by the first call back by the same distance, so each iteration
        // ends on the layout it started with.
        benchmark::DoNotOptimize(moveEvent(f.state, first, moved, -kLargestChain * 3));
    }
}
BENCHMARK(moveAcrossLargestChain)->Unit(benchmark::kMillisecond);

// Two chains of 120 000 records merged into a new one, then given back.
void mergeLargeChains(benchmark::State& bench) {
    ChainFixture f(kLargestPool);
    EventRecord* a = f.writeTrack(0, 0, ascending(120000));
    EventRecord* b = f.writeTrack(0, 1, ascending(120000));
    for (auto _ : bench) {
        if (!mergeChains(f.state, a, b)) {
            // Ends the run with an error instead of timing merges that fail.
            bench.SkipWithError("pool too small");
            break;
        }
        bench.PauseTiming();
        // The merged chain goes to track 2 and is then cleared, returning its records to the pool
        // before the next merge.
        storeChain(f.state, 0, 2, detachChain(f.state));
        clearTrack(f.state, 0, 2);
        bench.ResumeTiming();
    }
}
BENCHMARK(mergeLargeChains)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

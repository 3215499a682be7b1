#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "song/chain.h"
#include "tests/support/chain_fixture.h"
#include "transport/quantize.h"

namespace {

constexpr int kLargestPool = 50;

// Played eighths a little off the grid, every note-off after the next note-on; 20000 of
// them reach the end of the song.
Events playedNotes(int notes) {
    std::mt19937 random(3);
    std::uniform_int_distribution<int> jitter(-20, 20);
    Events events;
    for (int i = 0; i < notes; ++i) {
        const uint32_t on = uint32_t(3072 + 48 * i + jitter(random));
        events.push_back(noteOn(on, uint8_t(36 + i % 48)));
        events.push_back(noteOff(on + 60, uint8_t(36 + i % 48)));
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const EventRecord& a, const EventRecord& b) { return a.tick() < b.tick(); });
    return events;
}

// A track's quantize value changed: the old shifts undone, the new ones applied, sorted.
void requantizeTrack(benchmark::State& bench) {
    ChainFixture f(kLargestPool);
    EventRecord* first = f.writeTrack(0, 0, playedNotes(int(bench.range(0))));
    const QuantizeSettings settings;
    int q = 16;
    for (auto _ : bench) {
        quantizeChain(f.state, first, q, settings);
        q = q == 16 ? 12 : 16;
    }
    bench.SetItemsProcessed(bench.iterations() * bench.range(0));
}
BENCHMARK(requantizeTrack)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

#include <benchmark/benchmark.h>

#include "history/undo_history.h"
#include "song/chain.h"
#include "tests/support/chain_fixture.h"

namespace {

constexpr int kLargestPool = 50;

// Notes a sixteenth apart: 100 000 notes are 200 000 events.
Events manyNotes(int events) {
    NoteRun run;
    run.count = events / 2;
    run.spacing = 4;
    run.length = 2;
    run.keys = 48;
    run.firstTick = 0;
    return noteRun(run);
}

// One step holding a whole track of range(0) events, exchanged back and forth: each undo and
// each redo copies the song's version out and builds the step's one in the pool.
void undoRedoTrack(benchmark::State& bench) {
    ChainFixture f(kLargestPool);
    f.writeTrack(0, 0, manyNotes(int(bench.range(0))));
    UndoHistory history;
    resetHistory(history, f.state);
    clearTrack(f.state, 0, 0);
    recordChanges(history, f.state, "Clear Track");
    Events changed = manyNotes(int(bench.range(0)));
    f.writeTrack(0, 0, changed);
    recordChanges(history, f.state, "Event list");
    for (auto _ : bench) {
        if (undoStep(history, f.state) != ExchangeResult::done || redoStep(history, f.state) != ExchangeResult::done)
            bench.SkipWithError("no room to exchange");
    }
    bench.SetItemsProcessed(bench.iterations() * 2 * bench.range(0));
    // What a step costs either way: holding the empty track, and holding the whole one.
    bench.counters["step_bytes_empty"] = double(history.steps.back().bytes);
    undoStep(history, f.state);
    bench.counters["step_bytes_whole"] = double(history.steps.back().bytes);
}
BENCHMARK(undoRedoTrack)->Arg(2000)->Arg(200000)->Unit(benchmark::kMillisecond);

// Finding what a change touched: the whole song compared with the history's mirror, here a
// 200 000-event track and one note changed elsewhere.
void recordOneChange(benchmark::State& bench) {
    ChainFixture f(kLargestPool);
    f.writeTrack(0, 0, manyNotes(200000));
    f.writeTrack(1, 0, {noteOn(3072, 60), noteOff(3100, 60)});
    UndoHistory history;
    resetHistory(history, f.state);
    uint8_t key = 60;
    for (auto _ : bench) {
        key = key == 60 ? 61 : 60;
        f.state.patternTable[1].track[0].firstEvent->setData1(key);
        nextEvent(f.state, f.state.patternTable[1].track[0].firstEvent)->setData1(key);
        recordChanges(history, f.state, "Event list");
    }
    bench.counters["steps"] = double(history.steps.size());
    bench.counters["history_bytes"] = double(history.bytes);
    bench.counters["bytes_per_step"] = double(history.bytes) / double(history.steps.size());
}
BENCHMARK(recordOneChange)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

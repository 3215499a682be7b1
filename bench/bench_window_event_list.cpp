// The event list on a track of 100 000 events: opening (placing the list at the song
// position and making the 16 rows) and a one-row move with its two rows made again.
#include <benchmark/benchmark.h>

#include "editors/event_list/event_list.h"
#include "song/chain.h"
#include "song/conductor_chains.h"
#include "tests/support/chain_fixture.h"

namespace {

constexpr int kEvents = 100000;

struct LongTrack {
    ChainFixture fixture{12};
    TimebaseSettings settings;

    LongTrack() {
        makeConductorChains(fixture.state);
        Events notes;
        notes.reserve(kEvents);
        for (int i = 0; i < kEvents / 2; ++i) {
            notes.push_back(noteOn(3072 + uint32_t(i) * 20, uint8_t(40 + i % 40), 100));
            notes.push_back(noteOff(3072 + uint32_t(i) * 20 + 10, uint8_t(40 + i % 40)));
        }
        fixture.writeTrack(0, 0, notes);
    }
};

// The rows as painting makes them.
void makeRows(LongTrack& track, EventListEditor& editor) {
    for (EventRecord* event : editor.rows) {
        if (event) benchmark::DoNotOptimize(eventRowText(track.fixture.state, track.settings, event, 0));
    }
}

void BM_OpenEventList(benchmark::State& state) {
    LongTrack track;
    // Half-way through the track: the search walks 50 000 events.
    track.fixture.state.position.store(3072 + 20 * kEvents / 4);
    EventListEditor& editor = eventListEditor();
    for (auto _ : state) {
        resetEventListEditor();
        placeEventList(track.fixture.state, editor);
        makeRows(track, editor);
    }
}
BENCHMARK(BM_OpenEventList)->Unit(benchmark::kMicrosecond);

void BM_OneRowMove(benchmark::State& state) {
    LongTrack track;
    track.fixture.state.position.store(3072 + 20 * kEvents / 4);
    EventListEditor& editor = eventListEditor();
    resetEventListEditor();
    placeEventList(track.fixture.state, editor);
    int direction = 1;
    for (auto _ : state) {
        if (!moveEventCursor(track.fixture.state, editor, direction)) direction = -direction;
        benchmark::DoNotOptimize(eventRowText(track.fixture.state, track.settings, editor.current, 0));
        benchmark::DoNotOptimize(eventRowText(track.fixture.state, track.settings, editor.rows[0], 0));
    }
}
BENCHMARK(BM_OneRowMove)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

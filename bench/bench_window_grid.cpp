// The grid editor over a track of 20 000 notes: drawing the whole grid (keyboard, time
// lines, notes and the velocity lane) at zoom 1 and 32 in the real window, and moving a
// selection of 5 000 notes, built as one chain and merged into the track in one pass.
#include <benchmark/benchmark.h>

#include "app/program.h"
#include "app/shell_state.h"
#include "bench/window_bench.h"
#include "editors/event_list/event_list.h"
#include "editors/grid/grid_drawing.h"
#include "editors/grid/grid_geometry.h"
#include "editors/grid/grid_group.h"
#include "editors/home/home_view.h"
#include "platform/ui/canvas.h"
#include "platform/ui/modal_script.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "song/chain.h"
#include "song/conductor_chains.h"
#include "song/note_selection.h"
#include "song/song_structure.h"
#include "tests/support/chain_fixture.h"

namespace {

constexpr int kNotes = 20000;
constexpr int kSelected = 5000;

// Four notes a beat over 40 pitches; every fourth one selected.
Events manyNotes() {
    Events notes;
    notes.reserve(2 * kNotes);
    for (int i = 0; i < kNotes; ++i) {
        const uint32_t t = 3072 + uint32_t(i) * 48;
        const uint8_t pitch = uint8_t(40 + i % 40);
        notes.push_back(noteOn(t, pitch, 100));
        EventRecord off = noteOff(t + 40, pitch);
        setNoteSelected(off, i % 4 == 0);
        notes.push_back(off);
    }
    return notes;
}

void BM_DrawGrid(benchmark::State& state) {
    Window* window = startBenchProgram(state);
    if (!window) return;
    SequencerState& song = *programValues().state;
    song.currentTrack = 0;
    storeRecords(song, song.currentPattern, 0, manyNotes());
    sendMessage(window, Message::Command, 3214);
    processPendingMessages();
    GridState& grid = gridState();
    grid.zoom = int(state.range(0));
    grid.lowestPitch = 36;
    grid.laneKind = kVelocityLane;
    // Half-way through the track.
    grid.windowStart = 3072 + 48 * kNotes / 2;
    EventRecord* chain = trackSlot(song, song.currentPattern, 0).firstEvent;
    for (auto _ : state) {
        Canvas* canvas = windowCanvas(window);
        drawGrid(canvas, homeView().panels, chain, grid);
        releaseCanvas(canvas);
    }
    closeProgram();
}
BENCHMARK(BM_DrawGrid)->Arg(1)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_MoveSelection(benchmark::State& state) {
    ChainFixture fixture{20};
    makeConductorChains(fixture.state);
    fixture.writeTrack(0, 0, manyNotes());
    int direction = 1;
    for (auto _ : state) {
        const GroupResult result = applyGroupChange(fixture.state, 0, 0, {0, direction, 0, false});
        if (result != GroupResult::changed) {
            state.SkipWithError("the move was not made");
            return;
        }
        direction = -direction;
    }
    state.counters["selected"] = kSelected;
}
BENCHMARK(BM_MoveSelection)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runWindowBenchmarks(argc, argv); }

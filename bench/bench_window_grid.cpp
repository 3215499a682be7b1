// The grid editor over a track of 20 000 notes: drawing the whole grid (keyboard, time
// lines, notes and the velocity lane) at zoom 1 and 32 in the real window, moving a
// selection of 5 000 notes, built as one chain and merged into the track in one pass, and
// one pointer step of a pencil drag in the volume lane.
#include <benchmark/benchmark.h>

#include "app/program.h"
#include "app/shell_state.h"
#include "bench/window_bench.h"
#include "editors/event_list/event_list.h"
#include "editors/grid/grid_drawing.h"
#include "editors/grid/grid_geometry.h"
#include "editors/grid/grid_group.h"
#include "editors/grid/grid_lane.h"
#include "editors/home/home_view.h"
#include "platform/ui/canvas.h"
#include "platform/ui/modal_script.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "resources/command_ids.h"
#include "song/chain.h"
#include "song/conductor_chains.h"
#include "song/note_selection.h"
#include "song/song_structure.h"
#include "tests/support/chain_fixture.h"
#include "transport/engine_control.h"

namespace {

constexpr int kNotes = 20000;
constexpr int kSelected = 5000;

// Four notes a beat over 40 pitches; every fourth one selected.
Events manyNotes() {
    Events notes = noteRun({.count = kNotes, .spacing = 48, .length = 40, .lowKey = 40, .keys = 40});
    for (int i = 0; i < kNotes; ++i) setNoteSelected(notes[2 * size_t(i) + 1], i % 4 == 0);
    return notes;
}

// The program started with the records on track 1 and the grid open on them, its window
// half-way through the track; null when the start was refused.
Window* openGridOn(benchmark::State& state, const Events& records) {
    Window* window = startBenchProgram(state);
    if (!window) return nullptr;
    SequencerState& song = *programValues().state;
    song.currentTrack = 0;
    storeRecords(song, song.currentPattern, 0, records);
    sendMessage(window, Message::Command, kGridEditorCommand);
    processPendingMessages();
    gridState().windowStart = 3072 + 48 * kNotes / 2;
    return window;
}

void BM_DrawGrid(benchmark::State& state) {
    Window* window = openGridOn(state, manyNotes());
    if (!window) return;
    SequencerState& song = *programValues().state;
    GridState& grid = gridState();
    grid.zoom = int(state.range(0));
    grid.lowestPitch = 36;
    grid.laneKind = kVelocityLane;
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

// The notes with a volume change on every other note on (every 96 ticks).
Events notesAndVolumes() {
    const Events notes = manyNotes();
    Events records;
    records.reserve(notes.size() + kNotes / 2);
    for (const EventRecord& record : notes) {
        records.push_back(record);
        if (isNoteOn(&record) && record.tick() % 96 == 0) records.push_back(controller(record.tick(), 7, 64));
    }
    return records;
}

// One pointer step of a lane drag through laneStep, the call each pointer position of the
// drag makes: the volumes near the pointer set in place (the pointer going up and down over
// rows of volume changes: first argument 0), or a volume inserted by the pencil and erased
// again on a row without one (1); with the engine stopped (second argument 0) or playing (1),
// when every change places it afresh.
void BM_LaneStep(benchmark::State& state) {
    Window* window = openGridOn(state, notesAndVolumes());
    if (!window) return;
    SequencerState& song = *programValues().state;
    GridState& grid = gridState();
    grid.zoom = 4;
    grid.noteAreaWidth = 0;
    grid.laneKind = 7;
    const GridGeometry g = gridGeometry(homeView().panels.units, grid);
    const int width = g.laneRight - g.laneLeft;
    const bool inserting = state.range(0) != 0;
    if (state.range(1) != 0) startEngine(song);
    // 96 ticks are 24 rows at zoom 4: volumes on the rows 24k, none on the rows 24k + 12.
    const int offset = inserting ? 12 : 0;
    int step = 0;
    for (auto _ : state) {
        const bool down = step % 2 == 0;
        const Point at{g.laneLeft + (down ? width / 4 : width * 3 / 4), g.noteTop + offset + (down ? 48 : 72)};
        const LaneTool tool = !inserting || step % 4 < 2 ? LaneTool::pencil : LaneTool::eraser;
        laneStep(window, at, tool, down);
        // What the drag's loop serves between steps: the window shows the changed rows.
        processPendingMessages();
        ++step;
    }
    stopEngine(song);
    processPendingMessages();
    closeProgram();
}
BENCHMARK(BM_LaneStep)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return runWindowBenchmarks(argc, argv); }

// The event list on a track of 100 000 events: opening (placing the list at the song
// position and making the 16 rows), a one-row move with its two rows made again and a step
// of following the song; and painting the open list in the real window.
#include <benchmark/benchmark.h>

#include "app/program.h"
#include "app/shell_state.h"
#include "bench/window_bench.h"
#include "editors/event_list/event_list.h"
#include "editors/event_list/event_list_commands.h"
#include "editors/home/home_view.h"
#include "editors/lower_panel/lower_panel_drawing.h"
#include "drawing/main_panels.h"
#include "platform/ui/canvas.h"
#include "platform/ui/modal_script.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "resources/command_ids.h"
#include "song/song_structure.h"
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
        const Events notes = noteRun({.count = kEvents / 2, .lowKey = 40, .keys = 40});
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

// Following a playing song: each step the song moves on by one event and the list is placed
// again from where the last search ended, with its rows made again. At 120 beats per minute
// this track passes about 19 events a second.
void BM_FollowStep(benchmark::State& state) {
    LongTrack track;
    SequencerState& song = track.fixture.state;
    song.stopped.store(0);
    uint32_t position = 3072;
    song.position.store(position);
    EventListEditor& editor = eventListEditor();
    resetEventListEditor();
    editor.follow = true;
    placeEventList(song, editor);
    for (auto _ : state) {
        position += 20;
        if (position > 3072 + 20 * (kEvents / 2 - 1)) {
            position = 3072;
            editor.lastFound = nullptr;
        }
        song.position.store(position);
        placeEventList(song, editor);
        makeRows(track, editor);
    }
}
BENCHMARK(BM_FollowStep)->Unit(benchmark::kMicrosecond);

// The whole window with the list open over a track of 2 000 notes: what a repaint costs.
void BM_PaintEventList(benchmark::State& state) {
    Window* window = startBenchProgram(state);
    if (!window) return;
    SequencerState& song = *programValues().state;
    const Events notes = noteRun({.count = 1000, .lowKey = 40, .keys = 40});
    song.currentTrack = 0;
    storeRecords(song, song.currentPattern, 0, notes);
    sendMessage(window, Message::Command, kEventEditorCommand);
    processPendingMessages();
    for (auto _ : state) {
        Canvas* canvas = windowCanvas(window);
        drawMainTree(canvas, homeView().panels);
        drawLowerPanelValues(canvas, homeView().panels);
        paintOpenEventList(canvas);
        releaseCanvas(canvas);
    }
    closeProgram();
}
BENCHMARK(BM_PaintEventList)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return runWindowBenchmarks(argc, argv); }

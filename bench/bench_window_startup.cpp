// Start-up of the desktop program to its first painted window, and painting the home view.
#include <string>

#include "app/program.h"
#include "bench/window_bench.h"
#include "editors/home/home_view.h"
#include "editors/lower_panel/lower_panel_drawing.h"
#include "drawing/main_panels.h"
#include "platform/ui/canvas.h"
#include "resources/command_ids.h"

namespace {

// Times each start from a reset program state up to the first paint; closing the program is
// untimed.
void BM_StartupToFirstPaint(benchmark::State& state) {
    setModalScript(answerAtOnce);
    for (auto _ : state) {
        resetProgramState();
        Window* window = startProgram("");
        if (!window) {
            state.SkipWithError("start-up refused");
            break;
        }
        while (shell().paintCount == 0) processPendingMessages();
        state.PauseTiming();
        closeProgram();
        state.ResumeTiming();
    }
}
// Only ten iterations are run, since each one starts and closes the whole program.
BENCHMARK(BM_StartupToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PaintHomeView(benchmark::State& state) {
    Window* window = startBenchProgram(state);
    if (!window) return;
    // Arguments 0, 2 and 5 are offsets from the first zoom command.
    sendMessage(window, Message::Command, kFirstZoomCommand + state.range(0));
    processPendingMessages();
    for (auto _ : state) {
        // A fresh canvas each pass gets the panel tree and the lower panel values, the home view's
        // repaint.
        Canvas* canvas = windowCanvas(window);
        drawMainTree(canvas, homeView().panels);
        drawLowerPanelValues(canvas, homeView().panels);
        releaseCanvas(canvas);
    }
    closeProgram();
}
BENCHMARK(BM_PaintHomeView)->Arg(0)->Arg(2)->Arg(5)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return runWindowBenchmarks(argc, argv); }

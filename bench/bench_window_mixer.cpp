// The mixer: painting it whole, one pointer step of a fader drag moving 16 grouped faders,
// and the engine's turn from a pending program change to its message.
#include <chrono>
#include <thread>

#include "app/program.h"
#include "bench/window_bench.h"
#include "editors/home/home_view.h"
#include "drawing/main_layout.h"
#include "mixer/mixer_values.h"
#include "mixer/mixer_view.h"
#include "platform/ui/canvas.h"
#include "program/program_values.h"
#include "resources/command_ids.h"

namespace {

Window* startWithMixer(benchmark::State& state, int zoom) {
    Window* window = startBenchProgram(state);
    if (!window) return nullptr;
    sendMessage(window, Message::Command, kFirstZoomCommand + zoom);
    sendMessage(window, Message::Command, kMixerButton);
    processPendingMessages();
    return window;
}

void BM_PaintMixer(benchmark::State& state) {
    Window* window = startWithMixer(state, int(state.range(0)));
    if (!window) return;
    for (auto _ : state) {
        Canvas* canvas = windowCanvas(window);
        paintMixer(canvas);
        releaseCanvas(canvas);
    }
    closeProgram();
}
BENCHMARK(BM_PaintMixer)->Arg(0)->Arg(2)->Arg(5)->Unit(benchmark::kMicrosecond);

void BM_GroupFaderStep(benchmark::State& state) {
    Window* window = startWithMixer(state, int(state.range(0)));
    if (!window) return;
    MixerPortBlock& port = programValues().state->mixerPort[0];
    for (int16_t& group : port.group) group = 1;
    const LayoutUnits& units = homeView().panels.units;
    const int low = faderRangeBottom(units) - 2 * units.V, high = faderRangeBottom(units) - 4 * units.V;
    bool up = false;
    for (auto _ : state) {
        up = !up;
        faderStep(window, 0, up ? high : low, 0);
    }
    closeProgram();
}
BENCHMARK(BM_GroupFaderStep)->Arg(0)->Arg(5)->Unit(benchmark::kMicrosecond);

// From the window naming the port (the mixer's periodic update does it at the next 10-ms
// tick after an edit) to the engine having sent the program.
void BM_ProgramChangeEngineTurn(benchmark::State& state) {
    Window* window = startWithMixer(state, 0);
    if (!window) return;
    SequencerState& s = *programValues().state;
    MixerPortBlock& port = s.mixerPort[0];
    int program = 0;
    double worstMs = 0;
    for (auto _ : state) {
        program = (program + 1) % 128;
        const auto start = std::chrono::steady_clock::now();
        writeMixerValue(port, MixerRow::program, 9, program);
        s.pendingMixerPort.store(0);
        while (port.pendingProgram[9].load() != -1) {
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(1)) {
                state.SkipWithError("the engine did not answer");
                closeProgram();
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        worstMs = std::max(worstMs, ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["worst_ms"] = worstMs;
    closeProgram();
}
BENCHMARK(BM_ProgramChangeEngineTurn)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The built-in synthesizer without a JACK server to wait for.
    setenv("JACK_DEFAULT_SERVER", "tavelo-no-server", 0);
    return runWindowBenchmarks(argc, argv);
}

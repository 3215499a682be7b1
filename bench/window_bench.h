#pragma once
// What the benchmarks of the program's window share: the program started in a throwaway
// folder on the offscreen platform, every modal box answered at once.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "app/program.h"
#include "app/shell_state.h"
#include "platform/ui/modal_script.h"
#include "platform/ui/window.h"

inline ModalAnswer answerAtOnce(const ModalRequest& request) {
    return {request.kind == ModalKind::MessageBox ? 7 : 1, {}, {}};  // No to the close question
}

// The program started afresh for one benchmark; null, with the benchmark skipped, when refused.
inline Window* startBenchProgram(benchmark::State& state) {
    setModalScript(answerAtOnce);
    resetProgramState();
    Window* window = startProgram("");
    if (!window) state.SkipWithError("start-up refused");
    return window;
}

inline void closeProgram() {
    if (shell().window) sendMessage(shell().window, Message::Close);
    processPendingMessages();
}

inline int runWindowBenchmarks(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char folder[] = "/tmp/bench_window_XXXXXX";
    if (!mkdtemp(folder)) return 1;
    setenv("XDG_RUNTIME_DIR", folder, 1);
    std::filesystem::current_path(folder);
    initWindowSystem(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}

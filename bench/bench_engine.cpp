#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "driver/engine.h"

#include "state/engine_lock.h"
#include "state/exports.h"
#include "platform/midi/devices.h"
#include "platform/midi/loopback/loopback.h"
#include "platform/midi/timer.h"
#include "song/conductor_chains.h"
#include "song/song_structure.h"
#include "tests/support/chain_fixture.h"

// TIMEFUNC's cost per second of playback: a dense song (24 tracks of sixteenth notes at
// 120 bpm) on the loopback device, the engine called every 6 ms from a test clock. A fixed
// ten minutes of playback, so that bench/timefunc_cost.sh can divide callgrind's count.

namespace {

constexpr uint32_t kSongTicks = 768 * 40;  // 40 bars: more than a minute at 120 bpm
uint32_t clockMs = 1000;
uint32_t testClock() { return clockMs; }

int16_t choiceOf(int count, bool (*caps)(int, MidiDeviceCaps&), const std::string& name) {
    for (int i = 0; i < count; ++i) {
        MidiDeviceCaps entry{};
        if (caps(i, entry) && name == entry.productName) return int16_t(i + 1);
    }
    return 0;
}

// realTime: the timer's own thread and the monotonic clock, as the program runs it.
SequencerState& startDenseSong(bool realTime) {
    midi::loopback::setDevices({"Loop A", "Loop B"}, {"Loop In"});
    midi::setTimerMode(realTime ? midi::TimerMode::thread : midi::TimerMode::manual);
    midi::setClockSource(realTime ? nullptr : testClock);
    SequencerState& state = *GET_POINTER_TO_DLL_DATA();
    state = SequencerState{};
    state.segmentsRequested = 10;
    state.timerDelayMs = 6;
    state.faderController = 7;
    state.portAChoice = choiceOf(midi::outputCount(), midi::outputCaps, "Loop A");
    state.portBChoice = choiceOf(midi::outputCount(), midi::outputCaps, "Loop B");
    for (auto& player : state.trackEnabled)
        for (uint8_t& enabled : player) enabled = 1;
    INIT_FUNC_IN_DLL();
    makeConductorChains(state);
    makeEmptySong(state);
    for (int track = 0; track < kTracksPerPattern; ++track) {
        EventRecord* w = beginChain(state);
        for (uint32_t t = 3072; t < 3072 + kSongTicks; t += 48) {
            w = appendRecord(state, w, noteOn(t, uint8_t(36 + track), 100));
            w = appendRecord(state, w, noteOff(t + 24, uint8_t(36 + track)));
        }
        endChain(state, w);
        storeChain(state, 0, track, detachChain(state));
        trackSlot(state, 0, track).port = uint8_t(track % 2);
    }
    state.releaseTrackRequest.store(0);
    state.playEntry[0] = &arrangementEntry(state, 0);
    arrangementEntry(state, 0).pattern = &state.patternTable[0];
    return state;
}

void locate(SequencerState& state) {
    {
        EngineHalt halt(state);
        for (int i = 0; i < kTracksPerPattern; ++i) {
            TrackSlot& slot = trackSlot(state, 0, i);
            slot.playEvent = slot.firstEvent;
            state.trackPosition[0][i] = 3072;
        }
        state.targetPosition = 3072;
        state.position.store(3072);
        state.positionAccumulator = 3072 * kAccumulatorUnit;
        state.ticksPerBeat = 192;
        state.beatsPerBar = 4;
        state.nextDueTime = midi::msClock();
    }
    state.stopped.store(int16_t(0));
}

void BM_TimeFuncPerSecondOfPlayback(benchmark::State& bench) {
    SequencerState& state = startDenseSong(false);
    int seconds = 0;
    for (auto _ : bench) {
        bench.PauseTiming();
        if (seconds % 60 == 0) locate(state);
        midi::loopback::clearSent();
        bench.ResumeTiming();
        for (int call = 0; call < 1000 / 6; ++call) {
            clockMs += 6;
            TIMEFUNC(state.timerId.load(), 0, 0, 0, 0);
        }
        ++seconds;
    }
    bench.counters["messages_per_s"] = double(midi::loopback::sentMessages().size());
    CLEANUP_FUNC_IN_DLL();
    midi::setClockSource(nullptr);
    midi::setTimerMode(midi::TimerMode::thread);
}
constexpr int kPlaybackSeconds = 600;
BENCHMARK(BM_TimeFuncPerSecondOfPlayback)->Iterations(kPlaybackSeconds)->Unit(benchmark::kMicrosecond);

// How often the engine has to resynchronise after a stall while it plays the dense song on
// its real timer thread with both processors kept busy by other threads: seconds of
// playback from TAVELO_LOAD_SECONDS (60 when unset).
void BM_EngineResyncsUnderLoad(benchmark::State& bench) {
    const char* given = std::getenv("TAVELO_LOAD_SECONDS");
    const int seconds = given ? std::max(1, std::atoi(given)) : 60;
    std::atomic<bool> busy{true};
    std::vector<std::thread> load;
    for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i)
        load.emplace_back([&] {
            volatile uint64_t spin = 0;
            while (busy.load(std::memory_order_relaxed)) ++spin;
        });
    SequencerState& state = startDenseSong(true);
    const uint32_t before = engineResyncs();
    for (auto _ : bench) {
        for (int second = 0; second < seconds; ++second) {
            if (second % 60 == 0) locate(state);
            std::this_thread::sleep_for(std::chrono::seconds(1));
            midi::loopback::clearSent();
        }
    }
    bench.counters["resyncs"] = double(engineResyncs() - before);
    bench.counters["seconds"] = seconds;
    busy = false;
    for (std::thread& thread : load) thread.join();
    CLEANUP_FUNC_IN_DLL();
}
BENCHMARK(BM_EngineResyncsUnderLoad)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();

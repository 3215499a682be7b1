#include <benchmark/benchmark.h>

#include <string>

#include "driver/state/engine_lock.h"
#include "driver/state/exports.h"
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

SequencerState& startDenseSong() {
    midi::loopback::setDevices({"Loop A", "Loop B"}, {"Loop In"});
    midi::setTimerMode(midi::TimerMode::manual);
    midi::setClockSource(testClock);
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
    state.releaseTrackRequest = 0;
    state.playEntry[0] = &arrangementEntry(state, 0);
    arrangementEntry(state, 0).pattern = &state.patternTable[0];
    return state;
}

void locate(SequencerState& state) {
    for (int i = 0; i < kTracksPerPattern; ++i) {
        TrackSlot& slot = trackSlot(state, 0, i);
        slot.playEvent = slot.firstEvent;
        state.trackPosition[0][i] = 3072;
    }
    state.position = state.targetPosition = 3072;
    state.positionAccumulator = 3072 * 4096;
    state.ticksPerBeat = 192;
    state.beatsPerBar = 4;
    state.nextDueTime = clockMs;
    state.stopped = 0;
}

void BM_TimeFuncPerSecondOfPlayback(benchmark::State& bench) {
    SequencerState& state = startDenseSong();
    int seconds = 0;
    for (auto _ : bench) {
        bench.PauseTiming();
        if (seconds % 60 == 0) locate(state);
        midi::loopback::clearSent();
        bench.ResumeTiming();
        for (int call = 0; call < 1000 / 6; ++call) {
            clockMs += 6;
            TIMEFUNC(state.timerId, 0, 0, 0, 0);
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

}  // namespace

BENCHMARK_MAIN();

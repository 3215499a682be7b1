// Timer thread lateness against its own grid, and the cost of one short message through
// the device front to the loopback device.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/midi/devices.h"
#include "platform/midi/loopback/loopback.h"
#include "platform/midi/timer.h"

namespace {

constexpr int kSamples = 1000;
constexpr int kPeriodMs = 2;

// Nanoseconds on the monotonic clock, combined in 64 bits so the seconds term does not overflow.
int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Written by the timer callback and read by the benchmark thread. Only the first kSamples calls
// are recorded, because further calls can arrive before killTimer takes effect.
std::vector<int64_t> callTimes(kSamples);
std::atomic<int> calls;

void recordCall(uint32_t, uint32_t, uintptr_t, uintptr_t, uintptr_t) {
    // fetch_add gives each call its own index, even if calls overlap.
    int n = calls.fetch_add(1);
    if (n < kSamples) callTimes[n] = monotonicNs();
}

// Argument: threads keeping the processors busy meanwhile (0 = an idle machine).
void BM_TimerLateness(benchmark::State& state) {
    std::atomic<bool> busy{true};
    std::vector<std::thread> load;
    for (int64_t i = 0; i < state.range(0); ++i)
        load.emplace_back([&] {
            volatile uint64_t spin = 0;
            while (busy.load(std::memory_order_relaxed)) ++spin;
        });
    std::vector<double> lateUs;
    for (auto _ : state) {
        calls = 0;
        uint16_t id = midi::startPeriodicTimer(kPeriodMs, 1, recordCall, 0);
        while (calls.load() < kSamples) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        midi::killTimer(id);
        // The grid is placed at the earliest call; lateness is each call's distance behind it.
        std::vector<int64_t> offsets(kSamples);
        // Subtracting i periods lines each call up with call 0. If call 3 comes at 6.3 ms, its
        // offset is 0.3 ms, and with an earliest offset of 0.1 ms it is 200 µs late.
        for (int i = 0; i < kSamples; ++i) offsets[i] = callTimes[i] - int64_t(i) * kPeriodMs * 1000000;
        int64_t grid = *std::min_element(offsets.begin(), offsets.end());
        for (int64_t offset : offsets) lateUs.push_back(double(offset - grid) / 1000.0);
    }
    busy = false;
    for (std::thread& thread : load) thread.join();
    std::sort(lateUs.begin(), lateUs.end());
    // Indices into the sorted lateness values; with 1000 samples, p50 is element 500 and p99 is
    // element 990.
    state.counters["p50_us"] = lateUs[lateUs.size() / 2];
    state.counters["p99_us"] = lateUs[lateUs.size() * 99 / 100];
    state.counters["max_us"] = lateUs.back();
}
BENCHMARK(BM_TimerLateness)->Arg(0)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SendShortToLoopback(benchmark::State& state) {
    midi::loopback::setDevices({"Bench Out"}, {});
    int count = midi::outputCount();
    int device = -1;
    for (int i = 0; i < count; ++i) {
        MidiDeviceCaps caps{};
        if (midi::outputCaps(i, caps) && std::string(caps.productName) == "Bench Out") device = i;
    }
    MidiHandle handle = midi::openOutput(device, midi::PortRole::portA, nullptr, 0);
    uint32_t stamp = 0;
    for (auto _ : state) {
        // Each message is stamped one millisecond after the previous one.
        midi::sendShort(handle, 0x90, 60, 100, stampAtMs(stamp++));
        // Every 1024 sends, the loopback's record of sent messages is emptied untimed, so it does
        // not keep growing over the run.
        if ((stamp & 1023) == 0) {
            state.PauseTiming();
            midi::loopback::clearSent();
            state.ResumeTiming();
        }
    }
    midi::closeOutput(handle);
    midi::loopback::setDevices({}, {});
}
BENCHMARK(BM_SendShortToLoopback);

}  // namespace

BENCHMARK_MAIN();

#include "driver/device_thread.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

constexpr auto kTurn = std::chrono::milliseconds(2);
constexpr int kTurnsPerWatch = 250;  // half a second

std::thread deviceThread;
std::atomic<bool> stopping{false};

void run(SequencerState* state, DeviceThreadWork work) {
    for (int turn = 0; !stopping.load(); ++turn) {
        work.serve(*state);
        if (turn % kTurnsPerWatch == kTurnsPerWatch - 1) work.watch(*state);
        std::this_thread::sleep_for(kTurn);
    }
    work.close(*state);
}

}  // namespace

void startDeviceThread(SequencerState& state, DeviceThreadWork work) {
    stopDeviceThread();
    stopping.store(false);
    deviceThread = std::thread(run, &state, work);
}

void stopDeviceThread() {
    stopping.store(true);
    if (deviceThread.joinable()) deviceThread.join();
}

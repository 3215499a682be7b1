#include "driver/device_thread.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "driver/device_open.h"
#include "driver/jack_sync.h"

namespace {

constexpr auto kTurn = std::chrono::milliseconds(2);
constexpr int kTurnsPerWatch = 250;  // half a second

std::thread deviceThread;
std::atomic<bool> stopping{false};

void run(SequencerState* state) {
    for (int turn = 0; !stopping.load(); ++turn) {
        serveDeviceRequests(*state);
        serveJackTransport(*state);
        if (turn % kTurnsPerWatch == kTurnsPerWatch - 1) watchDevices(*state);
        std::this_thread::sleep_for(kTurn);
    }
    closeJackTransport(*state);
}

}  // namespace

void startDeviceThread(SequencerState& state) {
    stopDeviceThread();
    stopping.store(false);
    deviceThread = std::thread(run, &state);
}

void stopDeviceThread() {
    stopping.store(true);
    if (deviceThread.joinable()) deviceThread.join();
}

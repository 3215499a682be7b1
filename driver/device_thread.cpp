#include "driver/device_thread.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/midi/devices.h"

namespace {

constexpr auto kTurn = std::chrono::milliseconds(2);
// After a sound system announces a change the chosen devices are looked for at once and a
// few times more: a client is announced before it is active and its ports can be
// connected.
constexpr int kLooksAfterChange[] = {0, 10, 50, 250};
// Systems that announce nothing (a SoundFont installed meanwhile) are looked at now and then.
constexpr int kTurnsPerQuietLook = 2500;

std::thread deviceThread;
std::atomic<bool> stopping{false};

bool looksAfterChange(int turnsSinceChange) {
    for (int turns : kLooksAfterChange)
        if (turnsSinceChange == turns) return true;
    return false;
}

void run(SequencerState* state, DeviceThreadWork work, uint64_t changes) {
    int sinceChange = kLooksAfterChange[std::size(kLooksAfterChange) - 1] + 1;
    for (int turn = 1; !stopping.load(); ++turn) {
        work.serve(*state);
        const uint64_t now = midi::deviceChanges();
        if (now != changes) {
            changes = now;
            sinceChange = 0;
        }
        if (looksAfterChange(sinceChange) || turn % kTurnsPerQuietLook == 0) work.watch(*state);
        if (sinceChange <= kLooksAfterChange[std::size(kLooksAfterChange) - 1]) ++sinceChange;
        std::this_thread::sleep_for(kTurn);
    }
    work.close(*state);
}

}  // namespace

void startDeviceThread(SequencerState& state, DeviceThreadWork work, uint64_t changesSeen) {
    stopDeviceThread();
    stopping.store(false);
    deviceThread = std::thread(run, &state, work, changesSeen);
}

void stopDeviceThread() {
    stopping.store(true);
    if (deviceThread.joinable()) deviceThread.join();
}

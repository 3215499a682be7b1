#pragma once
#include <atomic>
#include <chrono>
#include <thread>
#include <cstdint>

#include "driver/state/sequencer_state.h"

// One lock between the engine and the program. The timer callback only tries it and skips
// its turn when the program holds it; the program waits for it.

inline bool tryLockEngine(SequencerState& state) {
    uint32_t expected = 0;
    return std::atomic_ref<uint32_t>(state.engineLock).compare_exchange_strong(expected, 1, std::memory_order_acquire);
}

// Waits by polling: the program and the library are separate binaries and share nothing
// but the state block, and the engine holds the lock for one short step at a time.
inline void lockEngine(SequencerState& state) {
    while (!tryLockEngine(state)) std::this_thread::sleep_for(std::chrono::microseconds(100));
}

inline void unlockEngine(SequencerState& state) {
    std::atomic_ref<uint32_t>(state.engineLock).store(0, std::memory_order_release);
}

// Halts the engine while a chain or a pointer it reads changes: takes the lock, sets
// `stopped`, and on leaving restores `stopped` and unlocks.
class EngineHalt {
public:
    explicit EngineHalt(SequencerState& state) : state_(state) {
        lockEngine(state_);
        std::atomic_ref<int16_t> stopped(state_.stopped);
        savedStopped_ = stopped.load();
        stopped.store(1);
    }
    ~EngineHalt() {
        std::atomic_ref<int16_t>(state_.stopped).store(savedStopped_);
        unlockEngine(state_);
    }
    EngineHalt(const EngineHalt&) = delete;
    EngineHalt& operator=(const EngineHalt&) = delete;

private:
    SequencerState& state_;
    int16_t savedStopped_;
};

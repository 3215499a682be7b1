#pragma once
#include <atomic>
#include <chrono>
#include <thread>
#include <cstdint>

#include "state/sequencer_state.h"

// One lock between the engine and the program. The timer callback only tries it and skips
// its turn when the program holds it; the program waits for it.

inline bool tryLockEngine(SequencerState& state) {
    uint32_t expected = 0;
    return state.engineLock.compareExchange(expected, 1);
}

// Waits by polling: the program and the library are separate binaries and share nothing
// but the state block, and the engine holds the lock for one short step at a time.
inline void lockEngine(SequencerState& state) {
    while (!tryLockEngine(state)) std::this_thread::sleep_for(std::chrono::microseconds(100));
}

inline void unlockEngine(SequencerState& state) {
    state.engineLock.store(0);
}

// Returns once no engine turn that began before the call is running, without stopping the
// engine: the lock is seen free by a read-modify-write, which orders it against the engine's
// next try. A pointer or handle the engine no longer finds may be freed afterwards.
inline void waitForEngineTurnEnd(SequencerState& state) {
    for (uint32_t expected = 0; !state.engineLock.compareExchange(expected, 0); expected = 0)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

// Halts the engine while a chain or a pointer it reads changes: takes the lock, sets
// `stopped`, and on leaving restores `stopped` and unlocks.
class EngineHalt {
public:
    explicit EngineHalt(SequencerState& state) : state_(state) {
        lockEngine(state_);
        savedStopped_ = state_.stopped.exchange(1);
    }
    ~EngineHalt() {
        state_.stopped.store(savedStopped_);
        unlockEngine(state_);
    }
    EngineHalt(const EngineHalt&) = delete;
    EngineHalt& operator=(const EngineHalt&) = delete;

private:
    SequencerState& state_;
    int16_t savedStopped_;
};

#include "driver/state/engine_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(EngineLockTest, HaltSetsStoppedAndRestoresIt) {
    for (int16_t before : {0, 1}) {
        SequencerState state{};
        state.stopped.store(before);
        {
            EngineHalt halt(state);
            EXPECT_EQ(state.stopped.load(), 1);
            EXPECT_FALSE(tryLockEngine(state));  // the timer callback skips its turn
        }
        EXPECT_EQ(state.stopped.load(), before);
        ASSERT_TRUE(tryLockEngine(state));
        unlockEngine(state);
    }
}

TEST(EngineLockTest, HaltWaitsForTheEngineStep) {
    SequencerState state{};
    ASSERT_TRUE(tryLockEngine(state));  // the engine is inside its step
    std::atomic<bool> halted{false};
    std::thread program([&] {
        EngineHalt halt(state);
        halted = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(halted.load());
    unlockEngine(state);
    program.join();
    EXPECT_TRUE(halted.load());
}

}  // namespace

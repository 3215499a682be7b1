/*
 * An EngineHalt sets stopped to 1 and holds the engine lock for its scope, waiting for an engine
 * step that already holds it, then restores the earlier stopped value. The static assertions
 * require the shared fields of SequencerState to be reached only through their atomic operations.
 * The last test requires that assigning a state carries those values over and that assigning a
 * fresh state zeroes them.
 */
#include "state/engine_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <type_traits>

namespace {

TEST(EngineLockTest, HaltSetsStoppedAndRestoresIt) {
    // Both earlier values are tried so that restoring can be told apart from clearing.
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
    // The pause only gives the thread time to run. That halted is still false shows the halt is
    // blocked on the held lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(halted.load());
    unlockEngine(state);
    program.join();
    EXPECT_TRUE(halted.load());
}

// A field the threads share is reached only through its atomic operations.
template <typename Field, typename T>
constexpr bool onlyAtomic = !std::is_convertible_v<Field, T> && !std::is_assignable_v<Field&, T>;
// A field passes only when it neither converts to nor accepts a plain value, so every use must go
// through load and store.
static_assert(onlyAtomic<decltype(SequencerState::stopped), int16_t>);
static_assert(onlyAtomic<decltype(SequencerState::position), uint32_t>);
static_assert(onlyAtomic<decltype(SequencerState::cycleOn), uint8_t>);
static_assert(onlyAtomic<decltype(SequencerState::recording), int16_t>);
static_assert(onlyAtomic<decltype(SequencerState::releaseAllRequest), uint8_t>);
static_assert(onlyAtomic<std::remove_extent_t<decltype(SequencerState::trackActivity)>, uint8_t>);

TEST(EngineLockTest, CopyingAStateCarriesItsSharedFieldsAndResettingClearsThem) {
    SequencerState state{};
    state.position.store(3072);
    state.releaseAllRequest.store(1);
    state.trackActivity[5].store(1);
    state.mixerPort[1].pendingVolume[2].store(-1);
    SequencerState copy{};
    copy = state;
    EXPECT_EQ(copy.position.load(), 3072u);
    EXPECT_EQ(copy.releaseAllRequest.load(), 1);
    EXPECT_EQ(copy.trackActivity[5].load(), 1);
    EXPECT_EQ(copy.mixerPort[1].pendingVolume[2].load(), -1);
    state = SequencerState{};
    EXPECT_EQ(state.position.load(), 0u);
    EXPECT_EQ(state.releaseAllRequest.load(), 0);
    EXPECT_EQ(state.trackActivity[5].load(), 0);
    EXPECT_EQ(state.mixerPort[1].pendingVolume[2].load(), 0);
}

}  // namespace

/*
 * Routes the library's buffer allocations through a tracking allocator, so each test can see which
 * buffers are live and can make one kind of buffer fail. trackedAllocate records each zeroed block
 * in the static liveBuffers map, and trackedRelease removes it and flags any pointer it never
 * handed out, so TearDown can expect the map to be empty. SetUp must run before the library's
 * init: it installs the allocator, the loopback devices and a manual timer, and rebuilds the state
 * block from program defaults. TearDown calls cleanup only while init is not yet undone, then puts
 * back the thread timer and clears every hook.
 */
#include "tests/driver/lifecycle_fixture.h"

#include <cstdlib>
#include <optional>

#include "driver/event_pool.h"

namespace {

std::optional<LibraryBuffer> failing;

void* trackedAllocate(size_t bytes, LibraryBuffer which) {
    // While failing names this kind, every request for it returns nullptr and nothing is recorded,
    // until failBuffer names another kind or SetUp resets it.
    if (failing == which) return nullptr;
    void* memory = std::calloc(1, bytes);
    LifecycleTest::liveBuffers()[memory] = which;
    return memory;
}

void trackedRelease(void* memory) {
    // erase returns 1 only for a recorded pointer, so freeing a foreign or already freed pointer
    // fails the test here.
    EXPECT_EQ(LifecycleTest::liveBuffers().erase(memory), 1u) << "freed a buffer it did not allocate";
    std::free(memory);
}

}  // namespace

std::map<void*, LibraryBuffer>& LifecycleTest::liveBuffers() {
    static std::map<void*, LibraryBuffer> buffers;
    return buffers;
}

void LifecycleTest::failBuffer(LibraryBuffer which) { failing = which; }

void LifecycleTest::SetUp() {
    failing.reset();
    liveBuffers().clear();
    setBufferAllocator(trackedAllocate, trackedRelease);
    midi::loopback::setDevices({"Loop A", "Loop B"}, {"Loop In"});
    midi::setTimerMode(midi::TimerMode::manual);
    midi::setTimerFault(midi::TimerFault::none);
    state = GET_POINTER_TO_DLL_DATA();
    resetToProgramDefaults();
}

void LifecycleTest::TearDown() {
    if (initialised) cleanup();
    EXPECT_TRUE(liveBuffers().empty()) << liveBuffers().size() << " buffers not freed";
    setBufferAllocator(nullptr, nullptr);
    setPoolAllocator(nullptr);
    midi::setTimerMode(midi::TimerMode::thread);
    midi::setTimerFault(midi::TimerFault::none);
    midi::setClockSource(nullptr);
    midi::loopback::setDevices({}, {});
}

void LifecycleTest::resetToProgramDefaults() {
    *state = SequencerState{};
    state->segmentsRequested = 2;
    state->timerDelayMs = 6;
    state->faderController = 7;
    state->clickOn = 1;
}

int16_t LifecycleTest::init() {
    initialised = true;
    return INIT_FUNC_IN_DLL();
}

void LifecycleTest::cleanup() {
    CLEANUP_FUNC_IN_DLL();
    initialised = false;
}

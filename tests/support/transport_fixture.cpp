/*
 * Runs each test against the library's shared state on loopback devices, with time under test
 * control. The clock is a static counter that only advance moves, and advance calls TIMEFUNC by
 * hand every kLoopbackTimerMs of it. SetUp installs the loopback devices before starting the
 * library on them. writeTrack, runUntil and playInto all move time through advance.
 */
#include "tests/support/transport_fixture.h"

#include "tests/support/loopback_library.h"

#include "state/engine_lock.h"
#include "driver/output.h"
#include "song/song_structure.h"
#include "song/timebase.h"

uint32_t TransportFixture::clockMs = 0;

namespace {

// Milliseconds since the last TIMEFUNC call; SetUp resets it so the first tick of each test comes
// after a full timer period.
uint32_t sinceCallback = 0;

uint32_t testClock() { return TransportFixture::clockMs; }

void ignorePost(uint16_t, uint32_t, uintptr_t, intptr_t) {}

}  // namespace

void TransportFixture::SetUp() {
    useLoopbackDevices(testClock);
    clockMs = 1000;
    sinceCallback = 0;
    state = GET_POINTER_TO_DLL_DATA();
    *state = SequencerState{};
    ASSERT_NO_FATAL_FAILURE(startLibraryOnLoopback(*state, "Loop A", "Loop B", "Loop In"));
    state->postMessage = ignorePost;
    state->stopped.store(1);
    state->tempoIncrement.store(engineSpeed(12000));
    // The locators span 3072 to 6144, four bars of 768 ticks.
    state->leftLocator.store(3072);
    state->rightLocator.store(3072 + 4 * 768);
}

void TransportFixture::TearDown() { releaseLoopbackDevices(*state); }

EventRecord* TransportFixture::writeTrack(int pattern, int track, const Events& records) {
    {
        EngineHalt halt(*state);
        if (!storeRecords(*state, pattern, track, records)) return nullptr;
    }
    // A stopped engine still serves the release that replacing a chain asks for.
    advance(30);
    return trackSlot(*state, pattern, track).firstEvent;
}

void TransportFixture::advance(uint32_t ms) {
    SequencerState& shared = *GET_POINTER_TO_DLL_DATA();
    for (uint32_t i = 0; i < ms; ++i) {
        ++clockMs;
        if (++sinceCallback == kLoopbackTimerMs) {
            sinceCallback = 0;
            TIMEFUNC(shared.timerId.load(), 0, 0, 0, 0);
        }
    }
}

bool TransportFixture::runUntil(uint32_t t, uint32_t limitMs) {
    for (uint32_t passed = 0; passed < limitMs; ++passed) {
        if (state->position.load() >= t) return true;
        advance(1);
    }
    return state->position.load() >= t;
}

uint32_t TransportFixture::arrivalFor(uint32_t t) const {
    // Ticks still ahead, in accumulator units, become milliseconds through ×2 / tempoIncrement;
    // the stamp is that added to nextDueTime, plus the output latency.
    const int64_t ahead = int64_t(t * kAccumulatorUnit) - int64_t(state->positionAccumulator);
    const int64_t ms = ahead * 2 / int64_t(state->tempoIncrement.load());
    return uint32_t(int64_t(state->nextDueTime) + ms) + kOutputLatencyMs;
}

void TransportFixture::playInto(uint32_t t, const std::vector<uint8_t>& bytes) {
    // Runs to 20 ticks short of t (to 0 when t ≤ 20), so tick t still lies ahead when its stamp is
    // computed.
    ASSERT_TRUE(runUntil(t > 20 ? t - 20 : 0)) << "never reached tick " << t;
    ASSERT_TRUE(midi::loopback::inject("Loop In", bytes, arrivalFor(t)));
}


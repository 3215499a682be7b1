/*
 * Sets up the library as the program runs it, but on loopback devices with a millisecond clock the
 * test controls, so a test drives the engine by moving clockMs and calling the timer callback
 * itself. Messages the library posts are captured in a static list instead of reaching a window.
 * The expected order is SetUp, startLibrary, any writeTrack calls, then startAt and tick or
 * runFor; gridTime gives the stamp a tick should carry.
 */
#include "tests/engine/engine_fixture.h"

#include "tests/support/loopback_library.h"

#include "state/engine_lock.h"
#include "driver/library_buffers.h"
#include "driver/output.h"
#include "song/song_structure.h"

// Static because testClock, a plain function handed to the loopback layer, must read it without an
// instance.
uint32_t EngineTest::clockMs = 0;

namespace {

uint32_t testClock() { return EngineTest::clockMs; }

void capturePost(uint16_t, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    EngineTest::posted().push_back({message, wParam, lParam});
}

}  // namespace

std::vector<EngineTest::Posted>& EngineTest::posted() {
    // A function-local static, so capturePost, also a plain function, can append to it; SetUp
    // clears it for each test.
    static std::vector<Posted> messages;
    return messages;
}

void EngineTest::SetUp() {
    useLoopbackDevices(testClock);
    clockMs = 1000;
    posted().clear();
    // Each test starts from a default-constructed state, so nothing carries over from the previous
    // test.
    state = GET_POINTER_TO_DLL_DATA();
    *state = SequencerState{};
}

void EngineTest::startLibrary() {
    state->clickOn = 1;
    ASSERT_NO_FATAL_FAILURE(startLibraryOnLoopback(*state, portA, portB, input));
    // The capture is installed after start-up, so only messages posted from then on are collected.
    state->postMessage = capturePost;
}

void EngineTest::TearDown() { releaseLoopbackDevices(*state); }

EventRecord* EngineTest::writeTrack(int pattern, int track, const Events& records) {
    // The engine is halted while the records replace the track's chain.
    EngineHalt halt(*state);
    EventRecord* first = storeRecords(*state, pattern, track, records);
    // Nothing plays before startAt: the release that replacing a chain asks for has nothing to do.
    state->releaseTrackRequest.store(0);
    return first;
}

void EngineTest::startAt(uint32_t t) {
    {
        EngineHalt halt(*state);
        ArrangementEntry& entry = arrangementEntry(*state, 0);
        entry.pattern = &state->patternTable[state->currentPattern];
        state->playEntry[0] = &entry;
        for (int i = 0; i < kTracksPerPattern; ++i) {
            TrackSlot& slot = entry.pattern->track[i];
            // A track with a delay starts that many ticks earlier, floored at 0: delay 10 at t =
            // 3072 places the track at 3062.
            int32_t position = int32_t(t) - slot.delay;
            if (position < 0) position = 0;
            // Only tracks with data get a play position; empty tracks keep only their tick
            // position.
            if (slot.hasData) slot.playEvent = findPlayPosition(*state, slot.firstEvent, position, slot.loopEnd);
            state->trackPosition[0][i] = uint32_t(position);
        }
        state->targetPosition = t;
        state->position.store(t);
        state->positionAccumulator = t * kAccumulatorUnit;
        state->ticksPerBeat = 192;
        state->beatsPerBar = 4;
        // Bar one starts at 3072; adding 192 * 64 = 12288, a whole number of 4-beat bars, keeps
        // the unsigned sum from wrapping for t below 3072 without changing the remainders. For t =
        // 3072 + 200 this gives tick 8 of beat 1.
        state->tickInBeat = int16_t((t + 192 * 64 - 3072) % 192);
        state->beatInBar = int16_t(((t + 192 * 64 - 3072) / 192) % 4);
        // The first step is due at once, so the first tick after startAt plays the start position.
        state->nextDueTime = clockMs;
        startMs = clockMs;
    }
    // Playback is released only after the halt has ended.
    state->stopped.store(0);
}

void EngineTest::tick(uint32_t periodMs) {
    clockMs += periodMs;
    TIMEFUNC(state->timerId.load(), 0, 0, 0, 0);
}

void EngineTest::runFor(uint32_t ms, uint32_t periodMs) {
    for (uint32_t passed = 0; passed < ms; passed += periodMs) tick(periodMs);
}

// The tick distance is turned into milliseconds, rounded to the nearest one, then the output
// latency is added, which is how the tests compare it with each message's stampMs.
uint32_t EngineTest::gridTime(uint32_t startMs, uint32_t startTick, uint32_t t, uint32_t increment) {
    // The accumulator stands at startTick ticks at startMs and gains `increment` units per 2 ms.
    const double ms = double(t - startTick) * kAccumulatorUnit * 2.0 / increment;
    return startMs + uint32_t(ms + 0.5) + kOutputLatencyMs;
}

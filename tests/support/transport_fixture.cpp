#include "tests/support/transport_fixture.h"

#include "driver/device_names.h"
#include "driver/engine_lock.h"
#include "driver/output.h"
#include "platform/midi/devices.h"
#include "platform/midi/timer.h"
#include "song/conductor_chains.h"
#include "song/song_structure.h"

uint32_t TransportFixture::clockMs = 0;

namespace {

constexpr uint32_t kPeriodMs = 6;
uint32_t sinceCallback = 0;

uint32_t testClock() { return TransportFixture::clockMs; }

void ignorePost(uint16_t, uint32_t, uintptr_t, intptr_t) {}

}  // namespace

void TransportFixture::SetUp() {
    midi::loopback::setDevices({"Loop A", "Loop B"}, {"Loop In"});
    midi::setTimerMode(midi::TimerMode::manual);
    midi::setClockSource(testClock);
    clockMs = 1000;
    sinceCallback = 0;
    state = GET_POINTER_TO_DLL_DATA();
    *state = SequencerState{};
    state->segmentsRequested = 2;
    state->timerDelayMs = kPeriodMs;
    state->faderController = 7;
    state->portAChoice = outputChoiceByName("Loop A");
    state->portBChoice = outputChoiceByName("Loop B");
    state->inputChoice = inputChoiceByName("Loop In");
    for (auto& player : state->trackEnabled)
        for (uint8_t& enabled : player) enabled = 1;
    state->beatsPerBar = 4;
    ASSERT_EQ(INIT_FUNC_IN_DLL(), 0);
    ASSERT_TRUE(makeConductorChains(*state));
    makeEmptySong(*state);
    state->playEntry[0] = &arrangementEntry(*state, 0);
    state->playEntry[1] = &arrangementEntry(*state, kParallelEntry);
    state->playEntry[2] = &arrangementEntry(*state, kTakeEntry);
    state->postMessage = ignorePost;
    state->stopped = 1;
    state->tempoIncrement = 3145;  // 120 beats per minute
    state->leftLocator = 3072;
    state->rightLocator = 3072 + 4 * 768;
    midi::loopback::clearSent();
}

void TransportFixture::TearDown() {
    if (state->timerId || state->patternTable) CLEANUP_FUNC_IN_DLL();
    midi::setTimerMode(midi::TimerMode::thread);
    midi::setClockSource(nullptr);
    midi::loopback::setDevices({}, {});
}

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
        if (++sinceCallback == kPeriodMs) {
            sinceCallback = 0;
            TIMEFUNC(shared.timerId, 0, 0, 0, 0);
        }
    }
}

bool TransportFixture::runUntil(uint32_t t, uint32_t limitMs) {
    for (uint32_t passed = 0; passed < limitMs; ++passed) {
        if (state->position >= t) return true;
        advance(1);
    }
    return state->position >= t;
}

uint32_t TransportFixture::arrivalFor(uint32_t t) const {
    const int64_t ahead = (int64_t(t) << 12) + 2048 - int64_t(state->positionAccumulator);
    const int64_t ms = ahead * 2 / int64_t(state->tempoIncrement);
    return uint32_t(int64_t(state->nextDueTime) + ms) + kOutputLatencyMs;
}

void TransportFixture::playInto(uint32_t t, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(runUntil(t > 20 ? t - 20 : 0)) << "never reached tick " << t;
    ASSERT_TRUE(midi::loopback::inject("Loop In", bytes, arrivalFor(t)));
}


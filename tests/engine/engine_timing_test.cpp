#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "driver/engine.h"
#include "driver/output.h"
#include "state/engine_lock.h"
#include "files/settings_file.h"
#include "song/arrangement.h"
#include "song/song_structure.h"
#include "song/timebase.h"
#include "song/transport_frames.h"
#include "tests/engine/engine_fixture.h"

using midi::loopback::SentMessage;

namespace {

using Bytes = std::vector<uint8_t>;

struct EngineTiming : EngineTest {
    void SetUp() override {
        EngineTest::SetUp();
        startLibrary();
    }
};

TEST_F(EngineTiming, At120BpmPlays384TicksPerSecondAbout2Point3PerCallback) {
    startAt(3072);
    tick();  // the first callback plays the start tick
    std::vector<uint32_t> perCallback;
    for (int i = 0; i < 100; ++i) {
        const uint32_t before = state->position.load();
        tick();
        perCallback.push_back(state->position.load() - before);
    }
    for (uint32_t ticks : perCallback) EXPECT_TRUE(ticks == 2 || ticks == 3) << ticks;
    double average = 0;
    for (uint32_t ticks : perCallback) average += ticks;
    EXPECT_NEAR(average / perCallback.size(), 2.3, 0.05);

    runFor(10000 - 606);
    // 384 ticks a second: ten seconds are 3840 ticks, exactly.
    EXPECT_NEAR(double(state->position.load() - 3072), 3840.0, 1.0);
}

TEST_F(EngineTiming, NothingMovesWhileStopped) {
    startAt(3072);
    state->stopped.store(1);
    runFor(600);
    EXPECT_EQ(state->position.load(), 3072u);
    EXPECT_EQ(state->positionAccumulator, 3072u * kAccumulatorUnit);
    EXPECT_EQ(state->nextDueTime, clockMs) << "the step time keeps up with the clock";
    EXPECT_TRUE(sentTo("Loop A").empty());
}

// Every note is stamped with its tick's ideal time plus the output latency, whatever the
// timer period and however late a callback runs within the output latency.
TEST_F(EngineTiming, StampsFollowTheTempoGridAtAnyCallbackPattern) {
    Events notes;
    for (uint32_t t = 3072; t < 3072 + 1920; t += 48) notes.push_back(noteOn(t, 60, 100));
    writeTrack(0, 0, notes);

    const std::vector<std::vector<uint32_t>> patterns = {{6}, {1}, {20}, {3, 17, 1, 9, 20, 2}};
    for (const auto& periods : patterns) {
        midi::loopback::clearSent();
        startAt(3072);
        for (size_t i = 0; clockMs - startMs < 2600; ++i) tick(periods[i % periods.size()]);
        const auto sent = sentWithStatus("Loop A", 0x90);
        ASSERT_GE(sent.size(), 20u);
        for (size_t k = 0; k < sent.size(); ++k) {
            EXPECT_EQ(sent[k].stampMs, gridTime(startMs, 3072, 3072 + 48 * uint32_t(k))) << "note " << k;
            // To the microsecond: a 16th at 120 bpm is 125 ms.
            const double idealUs = (startMs + kOutputLatencyMs) * 1000.0 + 125000.0 * double(k);
            EXPECT_NEAR(double(sent[k].stampUs), idealUs, 1.0) << "note " << k;
        }
    }
}

// A callback comes up to one timer period after the step it serves, a few milliseconds more
// on a loaded machine: at any period the dialog allows that is no stall. Held up beyond a
// period and the output latency it is one.
TEST_F(EngineTiming, TheStallThresholdFollowsTheTimerPeriod) {
    writeTrack(0, 0, {noteOn(3072, 60, 100), noteOff(3072 + 3000, 60)});
    const struct {
        uint16_t periodMs;
        uint32_t lateMs;  // the one late callback, beyond its period
        bool stall;
    } cases[] = {
        {1, 4, false}, {6, 4, false}, {19, 4, false}, {20, 4, false}, {20, 12, false},
        {1, kOutputLatencyMs + 8, true}, {20, kOutputLatencyMs + 8, true},
    };
    for (const auto& k : cases) {
        state->timerDelayMs = k.periodMs;
        startAt(3072);
        runFor(200, k.periodMs);
        const uint32_t resyncsBefore = engineResyncs();
        for (int i = 0; i < 10; ++i) {
            tick(k.periodMs + (i % 2 ? k.lateMs : 0));
            tick(k.periodMs);
        }
        EXPECT_EQ(engineResyncs() - resyncsBefore, k.stall ? 5u : 0u)
            << "period " << k.periodMs << " ms, late by " << k.lateMs << " ms";
    }
}

// A callback held up longer than the output latency (a frozen machine, a held lock) does
// not play the missed stretch in a burst: what was sounding ends, the notes whose time has
// passed are not sent, and the song goes on from the present on its grid.
TEST_F(EngineTiming, AStallIsFollowedByTheSongFromThePresentNotByABurst) {
    Events notes{noteOn(3072, 30)};
    for (uint32_t t = 3072; t < 3072 + 3000; t += 24) {
        notes.push_back(noteOn(t, 70));
        notes.push_back(noteOff(t + 12, 70));
    }
    notes.push_back(noteOff(3072 + 3000, 30));
    writeTrack(0, 0, notes);
    startAt(3072);
    runFor(300);
    const uint32_t resyncsBefore = engineResyncs();
    midi::loopback::clearSent();

    clockMs += 500;
    TIMEFUNC(state->timerId.load(), 0, 0, 0, 0);
    const uint64_t nowUs = uint64_t(clockMs) * 1000;
    EXPECT_EQ(engineResyncs(), resyncsBefore + 1);
    const auto afterStall = sentTo("Loop A");
    size_t noteOns = 0;
    for (const auto& m : afterStall) {
        if (m.bytes[0] != 0x90 || m.bytes[2] == 0) continue;
        ++noteOns;
        EXPECT_GE(m.stampUs, nowUs) << "a note sent late, key " << int(m.bytes[1]);
    }
    EXPECT_LE(noteOns, 1u) << "the last 20 ms only";
    const auto heldEnds = std::count_if(afterStall.begin(), afterStall.end(), [&](const SentMessage& m) {
        return m.bytes == Bytes{0x80, 30, 64} && m.stampUs <= nowUs;
    });
    EXPECT_EQ(heldEnds, 1) << "the held note ends at once";

    midi::loopback::clearSent();
    runFor(600);
    const auto resumed = sentWithStatus("Loop A", 0x90);
    ASSERT_GE(resumed.size(), 10u);
    for (const auto& m : resumed) {
        if (m.bytes[2] == 0) continue;
        const double tick = 3072 + (double(m.stampUs) / 1000 - kOutputLatencyMs - startMs) * 384 / 1000;
        EXPECT_NEAR(std::remainder(tick - 3072, 24.0), 0.0, 0.01) << "on the grid, no shift";
    }
}

TEST_F(EngineTiming, SmallSongGivesItsBytesAndStampsOnBothPorts) {
    writeTrack(0, 0, {makeRecord(0xC0, 3072, 5), controller(3072, 7, 90), noteOn(3072, 60, 100), noteOff(3264, 60),
                      noteOn(3264, 64, 80), noteOff(3456, 64)});
    writeTrack(0, 1, {noteOn(3168, 36, 127, 9), noteOff(3200, 36, 9)});
    trackSlot(*state, 0, 1).port = 1;
    trackSlot(*state, 0, 1).channel = 16;
    trackSlot(*state, 0, 0).channel = 2;
    startAt(3072);
    runFor(1200);

    struct Expected {
        const char* device;
        Bytes bytes;
        uint32_t tick;
    };
    const Expected expected[] = {
        {"Loop A", {0xC2, 5}, 3072},         {"Loop A", {0xB2, 7, 90}, 3072},    {"Loop A", {0x92, 60, 100}, 3072},
        {"Loop B", {0x99, 36, 127}, 3168},   {"Loop B", {0x89, 36, 64}, 3200},   {"Loop A", {0x82, 60, 64}, 3264},
        {"Loop A", {0x92, 64, 80}, 3264},    {"Loop A", {0x82, 64, 64}, 3456},
    };
    const auto sent = midi::loopback::sentMessages();
    ASSERT_EQ(sent.size(), std::size(expected));
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].device, expected[i].device) << i;
        EXPECT_EQ(sent[i].bytes, expected[i].bytes) << i;
        EXPECT_EQ(sent[i].stampMs, gridTime(startMs, 3072, expected[i].tick)) << i;
    }
    EXPECT_EQ(state->channelMeter[0].noteSeen[2].load(), 1);
    EXPECT_EQ(state->channelMeter[1].noteSeen[9].load(), 1);
    EXPECT_EQ(state->mixerPort[0].sentVolume[2].load(), 90);
    EXPECT_EQ(state->mixerPort[0].sentProgram[2].load(), 5);
}

TEST_F(EngineTiming, ReachingTheLastTickStopsTheTransport) {
    startAt(0xFF000 - 10);
    runFor(60);
    EXPECT_EQ(state->endReached.load(), 1);
    EXPECT_EQ(state->stopped.load(), 1);
    EXPECT_LE(state->position.load(), 0xFF001u);
}

TEST_F(EngineTiming, TempoRecordsChangeTheIncrementAndTheNoteSpacing) {
    // The tempo chain's block: 120 at tick 0, then 60 at 3264.
    EventRecord* first = state->tempoTrack.firstEvent;
    first[1] = makeRecord(kStatusTempo, 3264, 60);
    first[2] = makeRecord(kStatusEndOfTrack, 0);
    state->tempoTrack.playEvent = &first[1];
    state->tempoTrackOn = 1;
    writeTrack(0, 0, {noteOn(3168, 60), noteOn(3264, 62), noteOn(3360, 64)});
    startAt(3072);
    runFor(1500);

    EXPECT_EQ(state->currentTempo.load(), 60);
    EXPECT_EQ(state->tempoIncrement.load(), engineSpeed(6000));
    const auto sent = sentWithStatus("Loop A", 0x90);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_NEAR(double(sent[1].stampMs - sent[0].stampMs), 250.0, 1.0);
    EXPECT_NEAR(double(sent[2].stampMs - sent[1].stampMs), 500.0, 1.0);
}

// The tempo map of the exact-grid tests: 120, then 97, 33, 250 and 120 again, on ticks that
// fall between the engine's 2-ms steps.
struct TempoMap {
    uint32_t tick;
    uint8_t bpm;
};
constexpr TempoMap kTempoChanges[] = {{3072 + 101, 97}, {3072 + 233, 33}, {3072 + 290, 250}, {3072 + 555, 120}};

// Writes kTempoChanges after the tempo chain's first record (120 at tick 0) and turns the
// tempo track on; gives the chain's first record.
EventRecord* useTempoChanges(SequencerState& state) {
    EventRecord* first = state.tempoTrack.firstEvent;
    for (size_t i = 0; i < std::size(kTempoChanges); ++i)
        first[i + 1] = makeRecord(kStatusTempo, kTempoChanges[i].tick, kTempoChanges[i].bpm);
    first[std::size(kTempoChanges) + 1] = makeRecord(kStatusEndOfTrack, 0);
    state.tempoTrackOn = 1;
    return first;
}

// Nanoseconds from bar 1 to tick t through the song's tempo map.
double exactNs(const SequencerState& state, uint32_t t) { return double(frameOfTick(state, t, 1000000000)); }

// Every note's stamp is its tick's time on the exact grid of the tempo map, to the
// microsecond, at every timer period and however far the song has played: nothing of a
// tempo change's step or of a fraction of a tick is lost.
TEST_F(EngineTiming, StampsStayOnTheExactGridAcrossTempoChangesAtEveryPeriod) {
    EventRecord* first = useTempoChanges(*state);
    Events notes;
    for (uint32_t t = 3072; t < 3072 + 1536; t += 48) notes.push_back(noteOn(t, 60, 100));
    writeTrack(0, 0, notes);

    for (const uint32_t period : {1u, 2u, 6u, 7u, 13u, 20u}) {
        midi::loopback::clearSent();
        state->timerDelayMs = uint16_t(period);
        state->tempoTrack.playEvent = &first[1];
        state->tempoIncrement.store(engineSpeed(12000));
        startAt(3072);
        while (state->position.load() < 3072 + 1536) tick(period);
        const auto sent = sentWithStatus("Loop A", 0x90);
        ASSERT_EQ(sent.size(), notes.size()) << period << " ms";
        for (size_t k = 0; k < sent.size(); ++k) {
            const double idealUs = (startMs + kOutputLatencyMs) * 1000.0 + exactNs(*state, 3072 + 48 * uint32_t(k)) / 1000;
            EXPECT_NEAR(double(sent[k].stampUs), idealUs, 2.0) << period << " ms, note " << k;
        }
    }
}

// The song's fixed tempo, in hundredths of a beat per minute, from the slowest to the fastest.
TEST_F(EngineTiming, FixedTempoStampsAreOnTheExactGridAtEveryTempo) {
    Events notes;
    for (uint32_t t = 3072; t < 3072 + 4 * 48; t += 48) notes.push_back(noteOn(t, 60, 100));
    writeTrack(0, 0, notes);
    for (const int hundredths : {100, 3300, 9700, 11933, 12000, 25000}) {
        midi::loopback::clearSent();
        state->tempoIncrement.store(engineSpeed(hundredths));
        startAt(3072);
        while (state->position.load() < 3072 + 4 * 48) tick(6);
        const auto sent = sentWithStatus("Loop A", 0x90);
        ASSERT_EQ(sent.size(), notes.size()) << hundredths;
        const double usPerTick = 60e6 * 100 / hundredths / 192;
        for (size_t k = 0; k < sent.size(); ++k)
            EXPECT_NEAR(double(sent[k].stampUs), (startMs + kOutputLatencyMs) * 1000.0 + 48.0 * double(k) * usPerTick, 1.0)
                << hundredths << ", note " << k;
    }
}

// A cycle with tempo changes inside it runs pass after pass on the same exact grid: the part of
// a tick run past the right locator carries over at the tempo of the left one.
TEST_F(EngineTiming, CyclePassesStayOnTheExactGrid) {
    constexpr uint32_t kLeft = 3072, kRight = 3072 + 768;
    useTempoChanges(*state);
    Events notes;
    for (uint32_t t = kLeft; t < kRight; t += 48) notes.push_back(noteOn(t, 60, 100));
    writeTrack(0, 0, notes);
    state->leftLocator.store(kLeft);
    state->rightLocator.store(kRight);
    state->cycleOn.store(1);
    startAt(kLeft);
    {
        EngineHalt halt(*state);
        locateSong(*state, kLeft);
        storeCycleStart(*state);
    }
    constexpr int kPasses = 5;
    const double passNs = exactNs(*state, kRight) - exactNs(*state, kLeft);
    while (clockMs - startMs < uint32_t(kPasses * passNs / 1e6)) tick(7);
    const auto sent = sentWithStatus("Loop A", 0x90);
    ASSERT_GE(sent.size(), notes.size() * (kPasses - 1));
    for (size_t k = 0; k < sent.size(); ++k) {
        const size_t pass = k / notes.size(), n = k % notes.size();
        const double ns = double(pass) * passNs + exactNs(*state, kLeft + 48 * uint32_t(n)) - exactNs(*state, kLeft);
        EXPECT_NEAR(double(sent[k].stampUs), (startMs + kOutputLatencyMs) * 1000.0 + ns / 1000, 2.0)
            << "pass " << pass << ", note " << n;
    }
}

// Playing through a tempo event and locating past it must give the engine the same speed,
// or the song's timing depends on where playback started.
TEST_F(EngineTiming, PlayingThroughATempoEventRunsAtTheSpeedLocatingPastItGives) {
    constexpr uint32_t kChange = 3080;
    EventRecord* first = state->tempoTrack.firstEvent;
    first[2] = makeRecord(kStatusEndOfTrack, 0);
    state->tempoTrackOn = 1;
    for (int period = kMinTimerDelayMs; period <= kMaxTimerDelayMs; ++period) {
        state->timerDelayMs = uint16_t(period);
        // Tempo records hold a byte: every tempo a record can carry.
        for (int bpm = 1; bpm <= 255; ++bpm) {
            first[1] = makeRecord(kStatusTempo, kChange, uint8_t(bpm));
            uint32_t located = 0;
            {
                EngineHalt halt(*state);
                locateSong(*state, kChange + 1);
                located = state->tempoIncrement.load();
                locateSong(*state, 3072);
            }
            startAt(3072);
            for (int i = 0; i < 1000 && state->position.load() <= kChange; ++i) tick(uint32_t(period));
            ASSERT_GT(state->position.load(), kChange) << "period " << period << " ms, " << bpm << " bpm";
            EXPECT_EQ(state->currentTempo.load(), bpm);
            EXPECT_EQ(state->tempoIncrement.load(), located) << "period " << period << " ms, " << bpm << " bpm";
        }
    }
}

}  // namespace

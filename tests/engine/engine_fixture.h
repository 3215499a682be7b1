#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "state/exports.h"
#include "platform/midi/loopback/loopback.h"
#include "tests/support/chain_fixture.h"
#include "tests/support/sent_messages.h"

// The library started as the program starts it, on loopback devices ("Loop A" as port A,
// "Loop B" as port B, "Loop In" as the input), a manual timer and a test clock. The test
// moves the clock and calls TIMEFUNC itself.
struct EngineTest : ::testing::Test {
    SequencerState* state = nullptr;
    static uint32_t clockMs;

    struct Posted {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
    };
    static std::vector<Posted>& posted();

    void SetUp() override;
    void TearDown() override;

    // Device choices before start-up; "" = No device.
    std::string portA = "Loop A", portB = "Loop B", input = "Loop In";
    void startLibrary();

    // Makes the records the chain of a track of the library's song.
    EventRecord* writeTrack(int pattern, int track, const Events& records);
    // Positions everything at t as the transport's locate does in pattern mode (pattern
    // currentPattern through arrangement entry 0) and starts playback.
    void startAt(uint32_t t);
    // Moves the clock by `periodMs` and calls TIMEFUNC, until `ms` have passed.
    void runFor(uint32_t ms, uint32_t periodMs = 6);
    void tick(uint32_t periodMs = 6);

    // Ideal time of tick t for a transport started at startTick at startMs, at 120 bpm.
    static uint32_t gridTime(uint32_t startMs, uint32_t startTick, uint32_t t, uint32_t increment = 12000);

    uint32_t startMs = 0;  // clock when startAt ran
};

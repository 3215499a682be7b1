#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "state/exports.h"
#include "platform/midi/loopback/loopback.h"
#include "tests/support/chain_fixture.h"
#include "tests/support/sent_messages.h"

// The library on loopback devices ("Loop A", "Loop B", "Loop In"), a manual timer and a
// test clock, as the program starts it. Time passes only when the test (or the program
// code waiting through `advance`) moves the clock and runs TIMEFUNC.
struct TransportFixture : ::testing::Test {
    SequencerState* state = nullptr;
    static uint32_t clockMs;

    void SetUp() override;
    void TearDown() override;

    // Makes the records the chain of a track of the library's song.
    EventRecord* writeTrack(int pattern, int track, const Events& records);
    // Moves the clock by 1 ms steps, running TIMEFUNC every timer period.
    static void advance(uint32_t ms);
    // Runs until the song position reaches t or `limitMs` have passed; false on the limit.
    bool runUntil(uint32_t t, uint32_t limitMs = 600000);

    // The millisecond stamp of bytes played on song tick t, at the engine's present speed.
    uint32_t arrivalFor(uint32_t t) const;
    // Hands the bytes to the loopback input as if played at song tick t.
    void playInto(uint32_t t, const std::vector<uint8_t>& bytes);
};

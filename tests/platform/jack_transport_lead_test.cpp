#include <gtest/gtest.h>

#include "platform/midi/jack/jack_transport.h"

namespace {

constexpr uint32_t kRate = 48000;

// The song at tick 3072 + 768 (bar 2 of 4/4) is heard at frame 96000; at 120 quarter notes
// a minute a bar is 2 s, and before the change at bar 2 the song went at 60.
midi::LeadPosition barTwo() {
    midi::LeadPosition lead;
    lead.frame = 96000;
    lead.tick = 3072 + 768;
    lead.barStartTick = 3072 + 768;
    lead.bar = 2;
    lead.quartersPerMinute = 120;
    lead.tempoChangeTick = 3072 + 768;
    lead.earlierQuartersPerMinute = 60;
    return lead;
}

// The timebase master's answer for a cycle's frame: carried on from the song's last place,
// across beats and bars, and back across a tempo change in the earlier tempo.
TEST(JackTransportLead, BarBeatTickCarriedToTheCyclesFrame) {
    const struct {
        uint32_t frame;
        int32_t bar, beat, tick;
        double quartersPerMinute;
    } cases[] = {
        {96000, 2, 1, 0, 120},
        {96000 + 24000, 2, 2, 0, 120},       // half a second: one beat at 120
        {96000 + 36000, 2, 2, 96, 120},
        {96000 + 96000, 3, 1, 0, 120},       // a whole bar on
        {96000 + 96000 + 6000, 3, 1, 48, 120},
        {96000 - 48000, 1, 4, 0, 60},        // a second back: one beat at 60
        {96000 - 24000, 1, 4, 96, 60},
    };
    for (const auto& k : cases) {
        const midi::jack::BarBeatTick at = midi::jack::leadBarBeatTick(barTwo(), k.frame, kRate);
        EXPECT_EQ(at.bar, k.bar) << k.frame;
        EXPECT_EQ(at.beat, k.beat) << k.frame;
        EXPECT_EQ(at.tick, k.tick) << k.frame;
        EXPECT_DOUBLE_EQ(at.quartersPerMinute, k.quartersPerMinute) << k.frame;
        EXPECT_DOUBLE_EQ(at.barStartTick, double(at.bar - 1) * 768) << k.frame;
    }
}

TEST(JackTransportLead, ThreeEightBeatsAreEighths) {
    midi::LeadPosition lead = barTwo();
    lead.tempoChangeTick = 0;
    lead.beatsPerBar = 3;
    lead.beatType = 8;
    lead.ticksPerBeat = 96;
    lead.barStartTick = lead.tick;
    // 120 quarters a minute = 384 ticks a second: 0.5 s is 192 ticks, two eighths.
    const midi::jack::BarBeatTick at = midi::jack::leadBarBeatTick(lead, 96000 + 24000, kRate);
    EXPECT_EQ(at.bar, 2);
    EXPECT_EQ(at.beat, 3);
    EXPECT_EQ(at.tick, 0);
    const midi::jack::BarBeatTick next = midi::jack::leadBarBeatTick(lead, 96000 + 36000, kRate);
    EXPECT_EQ(next.bar, 3) << "three eighths make the bar";
    EXPECT_EQ(next.beat, 1);
}

}  // namespace

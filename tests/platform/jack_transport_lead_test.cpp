#include <gtest/gtest.h>

#include "platform/midi/jack/jack_transport.h"
#include "platform/midi/jack/seq_box.h"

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
        const midi::jack::BarBeatTick at = midi::jack::leadBarBeatTick(barTwo(), k.frame, kRate, true);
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
    const midi::jack::BarBeatTick at = midi::jack::leadBarBeatTick(lead, 96000 + 24000, kRate, true);
    EXPECT_EQ(at.bar, 2);
    EXPECT_EQ(at.beat, 3);
    EXPECT_EQ(at.tick, 0);
    const midi::jack::BarBeatTick next = midi::jack::leadBarBeatTick(lead, 96000 + 36000, kRate, true);
    EXPECT_EQ(next.bar, 3) << "three eighths make the bar";
    EXPECT_EQ(next.beat, 1);
}

// The engine publishes the first tick of a bar in 3/4 after a bar of 4/4; a cycle that
// comes a little before that frame still belongs to the 4/4 bar and says so, with its meter.
TEST(JackTransportLead, FrameBeforeAMeterChangeIsInTheEarlierBar) {
    midi::LeadPosition lead = barTwo();
    lead.tempoChangeTick = 0;
    lead.beatsPerBar = 3;
    const struct {
        uint32_t frame;
        int32_t bar, beat, tick, beatsPerBar;
    } cases[] = {
        {96000 - 96000, 1, 1, 0, 4},
        {96000 - 12000, 1, 4, 96, 4},
        {96000 - 125, 1, 4, 191, 4},  // a tick before the change
        {96000, 2, 1, 0, 3},
        {96000 + 72000, 3, 1, 0, 3},  // three beats make the new bar
    };
    int32_t previous = 0;
    for (const auto& k : cases) {
        const midi::jack::BarBeatTick at = midi::jack::leadBarBeatTick(lead, k.frame, kRate, true);
        EXPECT_EQ(at.bar, k.bar) << k.frame;
        EXPECT_EQ(at.beat, k.beat) << k.frame;
        EXPECT_EQ(at.tick, k.tick) << k.frame;
        EXPECT_EQ(at.beatsPerBar, k.beatsPerBar) << k.frame;
        EXPECT_EQ(at.ticksPerBeat, 192) << k.frame;
        const int32_t order = (at.bar * 32 + at.beat) * 1000 + at.tick;
        EXPECT_GT(order, previous) << k.frame << ": never backwards";
        previous = order;
    }
}

// A standing transport is where the song stands, whatever frame it stopped at: the frame the
// song started from does not count.
TEST(JackTransportLead, StandingTransportIsAtTheSongsPosition) {
    midi::LeadPosition lead = barTwo();
    lead.tempoChangeTick = 0;
    lead.frame = 0;  // the song began rolling at frame 0 and stopped in bar 2
    const midi::jack::BarBeatTick at = midi::jack::leadBarBeatTick(lead, 96000, kRate, false);
    EXPECT_EQ(at.bar, 2);
    EXPECT_EQ(at.beat, 1);
    EXPECT_EQ(at.tick, 0);
}

// Before the song has told the client anything, the client answers with a whole position.
TEST(JackTransportLead, UnwrittenPositionIsAWholeOne) {
    const midi::jack::SeqBox<midi::LeadPosition> box;  // as the client holds it when it opens
    const midi::jack::BarBeatTick at = midi::jack::leadBarBeatTick(box.read(), 0, kRate, false);
    EXPECT_GE(at.bar, 1);
    EXPECT_EQ(at.beatsPerBar, 4);
    EXPECT_EQ(at.beatType, 4);
    EXPECT_EQ(at.ticksPerBeat, 192);
    EXPECT_GT(at.quartersPerMinute, 0);
}

}  // namespace

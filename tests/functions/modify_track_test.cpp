/*
 * Tests modifyTrack, which changes the channel, transpose, velocity, compression and quantize of
 * the events between two ticks, each change only when its switch is on. Each row rewrites track 2
 * and applies one settings object. Note-offs follow their note-ons, and the system-exclusive
 * record appended to every expectation is never changed. Separate tests trace compression values
 * and repeated quantizing of the same track.
 */
#include <gtest/gtest.h>

#include "functions/modify_track/modify_track.h"
#include "tests/functions/function_fixture.h"

namespace {

// A note before the locators whose note-off lies inside them, two notes inside, a
// polyphonic pressure, a controller and a system-exclusive message.
Events modifyTrackEvents() {
    return joined({records({{0x90, 3000, 120, 100}, {0x90, 3072, 60, 20}, {0xA0, 3080, 60, 40},
                            {0x80, 3100, 120, 64}, {0x90, 3110, 64, 1}, {0xB0, 3120, 7, 90},
                            {0x80, 3150, 60, 64}, {0x80, 3200, 64, 64}}),
                   sysexRecords(3300, std::vector<uint8_t>{0x41, 0xF7})});
}

// Starts from default settings and lets a lambda set a few fields. The lambdas capture nothing, so
// they convert to this function pointer.
ModifyTrackSettings only(void (*set)(ModifyTrackSettings&)) {
    ModifyTrackSettings s;
    set(s);
    return s;
}

struct ModifyCase {
    const char* name;
    ModifyTrackSettings settings;
    uint32_t from;
    uint32_t to;
    Evs expected;
};

struct ModifyTrackTest : ::testing::Test, FunctionFixture {};

TEST_F(ModifyTrackTest, EachRowChangesNoteOnsWithTheirNoteOffsAndTheChannelMessages) {
    const Ev sysex{0xF0, 3300, 0x41, 0xF7};
    // The transpose row clamps 120 + 12 at 127 for both the note and its note-off at 3100, and the
    // pressure on key 60 follows to 72. In the range starting at 3072, note 120 at 3000 lies
    // outside, so its note-off at 3100 stays 120 even though it is inside. Velocity changes touch
    // note-ons only: the pressure value 40 and the note-off velocities 64 stay. Compression comes
    // before the velocity offset: 100 ends at 6, where lowering first (100 − 60 = 40) and then
    // pulling towards 64 would land far higher.
    const ModifyCase cases[] = {
        {"all switches off", only([](ModifyTrackSettings& s) { s.channel = 9; s.transpose = 12; }), 0, kLastTick,
         {{0x90, 3000, 120, 100}, {0x90, 3072, 60, 20}, {0xA0, 3080, 60, 40}, {0x80, 3100, 120, 64},
          {0x90, 3110, 64, 1}, {0xB0, 3120, 7, 90}, {0x80, 3150, 60, 64}, {0x80, 3200, 64, 64}}},
        {"channel 10", only([](ModifyTrackSettings& s) { s.channel = 9; s.channelOn = true; }), 0, kLastTick,
         {{0x99, 3000, 120, 100}, {0x99, 3072, 60, 20}, {0xA9, 3080, 60, 40}, {0x89, 3100, 120, 64},
          {0x99, 3110, 64, 1}, {0xB9, 3120, 7, 90}, {0x89, 3150, 60, 64}, {0x89, 3200, 64, 64}}},
        {"transpose +12 clamps at 127; pressure follows", only([](ModifyTrackSettings& s) { s.transpose = 12; s.transposeOn = true; }),
         0, kLastTick,
         {{0x90, 3000, 127, 100}, {0x90, 3072, 72, 20}, {0xA0, 3080, 72, 40}, {0x80, 3100, 127, 64},
          {0x90, 3110, 76, 1}, {0xB0, 3120, 7, 90}, {0x80, 3150, 72, 64}, {0x80, 3200, 76, 64}}},
        {"a note-off whose note-on lies before the range stays", only([](ModifyTrackSettings& s) { s.transpose = -12; s.transposeOn = true; }),
         3072, kLastTick,
         {{0x90, 3000, 120, 100}, {0x90, 3072, 48, 20}, {0xA0, 3080, 48, 40}, {0x80, 3100, 120, 64},
          {0x90, 3110, 52, 1}, {0xB0, 3120, 7, 90}, {0x80, 3150, 48, 64}, {0x80, 3200, 52, 64}}},
        {"velocity +127 stops at 127", only([](ModifyTrackSettings& s) { s.velocity = 127; s.velocityOn = true; }), 0, kLastTick,
         {{0x90, 3000, 120, 127}, {0x90, 3072, 60, 127}, {0xA0, 3080, 60, 40}, {0x80, 3100, 120, 64},
          {0x90, 3110, 64, 127}, {0xB0, 3120, 7, 90}, {0x80, 3150, 60, 64}, {0x80, 3200, 64, 64}}},
        {"velocity -99 never reaches 0", only([](ModifyTrackSettings& s) { s.velocity = -99; s.velocityOn = true; }), 0, kLastTick,
         {{0x90, 3000, 120, 1}, {0x90, 3072, 60, 1}, {0xA0, 3080, 60, 40}, {0x80, 3100, 120, 64},
          {0x90, 3110, 64, 1}, {0xB0, 3120, 7, 90}, {0x80, 3150, 60, 64}, {0x80, 3200, 64, 64}}},
        {"compress 1", only([](ModifyTrackSettings& s) { s.compress = 1; s.compressOn = true; }), 0, kLastTick,
         {{0x90, 3000, 120, 82}, {0x90, 3072, 60, 42}, {0xA0, 3080, 60, 40}, {0x80, 3100, 120, 64},
          {0x90, 3110, 64, 32}, {0xB0, 3120, 7, 90}, {0x80, 3150, 60, 64}, {0x80, 3200, 64, 64}}},
        {"compress before velocity", only([](ModifyTrackSettings& s) { s.compress = 4; s.compressOn = true; s.velocity = -60; s.velocityOn = true; }),
         0, kLastTick,
         {{0x90, 3000, 120, 6}, {0x90, 3072, 60, 1}, {0xA0, 3080, 60, 40}, {0x80, 3100, 120, 64},
          {0x90, 3110, 64, 1}, {0xB0, 3120, 7, 90}, {0x80, 3150, 60, 64}, {0x80, 3200, 64, 64}}},
        {"right locator before the left: nothing", only([](ModifyTrackSettings& s) { s.channel = 3; s.channelOn = true; }), 3200, 3072,
         {{0x90, 3000, 120, 100}, {0x90, 3072, 60, 20}, {0xA0, 3080, 60, 40}, {0x80, 3100, 120, 64},
          {0x90, 3110, 64, 1}, {0xB0, 3120, 7, 90}, {0x80, 3150, 60, 64}, {0x80, 3200, 64, 64}}},
    };
    for (const ModifyCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeTrack(0, 2, modifyTrackEvents());
        modifyTrack(state, c.settings, QuantizeSettings{}, c.from, c.to, 0, 2);
        // The system-exclusive record is added to each expectation here, since no row changes it.
        Evs expected = c.expected;
        expected.push_back(sysex);
        EXPECT_EQ(events(0, 2), expected);
        EXPECT_TRUE(consistent());
    }
}

TEST_F(ModifyTrackTest, CompressPullsVelocitiesTowards64) {
    const struct {
        int compress;
        int velocity;
        int expected;
    } cases[] = {{1, 100, 82}, {1, 20, 42}, {4, 127, 67}, {4, 1, 60}, {0, 1, 1}};
    for (const auto& c : cases) {
        // Puts both inputs in one trace number, for example 4127 for compress 4 and velocity 127.
        SCOPED_TRACE(c.compress * 1000 + c.velocity);
        writeTrack(0, 0, records({{0x90, 3072, 60, uint8_t(c.velocity)}, {0x80, 3100, 60, 64}}));
        ModifyTrackSettings s;
        s.compress = c.compress;
        s.compressOn = true;
        modifyTrack(state, s, QuantizeSettings{}, 0, kLastTick, 0, 0);
        EXPECT_EQ(events(0, 0)[0].data2, c.expected);
    }
}

TEST_F(ModifyTrackTest, QuantizeStartsFromThePlayedPositionsAndNoTakesThemBack) {
    // The note lies 90 ticks past 3072. The controller at 3163 is not moved by quantizing, so the
    // sorted order changes when the note moves past it.
    writeTrack(0, 0, records({{0x90, 3162, 60, 90}, {0x80, 3250, 60, 64}, {0xB0, 3163, 7, 1}}));
    const struct {
        int value;
        Evs expected;
    } steps[] = {
        {6, {{0xB0, 3163, 7, 1}, {0x90, 3200, 60, 90}, {0x80, 3288, 60, 64}}},
        // From where it was played (90 past the bar), not from 3200, which is nearer 3264.
        {4, {{0x90, 3072, 60, 90}, {0x80, 3160, 60, 64}, {0xB0, 3163, 7, 1}}},
        {kNoQuantize, {{0x90, 3162, 60, 90}, {0xB0, 3163, 7, 1}, {0x80, 3250, 60, 64}}},
    };
    ModifyTrackSettings s;
    s.quantizeOn = true;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.value);
        s.quantize = step.value;
        modifyTrack(state, s, QuantizeSettings{}, 0, kLastTick, 0, 0);
        EXPECT_EQ(events(0, 0), step.expected);
        EXPECT_TRUE(consistent());
    }
}

}  // namespace

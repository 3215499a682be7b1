/*
 * Drives changeNoteLength and pushTrack through the function fixture and compares the events of
 * one track with expected lists. Every table case rewrites the track before its call, so no case
 * sees another case's result. Each case ends by checking the pool with consistent().
 */
#include <gtest/gtest.h>

#include "functions/note_length/note_length.h"
#include "functions/push_track/push_track.h"
#include "tests/functions/function_fixture.h"

namespace {

using Op = NoteLengthOperation;

// A note of 48 ticks, one of 200 starting inside and ending after 3300, one starting before
// 3072 and ending inside, and one near the last tick.
Events lengthTrack() {
    // Traced lengths: key 50 lasts 100 ticks, key 60 48, key 62 200 and key 64 0xF0 = 240; the
    // tables below follow from these.
    return records({{0x90, 3000, 50, 90}, {0x90, 3072, 60, 90}, {0x80, 3100, 50, 64}, {0x80, 3120, 60, 64},
                    {0x90, 3200, 62, 90}, {0x80, 3400, 62, 64}, {0x90, 0xFEF00, 64, 90}, {0x80, 0xFEFF0, 64, 64}});
}

// One table row: the operation and its length, the left and right locator that select notes by
// their note-on tick, and the whole expected track.
struct LengthCase {
    const char* name;
    Op operation;
    uint32_t length;
    uint32_t from;
    uint32_t to;
    Evs expected;
};

struct NoteLengthTest : ::testing::Test, FunctionFixture {};

TEST_F(NoteLengthTest, OnlyNoteOffsMoveWithinTheNoteAndTheLastTick) {
    // Traced: minimum 96 lengthens only the 48-tick note (3120 to 3168). Sub 150 takes 100 and 48
    // down to 0, 200 to 50 (3250) and 240 to 90 = 0x5A. Add 100 moves key 50's note-off to 3200,
    // ahead of the note-on there, and key 64's would pass kLastTick, so it stops on it. In the
    // part case only the notes starting at 3072 and 3200 change; the note from 3000 keeps its end.
    const LengthCase cases[] = {
        {"minimum 96", Op::minimum, 96, 0, kLastTick,
         {{0x90, 3000, 50, 90}, {0x90, 3072, 60, 90}, {0x80, 3100, 50, 64}, {0x80, 3168, 60, 64},
          {0x90, 3200, 62, 90}, {0x80, 3400, 62, 64}, {0x90, 0xFEF00, 64, 90}, {0x80, 0xFEFF0, 64, 64}}},
        {"maximum 96", Op::maximum, 96, 0, kLastTick,
         {{0x90, 3000, 50, 90}, {0x90, 3072, 60, 90}, {0x80, 3096, 50, 64}, {0x80, 3120, 60, 64},
          {0x90, 3200, 62, 90}, {0x80, 3296, 62, 64}, {0x90, 0xFEF00, 64, 90}, {0x80, 0xFEF60, 64, 64}}},
        {"fixed 0 puts every note-off on its note-on", Op::fixed, 0, 0, kLastTick,
         {{0x90, 3000, 50, 90}, {0x80, 3000, 50, 64}, {0x90, 3072, 60, 90}, {0x80, 3072, 60, 64},
          {0x90, 3200, 62, 90}, {0x80, 3200, 62, 64}, {0x90, 0xFEF00, 64, 90}, {0x80, 0xFEF00, 64, 64}}},
        {"sub longer than a note gives length 0", Op::sub, 150, 0, kLastTick,
         {{0x90, 3000, 50, 90}, {0x80, 3000, 50, 64}, {0x90, 3072, 60, 90}, {0x80, 3072, 60, 64},
          {0x90, 3200, 62, 90}, {0x80, 3250, 62, 64}, {0x90, 0xFEF00, 64, 90}, {0x80, 0xFEF5A, 64, 64}}},
        {"add stops at the last tick", Op::add, 100, 0, kLastTick,
         {{0x90, 3000, 50, 90}, {0x90, 3072, 60, 90}, {0x80, 3200, 50, 64}, {0x90, 3200, 62, 90},
          {0x80, 3220, 60, 64}, {0x80, 3500, 62, 64}, {0x90, 0xFEF00, 64, 90}, {0x80, kLastTick, 64, 64}}},
        {"part change: by where the note starts", Op::fixed, 10, 3072, 3300,
         {{0x90, 3000, 50, 90}, {0x90, 3072, 60, 90}, {0x80, 3082, 60, 64}, {0x80, 3100, 50, 64},
          {0x90, 3200, 62, 90}, {0x80, 3210, 62, 64}, {0x90, 0xFEF00, 64, 90}, {0x80, 0xFEFF0, 64, 64}}},
        {"right locator before the left: nothing", Op::fixed, 10, 3300, 3072,
         {{0x90, 3000, 50, 90}, {0x90, 3072, 60, 90}, {0x80, 3100, 50, 64}, {0x80, 3120, 60, 64},
          {0x90, 3200, 62, 90}, {0x80, 3400, 62, 64}, {0x90, 0xFEF00, 64, 90}, {0x80, 0xFEFF0, 64, 64}}},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeTrack(0, 1, lengthTrack());
        // The trailing 0, 1 are the same pair that writeTrack and events use.
        changeNoteLength(state, c.operation, c.length, c.from, c.to, 0, 1);
        EXPECT_EQ(events(0, 1), c.expected);
        EXPECT_TRUE(consistent());
    }
}

TEST_F(NoteLengthTest, ANoteOnWithoutNoteOffIsLeftAlone) {
    // The controller at 3100 is no note-off for key 60, so the note has no end to move.
    writeTrack(0, 0, records({{0x90, 3072, 60, 90}, {0xB0, 3100, 7, 90}}));
    changeNoteLength(state, Op::fixed, 500, 0, kLastTick, 0, 0);
    EXPECT_EQ(events(0, 0), (Evs{{0x90, 3072, 60, 90}, {0xB0, 3100, 7, 90}}));
}

// moved is what pushTrack must return after limiting the amount; firstTick is where the note-on
// from 3200 must land.
struct PushCase {
    const char* name;
    int32_t amount;
    int32_t moved;
    uint32_t firstTick;
};

TEST_F(NoteLengthTest, PushMovesTheTrackAsAWholeWithinTheTicks) {
    constexpr uint32_t kLast = kLastTick - 2 * 768;  // two bars before the end
    // The controller at kLast can move at most 2 × 768 forward, so a 4-bar push is cut to 2 bars;
    // the note-on at 3200 can move at most 3200 back, so -5000 becomes -3200.
    const PushCase cases[] = {
        {"forward 4 bars stops at the end", 4 * 768, 2 * 768, 3200 + 2 * 768},
        {"forward one beat", 192, 192, 3392},
        {"backward past tick 0 lands on 0", -5000, -3200, 0},
        {"backward below bar 1", -1000, -1000, 2200},
    };
    for (const PushCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeTrack(0, 0, joined({records({{0x90, 3200, 60, 90}, {0x80, 3300, 60, 64}}), textRecords(4000, "verse"),
                                 records({{0xB0, kLast, 7, 1}})}));
        EXPECT_EQ(pushTrack(state, c.amount, 0, 0), c.moved);
        // d is unsigned, so backward pushes wrap: with firstTick 0, d is 0 - 3200 modulo 2^32, and
        // 3200 + d comes back to 0. Every expected tick is shifted by the same d.
        const uint32_t d = c.firstTick - 3200;
        EXPECT_EQ(events(0, 0), (Evs{{0x90, 3200 + d, 60, 90}, {0x80, 3300 + d, 60, 64}, {0xF3, 4000 + d, 'v', 'e'},
                                     {0xB0, kLast + d, 7, 1}}));
        // The third event in the chain is the text; reading it back checks that all of "verse"
        // moved with its first record.
        EXPECT_EQ(readText(state, nextEvent(state, nextEvent(state, slot(0, 0).firstEvent))), "verse");
        EXPECT_TRUE(consistent());
    }
}

TEST_F(NoteLengthTest, PushWhileStoppedPostsNoRequest) {
    writeTrack(0, 0, records({{0x90, 3200, 60, 90}, {0x80, 3300, 60, 64}}));
    // playEntry[0] points at a local entry playing pattern 0, the pattern being pushed. With the
    // engine stopped, no release request may be posted.
    ArrangementEntry playing{};
    playing.pattern = &patterns[0];
    state.playEntry[0] = &playing;  // the pattern the engine plays
    EXPECT_EQ(pushTrack(state, 96, 0, 0), 96);
    EXPECT_EQ(events(0, 0), (Evs{{0x90, 3296, 60, 90}, {0x80, 3396, 60, 64}}));
    EXPECT_EQ(state.releaseTrackRequest.load(), 0);
    EXPECT_EQ(state.stopped.load(), 1);
    // Cleared so the state holds no pointer to playing once that local is gone.
    state.playEntry[0] = nullptr;
}

}  // namespace

/*
 * Tests the delete, keep, transform and check-track functions on one mixed track written before
 * each case. Each case rewrites pattern 0, track 3 from mixedTrack(), runs one function, and
 * compares the track with the expected events in compact form. It then calls consistent() to check
 * that the pool accounting still holds and the scratch tracks are empty. The kC1On…kPan constants
 * mirror mixedTrack() record for record, so expected lists can name the survivors. The check-track
 * cases use pattern 1, track 0 with their own event lists and also compare the returned report
 * counts.
 */
#include <gtest/gtest.h>

#include <vector>

#include "functions/check_track/check_track.h"
#include "functions/delete_events/delete_events.h"
#include "tests/functions/function_fixture.h"
#include "transport/quantize.h"

namespace {

// The locators span 768 ticks; they hold every event of mixedTrack() from kC1On at 3072 to
// kProgram at 3800, but not kPan at 4000.
constexpr uint32_t kLeft = 3072;
constexpr uint32_t kRight = 3840;

// Two middle Cs (48 and 30 ticks), a longer note, a note without its note-off, controllers
// inside and outside the locators, a text, a system-exclusive message and a program change
// on channel 2.
Events mixedTrack() {
    return joined({records({{0x90, 3072, 60, 100}, {0xB0, 3100, 7, 100}, {0x80, 3120, 60, 64},
                            {0x90, 3200, 60, 1}, {0x80, 3230, 60, 64},
                            {0x90, 3300, 62, 80}, {0x80, 3400, 62, 64},
                            {0x90, 3500, 64, 90}}),
                   textRecords(3600, "fill"), sysexRecords(3700, std::vector<uint8_t>{0x41, 0x10, 0xF7}),
                   records({{0xC1, 3800, 5, 0}, {0xB0, 4000, 10, 64}})});
}

// Compact copies of mixedTrack()'s records in the same order. events() returns only first records,
// so the text and the system-exclusive message appear here with just their first two data bytes.
const Ev kC1On{0x90, 3072, 60, 100}, kVolume{0xB0, 3100, 7, 100}, kC1Off{0x80, 3120, 60, 64};
const Ev kC2On{0x90, 3200, 60, 1}, kC2Off{0x80, 3230, 60, 64};
const Ev kDOn{0x90, 3300, 62, 80}, kDOff{0x80, 3400, 62, 64}, kE{0x90, 3500, 64, 90};
const Ev kText{0xF3, 3600, 'f', 'i'}, kSysex{0xF0, 3700, 0x41, 0x10}, kProgram{0xC1, 3800, 5, 0};
const Ev kPan{0xB0, 4000, 10, 64};

// Builds a condition that sets only the event type and leaves every other field at its default.
EventCondition ofType(int type) {
    EventCondition c;
    c.type = type;
    return c;
}

EventCondition middleC() {
    EventCondition c = ofType(kTypeNote);
    // From and to are both 60, so only key 60 matches: both middle Cs, but not keys 62 and 64.
    c.data1From = c.data1To = 60;
    return c;
}

// Takes kC2 (3230 − 3200 = 30 ticks) and kE, which has no note-off. kC1 is exactly 48 ticks (3120
// − 3072) and stays, so the comparison is strict. kD is 100 ticks and also stays.
EventCondition shorterThan48() {
    EventCondition c = ofType(kTypeNote);
    c.length = LengthCondition::shorterThan;
    c.lengthTicks = 48;
    return c;
}

EventCondition secondChannel() {
    EventCondition c = ofType(kTypeAllChanEvents);
    // Channels count from 0 here, so 1 selects status 0xC1, the program change kProgram, and
    // nothing else in the track.
    c.channelFrom = c.channelTo = 1;
    return c;
}

struct DeleteCase {
    const char* name;
    EventCondition condition;
    // With keep set, only the events that meet the condition inside from..to survive; everything
    // else goes, including events outside the range (kPan in the controller case).
    bool keep;
    uint32_t from;
    uint32_t to;
    Evs expected;
};

struct DeleteEventsTest : ::testing::Test, FunctionFixture {
    // Each case below rewrites the track again, because the previous case has already changed it.
    void SetUp() override { writeTrack(0, 3, mixedTrack()); }
};

TEST_F(DeleteEventsTest, DeleteAndKeepTakeTheEventsThatMeetTheCondition) {
    // The "keep controllers" case keeps kVolume only: kPan meets the type but lies at 4000, past
    // kRight. In "delete all events", kC1On at 3072 = kLeft is removed, so the left locator is
    // inclusive. Text and system exclusive are not channel events and survive the channel-event
    // deletion.
    const DeleteCase cases[] = {
        {"delete every middle C", middleC(), false, 0, kLastTick,
         {kVolume, kDOn, kDOff, kE, kText, kSysex, kProgram, kPan}},
        {"keep controllers between the locators", ofType(5), true, kLeft, kRight, {kVolume}},
        {"delete notes shorter than 48 and the note without note-off", shorterThan48(), false, 0, kLastTick,
         {kC1On, kVolume, kC1Off, kDOn, kDOff, kText, kSysex, kProgram, kPan}},
        {"delete all events between the locators", ofType(kTypeAllEvents), false, kLeft, kRight, {kPan}},
        {"delete all channel events between the locators", ofType(kTypeAllChanEvents), false, kLeft, kRight,
         {kText, kSysex, kPan}},
        {"delete the second channel", secondChannel(), false, 0, kLastTick,
         {kC1On, kVolume, kC1Off, kC2On, kC2Off, kDOn, kDOff, kE, kText, kSysex, kPan}},
        {"keep system exclusive", ofType(kTypeSysex), true, 0, kLastTick, {kSysex}},
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeTrack(0, 3, mixedTrack());
        // deleteOrKeep reports success as true; ASSERT stops this test at the first case that
        // fails.
        ASSERT_TRUE(deleteOrKeep(state, c.condition, c.keep, c.from, c.to, 0, 3));
        EXPECT_EQ(events(0, 3), c.expected);
        EXPECT_TRUE(consistent());
    }
}

TEST_F(DeleteEventsTest, DeleteInRangeIgnoresTheLengthForAllEvents) {
    EventCondition c = ofType(kTypeAllEvents);
    // The length condition would match no note in the track (none is longer than 1000 ticks), yet
    // the expected result shows that the events from 3000 to 3250 are still deleted.
    c.length = LengthCondition::longerThan;
    c.lengthTicks = 1000;
    // The mute flag is set before the call so the check below can show that the rebuild keeps the
    // slot's settings.
    slot(0, 3).mute = 1;
    ASSERT_TRUE(deleteInRange(state, c, 3000, 3250, 0, 3));
    EXPECT_EQ(events(0, 3), (Evs{kDOn, kDOff, kE, kText, kSysex, kProgram, kPan}));
    EXPECT_EQ(slot(0, 3).mute, 1) << "the track stays muted";
    EXPECT_TRUE(consistent());
}

TEST_F(DeleteEventsTest, ARebuildWithoutRoomChangesNothing) {
    // Leaves only the track's own block count plus two free blocks, too few for the rebuild that
    // deleteOrKeep needs, so it must fail and leave the track untouched.
    occupyAllBut(slot(0, 3).blockCount + 2);
    const Evs before = events(0, 3);
    EXPECT_FALSE(deleteOrKeep(state, middleC(), false, 0, kLastTick, 0, 3));
    EXPECT_EQ(events(0, 3), before);
    EXPECT_TRUE(consistent());
}

struct TransformCase {
    const char* name;
    EventCondition condition;
    TransformResult result;
    uint32_t from;
    uint32_t to;
    Evs expected;
};

// Fields left at kKeepValue leave the matching events' fields unchanged.
TransformResult resultOf(int type, int channel, int data1, int data2) {
    TransformResult r;
    r.type = type;
    r.channel = channel;
    r.data1 = data1;
    r.data2 = data2;
    return r;
}

TransformResult halfVelocity() {
    TransformResult r = resultOf(1, kKeepValue, kKeepValue, kKeepValue);
    // With '%' and 50, each velocity is scaled to half: 100 → 50, 80 → 40, 90 → 45. The velocity-1
    // note kC2On stays at 1, as the case below expects.
    r.operator2 = '%';
    r.value2 = 50;
    return r;
}

TransformResult transposeUp(int steps) {
    TransformResult r = resultOf(1, kKeepValue, kKeepValue, kKeepValue);
    // value1 is added to data1, so 2 raises key 60 to 62 and, in the channel-event case,
    // controller number 7 to 9.
    r.value1 = steps;
    return r;
}

TEST_F(DeleteEventsTest, TransformChangesTheEventsThatMeetTheCondition) {
    // The "note-offs once" case shows that a note-off moves only with its note: 60 becomes 62, not
    // 64. kDOn at 3300 is past the right edge of 3250 and is left alone. kSwapValue gives data2
    // the value of data1, so volume 7/100 becomes 7/7. Channel 3 is written as status 0x93/0x83,
    // and the note-offs of the middle Cs follow their notes.
    const TransformCase cases[] = {
        {"notes become controllers, their note-offs stay", ofType(kTypeNote), resultOf(5, kKeepValue, kKeepValue, kKeepValue),
         0, kLastTick,
         {{0xB0, 3072, 60, 100}, kVolume, kC1Off, {0xB0, 3200, 60, 1}, kC2Off, {0xB0, 3300, 62, 80}, kDOff,
          {0xB0, 3500, 64, 90}, kText, kSysex, kProgram, kPan}},
        {"velocity halved, 1 stays 1", ofType(kTypeNote), halfVelocity(), 0, kLastTick,
         {{0x90, 3072, 60, 50}, kVolume, kC1Off, kC2On, kC2Off, {0x90, 3300, 62, 40}, kDOff, {0x90, 3500, 64, 45},
          kText, kSysex, kProgram, kPan}},
        {"controller values become their numbers", ofType(5), resultOf(1, kKeepValue, kKeepValue, kSwapValue), 0,
         kLastTick,
         {kC1On, {0xB0, 3100, 7, 7}, kC1Off, kC2On, kC2Off, kDOn, kDOff, kE, kText, kSysex, kProgram,
          {0xB0, 4000, 10, 10}}},
        {"middle Cs to channel 4 with their note-offs", middleC(), resultOf(1, 3, kKeepValue, kKeepValue), 0, kLastTick,
         {{0x93, 3072, 60, 100}, kVolume, {0x83, 3120, 60, 64}, {0x93, 3200, 60, 1}, {0x83, 3230, 60, 64}, kDOn,
          kDOff, kE, kText, kSysex, kProgram, kPan}},
        {"all channel events transposed between the locators, note-offs once", ofType(kTypeAllChanEvents),
         transposeUp(2), kLeft, 3250,
         {{0x90, 3072, 62, 100}, {0xB0, 3100, 9, 100}, {0x80, 3120, 62, 64}, {0x90, 3200, 62, 1},
          {0x80, 3230, 62, 64}, kDOn, kDOff, kE, kText, kSysex, kProgram, kPan}},
    };
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeTrack(0, 3, mixedTrack());
        // transform returns nothing checked here; only the resulting events and the pool
        // consistency are compared.
        transform(state, c.condition, c.result, c.from, c.to, 0, 3);
        EXPECT_EQ(events(0, 3), c.expected);
        EXPECT_TRUE(consistent());
    }
}

TEST_F(DeleteEventsTest, ANoteOffWrittenAsNoteOnOfVelocity0ChangesOnlyWithItsNote) {
    // "All Chan Events" takes in note-ons of velocity 0 as well; they are note-offs and move
    // once, with their notes.
    writeTrack(0, 3, records({{0x90, 3072, 60, 100}, {0x90, 3100, 60, 0}, {0x90, 3200, 61, 0}}));
    transform(state, ofType(kTypeAllChanEvents), transposeUp(2), 0, kLastTick, 0, 3);
    // The velocity-0 note-on at 3100 closes key 60 and moves with it to 62. The one at 3200 for
    // key 61 closes no note and stays at 61.
    EXPECT_EQ(events(0, 3), (Evs{{0x90, 3072, 62, 100}, {0x90, 3100, 62, 0}, {0x90, 3200, 61, 0}}));
}

TEST_F(DeleteEventsTest, ProcessingVelocitiesRaisesOnlyNoteOnsToOne) {
    // A note-on of velocity 0 is a note-off: processed, it stays one and makes no new note.
    TransformResult lower = resultOf(1, kKeepValue, kKeepValue, kKeepValue);
    // Lowers each matched velocity by 10: 20 becomes 10, and 5 would go below 1, so the note-on is
    // raised to 1. The velocity-0 note-on and the 0x80 note-off keep their values.
    lower.operator2 = '-';
    lower.value2 = 10;
    EventCondition silentOnly = ofType(kTypeNote);
    // Data2 from 0 to 0 matches only the velocity-0 note-on at 3100. That event stays 0, so this
    // case leaves the whole track unchanged.
    silentOnly.data2From = silentOnly.data2To = 0;
    const struct {
        const char* name;
        EventCondition condition;
        Evs expected;
    } cases[] = {
        {"every event", ofType(kTypeAllEvents), {{0x90, 3072, 60, 1}, {0x90, 3100, 60, 0}, {0x90, 3200, 61, 10}, {0x80, 3300, 61, 64}}},
        {"note-ons of velocity 0 alone", silentOnly, {{0x90, 3072, 60, 5}, {0x90, 3100, 60, 0}, {0x90, 3200, 61, 20}, {0x80, 3300, 61, 64}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeTrack(0, 3, records({{0x90, 3072, 60, 5}, {0x90, 3100, 60, 0}, {0x90, 3200, 61, 20}, {0x80, 3300, 61, 64}}));
        transform(state, c.condition, lower, 0, kLastTick, 0, 3);
        EXPECT_EQ(events(0, 3), c.expected);
        EXPECT_TRUE(consistent());
    }
}

TEST_F(DeleteEventsTest, CheckTrackAfterNotesBecameControllersRemovesTheirNoteOffs) {
    // After this transform the note-ons are controllers, so kC1Off, kC2Off and kDOff have no
    // note-on left to close.
    transform(state, ofType(kTypeNote), resultOf(5, kKeepValue, kKeepValue, kKeepValue), 0, kLastTick, 0, 3);
    // checkTrack removes those note-offs as orphans. kE became a controller too, so no note-off is
    // added for it.
    checkTrack(state, 0, 3);
    EXPECT_EQ(events(0, 3), (Evs{{0xB0, 3072, 60, 100}, kVolume, {0xB0, 3200, 60, 1}, {0xB0, 3300, 62, 80},
                                 {0xB0, 3500, 64, 90}, kText, kSysex, kProgram, kPan}));
    EXPECT_TRUE(consistent());
}

struct CheckCase {
    const char* name;
    // The channel written into the track slot before checkTrack. The duplicate cases show that 2
    // makes controllers on different channels count as equal, while 16 keeps them apart.
    uint8_t trackChannel;
    Evs before;
    Evs after;
    CheckTrackReport report;  // paired, left unpaired, orphans removed, duplicates removed
};

TEST_F(DeleteEventsTest, CheckTrackRepairsNotePairingAndRemovesDuplicates) {
    // In the first case the missing note-off is added at the note's own tick with velocity 64 and
    // the note's channel (0x81). For the overlapping pair, the inner note at 3080 takes the
    // existing note-off at 3100 and the outer note gets a new one at 3072. A note-off on another
    // channel (0x81 at 3095) closes nothing and counts as an orphan. For two identical note-ons,
    // the later one is removed together with the first note-off, and that counts as one duplicate.
    const CheckCase cases[] = {
        {"a note-off of velocity 64 for a note without one", 16, {{0x91, 3072, 60, 90}, {0xB0, 3100, 7, 1}},
         {{0x91, 3072, 60, 90}, {0x81, 3072, 60, 64}, {0xB0, 3100, 7, 1}}, {1, 0, 0, 0}},
        {"note-offs without a note-on go", 16,
         {{0x80, 3000, 60, 64}, {0x90, 3072, 60, 90}, {0x90, 3080, 60, 0}, {0x80, 3090, 60, 64}, {0x80, 3100, 61, 0}},
         {{0x90, 3072, 60, 90}, {0x90, 3080, 60, 0}}, {0, 0, 3, 0}},
        {"of two overlapping equal notes the outer one gets the note-off", 16,
         {{0x90, 3072, 60, 90}, {0x90, 3080, 60, 80}, {0x80, 3100, 60, 64}},
         {{0x90, 3072, 60, 90}, {0x80, 3072, 60, 64}, {0x90, 3080, 60, 80}, {0x80, 3100, 60, 64}}, {1, 0, 0, 0}},
        {"a note-off closes only one note-on", 16,
         {{0x90, 3072, 60, 90}, {0x80, 3080, 60, 64}, {0x80, 3090, 60, 64}, {0x81, 3095, 60, 64}},
         {{0x90, 3072, 60, 90}, {0x80, 3080, 60, 64}}, {0, 0, 2, 0}},
        {"the later of two equal notes goes with its note-off", 16,
         {{0x90, 3072, 60, 90}, {0x90, 3072, 60, 90}, {0x80, 3100, 60, 64}, {0x80, 3200, 60, 64}},
         {{0x90, 3072, 60, 90}, {0x80, 3200, 60, 64}}, {0, 0, 0, 1}},
        {"controllers of two channels are duplicates on a track with its own channel", 2,
         {{0xB0, 3072, 7, 100}, {0xB1, 3072, 7, 90}, {0xB1, 3073, 7, 90}},
         {{0xB0, 3072, 7, 100}, {0xB1, 3073, 7, 90}}, {0, 0, 0, 1}},
        {"and not on a track that keeps the events' channels", 16,
         {{0xB0, 3072, 7, 100}, {0xB1, 3072, 7, 90}}, {{0xB0, 3072, 7, 100}, {0xB1, 3072, 7, 90}}, {0, 0, 0, 0}},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The check cases use pattern 1, track 0, away from the track that SetUp writes.
        writeTrack(1, 0, records(c.before));
        slot(1, 0).channel = c.trackChannel;
        const CheckTrackReport report = checkTrack(state, 1, 0);
        EXPECT_EQ(events(1, 0), c.after);
        EXPECT_EQ(report.noteOffsAdded, c.report.noteOffsAdded);
        EXPECT_EQ(report.notesLeftUnpaired, c.report.notesLeftUnpaired);
        EXPECT_EQ(report.orphansRemoved, c.report.orphansRemoved);
        EXPECT_EQ(report.duplicatesRemoved, c.report.duplicatesRemoved);
        EXPECT_TRUE(consistent());
    }
}

TEST_F(DeleteEventsTest, CheckTrackCountsTheBlocksItAddsAndFrees) {
    Evs notes;
    // One hundred note-ons need one hundred added note-offs, so the track grows by more than the
    // blocks it started with; consistent() then checks that the added blocks were counted.
    for (uint32_t i = 0; i < 100; ++i) notes.push_back({0x90, 3072 + i, 60, 90});  // 100 notes without note-off
    writeTrack(1, 0, records(notes));
    slot(1, 0).channel = kKeepChannel;
    EXPECT_EQ(checkTrack(state, 1, 0).noteOffsAdded, 100);
    EXPECT_EQ(events(1, 0).size(), 200u);
    EXPECT_TRUE(consistent());
    Evs offs;
    for (uint32_t i = 0; i < 100; ++i) offs.push_back({0x80, 3072 + i, 60, 64});  // only orphans
    // A track of note-offs alone loses every event, so checkTrack must free all of its blocks and
    // leave the track without data.
    writeTrack(1, 0, records(offs));
    EXPECT_EQ(checkTrack(state, 1, 0).orphansRemoved, 100);
    EXPECT_TRUE(events(1, 0).empty());
    EXPECT_TRUE(consistent());
}

}  // namespace

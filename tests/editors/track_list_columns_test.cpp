/*
 * Checks the track list's columns: the text each column shows for a TrackSlot, how clicks and
 * typed input change a column's value and where they clamp, how a loop end converts between beats
 * and stored ticks, which command ids stand for quantize values, which row and column a point
 * hits, and how the activity meter's bar reacts to notes. Most tests are tables of cases run in a
 * loop, each labelled so a failure names its case. Loop values depend on the beat length, which
 * the tests pass as the signature's denominator.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "editors/track_list/track_list_columns.h"
#include "resources/command_ids.h"

namespace {

constexpr LayoutUnits kUnits640{8, 16, 7, 16};

// A zeroed slot with no loop and its first kNameLength name bytes set to spaces, the state the
// column tests start from.
TrackSlot freshSlot() {
    TrackSlot slot{};
    slot.loopEnd = kNoLoop;
    std::memset(slot.name, ' ', kNameLength);
    return slot;
}

TEST(TrackListColumns, CellTexts) {
    TrackSlot slot = freshSlot();
    struct {
        const char* what;
        void (*set)(TrackSlot&);
        // Column is one of the k...Column ids; track is zero-based and shown one-based, so track
        // 23 shows " 24".
        int column;
        int track;
        // The beat length for the loop column: a loop end is stored as ticks past 3071, 192 per
        // beat at 4 and 96 at 8, so 3071 + 768 shows 4 in 4/4; 10 ticks off the beat replaces the
        // units digit with "!".
        int denominator;
        const char* expected;
    } cases[] = {
        {"track number", [](TrackSlot&) {}, kTrackNumberColumn, 23, 4, " 24"},
        {"muted", [](TrackSlot& s) { s.mute = 1; }, kMuteColumn, 0, 4, "*  "},
        {"not muted", [](TrackSlot& s) { s.mute = 0; }, kMuteColumn, 0, 4, "   "},
        {"negative transpose", [](TrackSlot& s) { s.transpose = -12; }, kTransposeColumn, 0, 4, " -12"},
        {"no loop shows 0", [](TrackSlot& s) { s.loopEnd = kNoLoop; }, kLoopColumn, 0, 4, "  0"},
        {"four beats", [](TrackSlot& s) { s.loopEnd = 3071 + 4 * 192; }, kLoopColumn, 0, 4, "  4"},
        {"off the beat replaces the units", [](TrackSlot& s) { s.loopEnd = 3071 + 4 * 192 + 10; }, kLoopColumn, 0, 4, "  !"},
        {"eighth-note beats", [](TrackSlot& s) { s.loopEnd = 3071 + 12 * 96; }, kLoopColumn, 0, 8, " 12"},
        {"quantize none", [](TrackSlot& s) { s.quantize = 0; }, kQuantizeColumn, 0, 4, "NO"},
        {"quantize 16", [](TrackSlot& s) { s.quantize = 16; }, kQuantizeColumn, 0, 4, " 16"},
        {"port B", [](TrackSlot& s) { s.port = 1; }, kPortColumn, 0, 4, " B"},
        {"channel 0 shows 1", [](TrackSlot& s) { s.channel = 0; }, kChannelColumn, 0, 4, " 1"},
        {"channel 16 keeps the event's", [](TrackSlot& s) { s.channel = 16; }, kChannelColumn, 0, 4, "--"},
        {"delay", [](TrackSlot& s) { s.delay = 127; }, kDelayColumn, 0, 4, " 127"},
        {"velocity", [](TrackSlot& s) { s.velocity = -99; }, kVelocityColumn, 0, 4, " -99"},
        {"compress", [](TrackSlot& s) { s.compress = 4; }, kCompressColumn, 0, 4, " 4"},
    };
    // The slot carries over from case to case, so each case sets the field its column shows before
    // the text is read.
    for (const auto& c : cases) {
        c.set(slot);
        EXPECT_EQ(trackCellText(slot, c.column, c.track, c.denominator), c.expected) << c.what;
    }
    // Exactly kNameLength bytes are copied, and the name column must give them back unchanged,
    // padding included.
    std::memcpy(slot.name, " bass     ", kNameLength);
    EXPECT_EQ(trackCellText(slot, kNameColumn, 0, 4), " bass     ");
}

TEST(TrackListColumns, LoopStoredAsTicksPastBarOne) {
    // Zero beats means no loop rather than a loop end at 3071.
    EXPECT_EQ(loopEndFromBeats(0, 4), kNoLoop);
    EXPECT_EQ(loopEndFromBeats(4, 4), 3071u + 768u);
    EXPECT_EQ(loopEndFromBeats(3, 8), 3071u + 3u * 96u);
    EXPECT_EQ(loopBeats(loopEndFromBeats(249, 4), 4), 249);
    // The limit is the same tick span in either beat length: 249 * 192 = 498 * 96 = 47808 ticks.
    EXPECT_EQ(maxLoopBeats(4), 249);
    EXPECT_EQ(maxLoopBeats(8), 498);
    TrackSlot slot = freshSlot();
    // Setting the loop column to 0 must also store kNoLoop, not 3071.
    setColumnValue(slot, kLoopColumn, 0, 4);
    EXPECT_EQ(slot.loopEnd, kNoLoop);
}

TEST(TrackListColumns, ClickRuleAndLimits) {
    struct {
        const char* what;
        int column;
        int value;
        // The step count of the click: 1 or 10 up, -1 or -10 down, with -10 standing for both
        // buttons together in the transpose case.
        int steps;
        bool shift;
        bool control;
        int expected;
    } cases[] = {
        {"transpose up", kTransposeColumn, 0, 1, false, false, 1},
        {"transpose both buttons", kTransposeColumn, 0, -10, false, false, -10},
        {"transpose top", kTransposeColumn, 55, 10, false, false, 60},
        {"transpose bottom", kTransposeColumn, -60, -1, false, false, -60},
        {"transpose octave up", kTransposeColumn, 3, 1, true, false, 15},
        {"transpose octave down", kTransposeColumn, 3, -10, true, false, -9},
        {"transpose Ctrl resets even with both", kTransposeColumn, 33, 10, false, true, 0},
        {"delay bottom", kDelayColumn, -99, -1, false, false, -99},
        {"delay top", kDelayColumn, 120, 10, false, false, 127},
        {"delay Ctrl", kDelayColumn, 50, 1, false, true, 0},
        {"compress top", kCompressColumn, 4, 1, false, false, 4},
        {"compress bottom", kCompressColumn, 0, -1, false, false, 0},
        {"velocity top", kVelocityColumn, 127, 1, false, false, 127},
        {"port stays in A..B", kPortColumn, 1, 10, false, false, 1},
        {"port has no zero reset", kPortColumn, 1, -1, false, true, 0},
        {"channel has no reset", kChannelColumn, 5, 1, false, true, 6},
        {"channel top is 16", kChannelColumn, 15, 10, false, false, 16},
        {"loop top in 4/4", kLoopColumn, 248, 10, false, false, 249},
        {"loop below zero", kLoopColumn, 0, -1, false, false, 0},
    };
    // From the cases: Shift moves transpose by an octave in the direction of the steps (3 becomes
    // 15 or -9), Ctrl resets transpose and delay to 0 whatever the steps, and Ctrl does nothing
    // special for the channel column. Each column clamps to its own range: transpose -60..60,
    // delay -99..127, compress 0..4, velocity up to 127, port 0..1, channel up to 16 and loop
    // 0..249 in 4/4.
    for (const auto& c : cases) {
        EXPECT_EQ(clickedColumnValue(c.column, c.value, c.steps, c.shift, c.control, 4), c.expected) << c.what;
    }
}

TEST(TrackListColumns, TypedValues) {
    // Channels are typed one-based and stored zero-based; a typed 17 clamps to 16, and typed
    // transpose and loop values clamp to the same limits as clicks.
    EXPECT_EQ(typedNumberValue(kChannelColumn, 1, 4), 0) << "channels are typed from 1";
    EXPECT_EQ(typedNumberValue(kChannelColumn, 17, 4), 16);
    EXPECT_EQ(typedNumberValue(kTransposeColumn, -99, 4), -60);
    EXPECT_EQ(typedNumberValue(kLoopColumn, 999, 4), 249);
    int value = -1;
    EXPECT_TRUE(typedPortValue("b", value));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(typedPortValue("A", value));
    EXPECT_EQ(value, 0);
    value = -1;
    // A port must be typed as a letter in either case; on failure the output value is left as it
    // was.
    EXPECT_FALSE(typedPortValue("1", value));
    EXPECT_EQ(value, -1);
    struct { int column; int digits; } digits[] = {
        {kTransposeColumn, 3}, {kLoopColumn, 3}, {kDelayColumn, 3}, {kVelocityColumn, 3},
        {kCompressColumn, 1}, {kChannelColumn, 2}, {kPortColumn, 1}};
    // The number of characters each column accepts when typed.
    for (auto d : digits) EXPECT_EQ(typedDigits(d.column), d.digits) << d.column;
}

TEST(TrackListColumns, QuantizeCommands) {
    // A quantize command id is the base plus the stored value, and the base itself stands for no
    // quantize (0).
    struct { int id; int stored; } cases[] = {{kQuantizeCommandBase, 0}, {kQuantizeCommandBase + 48, 48},
                                              {kQuantizeCommandBase + 32, 32}, {kQuantizeCommandBase + 24, 24},
                                              {kQuantizeCommandBase + 16, 16}, {kQuantizeCommandBase + 12, 12},
                                              {kQuantizeCommandBase + 8, 8}, {kQuantizeCommandBase + 6, 6},
                                              {kQuantizeCommandBase + 4, 4}};
    for (auto c : cases) {
        EXPECT_TRUE(isQuantizeCommand(c.id));
        EXPECT_EQ(quantizeFromCommand(c.id), c.stored) << c.id;
    }
    // Ids next to a valid one are rejected, so only the listed offsets count.
    EXPECT_FALSE(isQuantizeCommand(kQuantizeCommandBase + 1));
    EXPECT_FALSE(isQuantizeCommand(kQuantizeCommandBase - 1));
}

TEST(TrackListColumns, HitTestRowsAndColumns) {
    const int H = kUnits640.H, V = kUnits640.V;
    // Rows start at 3 * V below the header and are V high, so y = 18 * V + 1 is row 15 and 19 * V
    // is past the last row; column 0 means no column was hit.
    struct { int x; int y; int column; int row; } cases[] = {
        {26 * H, 3 * V, kTrackNumberColumn, 0},
        {29 * H, 3 * V + V - 1, kMuteColumn, 0},
        {33 * H + H / 2, 4 * V, kTransposeColumn, 1},
        {33 * H, 4 * V, 0, 0},  // the half cell before Trsp
        {40 * H, 18 * V + 1, kNameColumn, 15},
        {58 * H + 2, 5 * V, 0, 0},  // between Del and Comp
        {75 * H, 10 * V, kChannelColumn, 7},
        {40 * H, 19 * V, 0, 0},  // below the last row
        {40 * H, 3 * V - 1, 0, 0},  // the header
    };
    for (auto c : cases) {
        TrackListHit hit = trackListHit(kUnits640, c.x, c.y);
        EXPECT_EQ(hit.column, c.column) << c.x << "," << c.y;
        // The row is only checked where a column was hit.
        if (c.column) {
            EXPECT_EQ(hit.row, c.row) << c.x << "," << c.y;
        }
    }
}

TEST(TrackListColumns, ActivityMeter) {
    // The activity flag is set by the test and taken by meterStep; the second argument is the
    // note's velocity, with 0x80 standing for something that is not a note.
    const int V = 16, width = 24;
    Shared<uint8_t> activity;
    activity.store(1);
    int16_t bar = 0;
    MeterStep step = meterStep(activity, 100, false, bar, V, width);
    EXPECT_EQ(step.action, MeterAction::grow);
    EXPECT_TRUE(step.color == kOrange);
    // For velocity 100 with V = 16: (303 / 8) = 37, 37 * 64 / 48 = 49, 49 / 2 = 24 pixels, the
    // full width of 24.
    const int loud = ((100 * 3 + 3) / 8) * (V * 4) / 48 / 2;
    EXPECT_EQ(bar, loud);
    EXPECT_EQ(activity.load(), 0) << "taken";
    step = meterStep(activity, 100, false, bar, V, width);
    EXPECT_EQ(step.action, MeterAction::shrink);
    EXPECT_EQ(bar, loud - 1);
    activity.store(1);
    step = meterStep(activity, 10, false, bar, V, width);
    // The flag stays set for a softer note while the bar is still longer than that note's length,
    // so the bar shrinks by one pixel instead.
    EXPECT_EQ(step.action, MeterAction::shrink) << "a softer note waits until the bar is shorter";
    EXPECT_EQ(activity.load(), 1);
    activity.store(1);
    bar = 0;
    step = meterStep(activity, 127, false, bar, V, width);
    EXPECT_TRUE(step.color == kRed);
    activity.store(1);
    bar = 0;
    step = meterStep(activity, 0x80, false, bar, V, width);
    EXPECT_TRUE(step.color == kDarkGreen) << "not a note";
    activity.store(1);
    bar = 5;
    step = meterStep(activity, 127, true, bar, V, width);
    EXPECT_EQ(step.action, MeterAction::none);
    // A muted track clears the flag to kNoActivity and leaves the bar as it was.
    EXPECT_EQ(activity.load(), kNoActivity) << "muted tracks show nothing";
    EXPECT_EQ(bar, 5);
    activity.store(1);
    bar = 0;
    // Velocity 1 gives (3 + 3) / 8 = 0 pixels, which is raised to one.
    meterStep(activity, 1, false, bar, V, width);
    EXPECT_EQ(bar, 1) << "at least one pixel";
}

}  // namespace

/*
 * Tests the track copy functions on the fixture's song: part copy and extract between two
 * locators, merging, whole-track and whole-pattern copies, and repeated segment copies. Results
 * are checked through the resulting tracks, slot settings and free block counts. A refused copy
 * must leave every track and the free count as they were. The last test runs a merge through the
 * undo history, and every test ends by checking the pool with consistent().
 */
#include <gtest/gtest.h>

#include <cstring>

#include "functions/copy_pattern/copy_pattern.h"
#include "functions/copy_segment/copy_segment.h"
#include "functions/track_copy/track_copy.h"
#include "history/undo_history.h"
#include "tests/functions/function_fixture.h"
#include "transport/quantize.h"

namespace {

// The left locator is inclusive and the right one exclusive, as the part tests show: the
// controller at 3840 is never taken.
constexpr int32_t kLeft = 3072;
constexpr int32_t kRight = 3840;

struct TrackCopyTest : ::testing::Test, FunctionFixture {};

// Notes across, inside and after the locators, a controller on each side, a text inside.
Events partSource() {
    // Twelve events: eleven records plus the text, which the event lists count as one.
    return joined({records({{0x90, 3000, 60, 90}, {0xB0, 3050, 7, 100}, {0x80, 3100, 60, 64},
                            {0x90, 3100, 62, 80}, {0x80, 3200, 62, 64}, {0xB0, 3400, 10, 64}}),
                   textRecords(3500, "verse"),
                   records({{0x90, 3700, 64, 70}, {0xB0, 3840, 7, 50}, {0x90, 3900, 65, 70}, {0x80, 3950, 65, 64},
                            {0x80, 4000, 64, 64}})});
}

TEST_F(TrackCopyTest, PartCopyTakesTheNotesStartingBetweenTheLocatorsAndEndsThemBeforeTheRight) {
    writeTrack(0, 0, partSource());
    slot(0, 0).channel = 5;
    // Only the note at 3100, the controller at 3400, the text and the note at 3700 start from 3072
    // up to 3839. The note at 3700 has its note-off pulled to kRight - 1 = 3839.
    ASSERT_TRUE(copyPart(state, {{0, 0}, {1, 3}, kLeft, kRight, CopyMode::part}));
    EXPECT_EQ(events(1, 3), (Evs{{0x90, 3100, 62, 80}, {0x80, 3200, 62, 64}, {0xB0, 3400, 10, 64},
                                 {0xF3, 3500, 'v', 'e'}, {0x90, 3700, 64, 70}, {0x80, 3839, 64, 64}}));
    EXPECT_EQ(std::string(slot(1, 3).name), "   part   ");
    EXPECT_EQ(slot(1, 3).channel, 5);
    EXPECT_EQ(events(0, 0).size(), 12u);  // the source is left alone
    EXPECT_TRUE(consistent());
}

TEST_F(TrackCopyTest, ExtractRemovesFromTheSourceWhatStartsBetweenTheLocators) {
    writeTrack(0, 0, partSource());
    ASSERT_TRUE(copyPart(state, {{0, 0}, {0, 1}, kLeft, kRight, CopyMode::extract}));
    // The note from before the left locator stays whole; the note from 3700 goes with its
    // note-off at 4000; the text inside goes too.
    EXPECT_EQ(events(0, 0), (Evs{{0x90, 3000, 60, 90}, {0xB0, 3050, 7, 100}, {0x80, 3100, 60, 64},
                                 {0xB0, 3840, 7, 50}, {0x90, 3900, 65, 70}, {0x80, 3950, 65, 64}}));
    // The destination gets six events, as many as a part copy of the same range.
    EXPECT_EQ(events(0, 1).size(), 6u);
    EXPECT_TRUE(consistent());
}

TEST_F(TrackCopyTest, APartCopyWithTheLocatorsReversedDoesNothing) {
    writeTrack(0, 0, partSource());
    // With reversed locators the call still returns true, but nothing is taken and the destination
    // gets no data.
    ASSERT_TRUE(copyPart(state, {{0, 0}, {0, 1}, kRight, kLeft, CopyMode::extract}));
    EXPECT_FALSE(slot(0, 1).hasData);
    EXPECT_EQ(events(0, 0).size(), 12u);
    EXPECT_TRUE(consistent());
}

TEST_F(TrackCopyTest, MergingLeavesBothTracksEventsInTimeOrderAndTheSourceEmpty) {
    writeTrack(0, 0, records({{0x90, 3072, 60, 90}, {0x80, 3200, 60, 64}, {0xB0, 3300, 7, 1}}));
    writeTrack(0, 1, records({{0x90, 3100, 40, 90}, {0xB0, 3300, 7, 2}, {0x80, 3400, 40, 64}}));
    std::memcpy(slot(0, 1).name, "drums     ", kNameLength);
    slot(0, 1).mute = 1;
    // false merges without writing channel and transpose into the events, unlike the frozen merge
    // below. At 3300 the source's controller lands before the destination's.
    ASSERT_TRUE(mergeTracks(state, {0, 0}, {0, 1}, false));
    EXPECT_EQ(slot(0, 1).mute, 1) << "the destination stays muted";
    EXPECT_EQ(events(0, 1), (Evs{{0x90, 3072, 60, 90}, {0x90, 3100, 40, 90}, {0x80, 3200, 60, 64},
                                 {0xB0, 3300, 7, 1}, {0xB0, 3300, 7, 2}, {0x80, 3400, 40, 64}}));
    EXPECT_FALSE(slot(0, 0).hasData);
    EXPECT_EQ(std::string(slot(0, 1).name), "drums     ");
    EXPECT_TRUE(consistent());
}

TEST_F(TrackCopyTest, AFrozenMergeWritesChannelsAndTransposeIntoTheEvents) {
    // A piano on channel 1 transposed an octave up, merged onto a drum track on channel 10.
    writeTrack(0, 0, records({{0x90, 3072, 60, 90}, {0x80, 3200, 60, 64}}));
    writeTrack(0, 1, records({{0x99, 3100, 36, 100}, {0x89, 3150, 36, 64}}));
    slot(0, 0).channel = 0;
    slot(0, 0).transpose = 12;
    slot(0, 1).channel = 9;
    slot(0, 1).port = 1;
    // Only the source's events change: key 60 + 12 = 72 on channel index 0 stays 0x90, and the
    // destination's 0x99 events already carry channel index 9.
    ASSERT_TRUE(mergeTracks(state, {0, 0}, {0, 1}, true));
    EXPECT_EQ(events(0, 1), (Evs{{0x90, 3072, 72, 90}, {0x99, 3100, 36, 100}, {0x89, 3150, 36, 64},
                                 {0x80, 3200, 72, 64}}));
    EXPECT_EQ(slot(0, 1).channel, kKeepChannel);
    EXPECT_EQ(slot(0, 1).port, 0);
    EXPECT_TRUE(consistent());
}

TEST_F(TrackCopyTest, MergingACopiedPartKeepsTheSourceAndUsesTheScratchTrack) {
    writeTrack(0, 0, partSource());
    writeTrack(0, 1, records({{0xB0, 3072, 1, 1}}));
    // The six events of the part copy join the destination's one controller, making seven.
    ASSERT_TRUE(mergeCopiedPart(state, {{0, 0}, {0, 1}, kLeft, kRight, CopyMode::part}, true));
    EXPECT_EQ(events(0, 1).size(), 7u);
    EXPECT_EQ(events(0, 0).size(), 12u);
    EXPECT_TRUE(consistent());
}

TEST_F(TrackCopyTest, AWholeTrackCopyTakesNameSettingsAndEveryRecord) {
    writeTrack(2, 4, partSource());
    std::memcpy(slot(2, 4).name, "strings   ", kNameLength);
    slot(2, 4).velocity = -10;
    slot(2, 4).mute = 1;
    ASSERT_TRUE(copyWholeTrack(state, {2, 4}, {3, 7}));
    EXPECT_TRUE(sameRecords(chainRecords(state, slot(3, 7).firstEvent), chainRecords(state, slot(2, 4).firstEvent)));
    EXPECT_EQ(std::string(slot(3, 7).name), "strings   ");
    EXPECT_EQ(slot(3, 7).velocity, -10);
    EXPECT_EQ(slot(3, 7).mute, 1);
    EXPECT_TRUE(consistent());
}

TEST_F(TrackCopyTest, CopiesRefusedForMemoryChangeNothing) {
    writeTrack(0, 0, joined({controllers(200, 3072), partSource()}));
    sortChain(state, slot(0, 0).firstEvent);  // the two lists interleave
    writeTrack(0, 1, records({{0xB0, 3072, 1, 1}}));
    // occupyAllBut is given the source's block count; each of the four calls below must then fail.
    occupyAllBut(slot(0, 0).blockCount);
    const Evs source = events(0, 0);
    const Evs destination = events(0, 1);
    const uint32_t freeBefore = state.freeBlocks;
    EXPECT_FALSE(copyWholeTrack(state, {0, 0}, {0, 2}));
    // kRight + 10000 widens the extract to everything from 3072 onward.
    EXPECT_FALSE(copyPart(state, {{0, 0}, {0, 2}, kLeft, kRight + 10000, CopyMode::extract}));
    EXPECT_FALSE(mergeTracks(state, {0, 0}, {0, 1}, true));
    EXPECT_FALSE(mergeCopiedPart(state, {{0, 0}, {0, 1}, kLeft, kRight, CopyMode::part}, false));
    EXPECT_EQ(events(0, 0), source);
    EXPECT_EQ(events(0, 1), destination);
    EXPECT_FALSE(slot(0, 2).hasData);
    // An unchanged free count means no refused call kept any blocks.
    EXPECT_EQ(state.freeBlocks, freeBefore);
    EXPECT_TRUE(consistent());
}

TEST_F(TrackCopyTest, CopyPatternCopiesEveryTrackWithDataOrRefuses) {
    writeTrack(0, 2, partSource());
    writeTrack(0, 9, records({{0xC0, 3072, 5, 0}}));
    std::memcpy(patterns[1].name, "chorus    ", kNameLength);
    // Copying a pattern onto itself is refused, and so is copying from pattern 3, which has no
    // track with data.
    EXPECT_EQ(copyPattern(state, 0, 0), CopyPatternResult::samePattern);
    EXPECT_EQ(copyPattern(state, 3, 1), CopyPatternResult::noData);
    ASSERT_EQ(copyPattern(state, 0, 1), CopyPatternResult::done);
    EXPECT_EQ(events(1, 2), events(0, 2));
    EXPECT_EQ(events(1, 9), events(0, 9));
    // The destination pattern keeps its own name.
    EXPECT_EQ(std::string(patterns[1].name, kNameLength), "chorus    ");
    EXPECT_TRUE(consistent());
}

TEST_F(TrackCopyTest, CopyPatternOntoAPatternWithOneEmptyChainIsRefused) {
    writeTrack(0, 2, partSource());
    // A chain of only the end record still counts as data, so pattern 4 is refused and its track 2
    // stays empty.
    writeTrack(4, 11, {});  // a chain of only the end record
    ASSERT_TRUE(slot(4, 11).hasData);
    EXPECT_EQ(copyPattern(state, 0, 4), CopyPatternResult::destinationNotEmpty);
    EXPECT_FALSE(slot(4, 2).hasData);
    EXPECT_STREQ(copyPatternMessage(CopyPatternResult::destinationNotEmpty), "Destination pattern must be empty!");
    EXPECT_TRUE(consistent());
}

TEST_F(TrackCopyTest, SegmentCopiesFollowEachOtherFromTheDestinationPosition) {
    writeTrack(0, 0, records({{0x90, 3072, 60, 90}, {0x80, 3172, 60, 64}, {0xB0, 3500, 7, 80}}));
    // A 768-tick segment copied 4 times from 6144: copies start at 6144, 6912, 7680 and 8448. Each
    // event is shifted by its copy's start minus 3072, so the controller at 3500 lands 428 ticks
    // into each copy.
    ASSERT_TRUE(copySegment(state, {{0, 0}, {0, 5}, kLeft, kRight, 6144, 4, false}));
    Evs expected;
    for (uint32_t at : {6144u, 6912u, 7680u, 8448u})
        expected.insert(expected.end(), {{0x90, at, 60, 90}, {0x80, at + 100, 60, 64}, {0xB0, at + 428, 7, 80}});
    EXPECT_EQ(events(0, 5), expected);
    EXPECT_EQ(std::string(slot(0, 5).name), " Segment  ");
    EXPECT_EQ(events(0, 0).size(), 3u);
    EXPECT_TRUE(consistent());
}

TEST_F(TrackCopyTest, ReplaceClearsTheDestinationRangeAndEndsNotesSoundingIntoIt) {
    writeTrack(0, 0, records({{0x90, 3072, 60, 90}, {0x80, 3172, 60, 64}}));
    writeTrack(0, 5, records({{0x90, 6000, 50, 90}, {0xB0, 6100, 1, 1}, {0x90, 6200, 52, 90}, {0x80, 6300, 52, 64},
                              {0x80, 6500, 50, 64}, {0xB0, 8000, 1, 2}}));
    // Replace clears 6144 to 6144 + 2 × 768. The note at 6200 goes, the note from 6000 gets its
    // note-off at 6143, and the controllers at 6100 and 8000, outside that range, stay.
    ASSERT_TRUE(copySegment(state, {{0, 0}, {0, 5}, kLeft, kRight, 6144, 2, true}));
    EXPECT_EQ(events(0, 5), (Evs{{0x90, 6000, 50, 90}, {0xB0, 6100, 1, 1}, {0x80, 6143, 50, 64},
                                 {0x90, 6144, 60, 90}, {0x80, 6244, 60, 64}, {0x90, 6912, 60, 90},
                                 {0x80, 7012, 60, 64}, {0xB0, 8000, 1, 2}}));
    EXPECT_TRUE(consistent());
}

TEST_F(TrackCopyTest, SegmentCopiesStopAtTheSongsEnd) {
    writeTrack(0, 0, records({{0x90, 3072, 60, 90}, {0x80, 3172, 60, 64}}));
    const int32_t position = int32_t(kLastTick) - 3 * 768;
    // Of 99 copies only three fit: the third starts at kLastTick - 768 and ends 100 ticks later,
    // and a fourth would start on kLastTick itself.
    ASSERT_TRUE(copySegment(state, {{0, 0}, {0, 5}, kLeft, kRight, position, 99, false}));
    const Evs copied = events(0, 5);
    ASSERT_EQ(copied.size(), 6u);
    EXPECT_EQ(copied.back().tick, uint32_t(position) + 2 * 768 + 100);
    EXPECT_TRUE(consistent());
}

TEST_F(TrackCopyTest, ASegmentCopyWithoutRoomChangesNothingAndLeavesTheScratchTracksEmpty) {
    writeTrack(0, 0, joined({controllers(100, 3072, 7), partSource()}));
    sortChain(state, slot(0, 0).firstEvent);  // the two lists interleave
    writeTrack(0, 5, records({{0xB0, 6000, 1, 1}}));
    occupyAllBut(30);  // the part fits, but not three times the blocks of 10 copies
    const Evs destination = events(0, 5);
    const uint32_t freeBefore = state.freeBlocks;
    // Refused with replace set: the destination keeps its controller at 6000, and no blocks stay
    // taken.
    EXPECT_FALSE(copySegment(state, {{0, 0}, {0, 5}, kLeft, kRight, 6144, 10, true}));
    EXPECT_EQ(events(0, 5), destination);
    EXPECT_EQ(state.freeBlocks, freeBefore);
    EXPECT_TRUE(consistent());
}

TEST_F(TrackCopyTest, OneUndoGivesBackBothTracksOfAMergeAndRedoTheMerge) {
    writeTrack(0, 0, partSource());
    writeTrack(0, 1, records({{0xB0, 3072, 1, 1}}));
    std::memcpy(slot(0, 0).name, "MIDI HITS ", kNameLength);
    const Evs source = events(0, 0);
    UndoHistory history;
    resetHistory(history, state);
    ASSERT_TRUE(mergeTracks(state, {0, 0}, {0, 1}, false));
    // recordChanges stores the merge as one step. Its description counts the two changed tracks
    // and shows pattern index 0 as pattern 1.
    ASSERT_EQ(recordChanges(history, state, "Copy Track"), StepResult::kept);
    EXPECT_EQ(stepDescription(*nextUndo(history)), "Copy Track, pattern 1, 2 tracks");
    const Evs merged = events(0, 1);
    ASSERT_TRUE(events(0, 0).empty());
    // One step holds both slots: the destination returns to its one controller, and the source
    // comes back with its events, hasData and name.
    ASSERT_EQ(undoStep(history, state), ExchangeResult::done);
    EXPECT_EQ(events(0, 1), (Evs{{0xB0, 3072, 1, 1}}));
    EXPECT_EQ(events(0, 0), source) << "one Undo gives the merged source back too";
    EXPECT_EQ(slot(0, 0).hasData, 1);
    EXPECT_STREQ(slot(0, 0).name, "MIDI HITS ") << "the name as it was";
    EXPECT_TRUE(consistent());
    // Redo applies the same step again: the destination is merged and the source is empty.
    ASSERT_EQ(redoStep(history, state), ExchangeResult::done);
    EXPECT_EQ(events(0, 1), merged);
    EXPECT_TRUE(events(0, 0).empty());
    EXPECT_TRUE(consistent());
}

}  // namespace

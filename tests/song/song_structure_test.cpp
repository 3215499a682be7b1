/*
 * Checks the empty song that makeEmptySong writes into the pattern and arrangement tables, the
 * typed-name and stop-flag helpers, and makeEditableTrack, which takes blocks from the event pool.
 * The fixture fills both tables with a byte pattern, points the state at them and creates a
 * one-segment pool before building the song. The tests then read the tables through
 * arrangementEntry and trackSlot and compare the pool head and free count before and after each
 * call.
 */
#include "song/song_structure.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver/event_pool.h"
#include "song/chain.h"
#include "tests/support/pool_checker.h"

namespace {

// Owns the tables that the state points into, so they live exactly as long as the test that uses
// them.
struct SongTest : ::testing::Test {
    SequencerState state{};
    std::vector<Pattern> patterns = std::vector<Pattern>(kPatternCount);
    std::vector<ArrangementEntry> entries = std::vector<ArrangementEntry>(kArrangementEntries);

    void SetUp() override {
        // Left-over bytes from an earlier song must not survive.
        std::memset(static_cast<void*>(patterns.data()), 0xA5, patterns.size() * sizeof(Pattern));
        std::memset(static_cast<void*>(entries.data()), 0xA5, entries.size() * sizeof(ArrangementEntry));
        state.patternTable = patterns.data();
        // The table pointer sits one entry past the vector's start, so arrangementEntry(state, -1)
        // still lands inside the vector.
        state.arrangementTable = entries.data() + 1;
        state.segmentsRequested = 1;
        // Only one segment is requested, so EditableTracksStopWhenTheHeadBlockIsTheLast can use up
        // the whole pool. createEventPool reports success as 0.
        ASSERT_EQ(createEventPool(state), 0);
        makeEmptySong(state);
    }
    // Every test made a pool in SetUp, so every test gives it back here.
    void TearDown() override { releaseEventPool(state); }
};

// Reads a stored name only up to its first NUL.
std::string nameOf(const char* stored) { return std::string(stored, std::strlen(stored)); }
std::string text(const StoredName& name) { return std::string(name.data()); }

TEST_F(SongTest, FreshArrangementPlaysPatternsOneToEightFourTimes) {
    // Entry -1 ends at tick 3072, so user entry i starts at 3072 + i * 6144 and runs 6144 ticks.
    // Entry 30 therefore ends at 3072 + 31 * 6144, and the patterns cycle through 0..7.
    EXPECT_EQ(arrangementEntry(state, -1).end, 3072u);
    uint32_t start = arrangementEntry(state, -1).end;
    for (int i = 0; i < kUserEntries; ++i) {
        const ArrangementEntry& entry = arrangementEntry(state, i);
        EXPECT_EQ(entry.patternNumber, i % 8) << i;
        EXPECT_EQ(entry.pattern, &patterns[size_t(i % 8)]) << i;
        EXPECT_EQ(entry.slotIndex, i) << i;
        EXPECT_EQ(entry.stop, 0) << i;
        EXPECT_EQ(entry.transpose, 0) << i;
        EXPECT_EQ(entry.muteMask, 0u) << i;
        EXPECT_EQ(entry.upbeat, 0) << i;
        EXPECT_EQ(nameOf(entry.name), "          ") << i;
        // The last user entry is left out of the step check. Entry 31 is checked separately to end
        // after kLastTick, so the arrangement covers the rest of the song.
        if (i < kUserEntries - 1) {
            EXPECT_EQ(entry.end, start + 6144) << i;
        }
        start = entry.end;
    }
    EXPECT_EQ(arrangementEntry(state, 30).end, 3072u + 31 * 6144);
    EXPECT_GT(arrangementEntry(state, 31).end, kLastTick);

    const struct {
        int entry;
        int pattern;
    } special[] = {{kParallelEntry, kParallelPattern}, {kTakeEntry, kTakePattern}};
    // The parallel and take entries point at their own patterns, keep their own slot index and end
    // after kLastTick, so their end never falls inside the song.
    for (const auto& s : special) {
        const ArrangementEntry& entry = arrangementEntry(state, s.entry);
        EXPECT_EQ(entry.patternNumber, s.pattern);
        EXPECT_EQ(entry.pattern, &patterns[size_t(s.pattern)]);
        EXPECT_GT(entry.end, kLastTick);
        EXPECT_EQ(entry.muteMask, 0u);
        EXPECT_EQ(entry.slotIndex, s.entry);
    }
    // playEntry slots 1 and 2 must hold the parallel entry and the take entry.
    EXPECT_EQ(state.playEntry[1], &arrangementEntry(state, kParallelEntry));
    EXPECT_EQ(state.playEntry[2], &arrangementEntry(state, kTakeEntry));
}

TEST_F(SongTest, FreshTracksAndPatterns) {
    const struct {
        int track;
        int channel;
    } channels[] = {{0, 0}, {15, 15}, {16, 0}, {23, 7}};
    // Each track's channel is its track number modulo 16: track 16 wraps to channel 0 and track 23
    // to channel 7.
    for (int p = 0; p < kPatternCount; ++p) {
        EXPECT_EQ(nameOf(patterns[size_t(p)].name), p == kParallelPattern ? " PARALLEL " : " PATTERN  ") << p;
        for (const auto& c : channels) EXPECT_EQ(trackSlot(state, p, c.track).channel, c.channel) << p;
        for (int t = 0; t < kTracksPerPattern; ++t) {
            const TrackSlot& slot = trackSlot(state, p, t);
            EXPECT_EQ(&slot, &patterns[size_t(p)].track[t]);
            EXPECT_EQ(slot.hasData, 0);
            EXPECT_EQ(slot.loopEnd, kNoLoop);
            EXPECT_EQ(slot.blockCount, 0);
            // OR-ing the settings together checks in one comparison that every one of them is
            // zero.
            EXPECT_EQ(slot.delay | slot.velocity | slot.quantize | slot.mute | slot.transpose | slot.compress | slot.port,
                      0)
                << p << " " << t;
            EXPECT_EQ(nameOf(slot.name), "          ") << p << " " << t;
        }
    }
    // Building the empty song must leave the pool's bookkeeping consistent.
    EXPECT_TRUE(poolConsistent(state));
}

// Typed text is cut at ten characters, or at an embedded NUL, and padded with blanks. Text that is
// empty or only blanks gets a default that depends on the owner: " No name  " for tracks, "
// PARALLEL " for the parallel pattern and " PATTERN  " for other patterns, the take pattern
// included. Leading blanks are kept.
TEST(SongNames, TypedNamesAreStoredAsTenCharacters) {
    const struct {
        std::string typed;
        const char* track;
        const char* pattern3;
        const char* pattern16;
    } cases[] = {
        {"bass", "bass      ", "bass      ", "bass      "},
        {"", " No name  ", " PATTERN  ", " PARALLEL "},
        {"          ", " No name  ", " PATTERN  ", " PARALLEL "},
        {"   ", " No name  ", " PATTERN  ", " PARALLEL "},
        {"0123456789AB", "0123456789", "0123456789", "0123456789"},
        {std::string("a\0b", 3), "a         ", "a         ", "a         "},
        {"  x", "  x       ", "  x       ", "  x       "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(trackNameFromTyped(c.typed)), c.track) << c.typed;
        EXPECT_EQ(text(patternNameFromTyped(3, c.typed)), c.pattern3) << c.typed;
        EXPECT_EQ(text(patternNameFromTyped(kParallelPattern, c.typed)), c.pattern16) << c.typed;
        // The stored name keeps a NUL at kNameLength, so data() reads it as a C string.
        EXPECT_EQ(trackNameFromTyped(c.typed)[kNameLength], 0) << c.typed;
    }
    EXPECT_EQ(text(patternNameFromTyped(kTakePattern, "")), " PATTERN  ");
}

TEST(SongNames, NameBoxShowsTheNameWithoutTrailingBlanks) {
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {{"bass      ", "bass"}, {" No name  ", " No name"}, {"          ", ""}, {"0123456789", "0123456789"}};
    // Only trailing blanks are dropped: the leading blank of " No name  " stays, and an all-blank
    // name shows as empty.
    for (const auto& c : cases) EXPECT_EQ(nameForEditing(c.stored), c.shown) << c.stored;
}

TEST(SongNames, StopFlagFromEntryName) {
    const struct {
        const char* name;
        bool stop;
    } cases[] = {
        {"  stop it", true}, {"pit stop", false}, {"STOP", true},     {"Stop here", true}, {"   sToP", true},
        {"    stop", false}, {"sto", false},      {"", false},        {"xstopx", true},     {"s t o p", false},
    };
    // "stop" matches in any letter case, but only when it starts at one of the first four
    // characters. It starts at index 3 in "   sToP" and counts; it starts at index 4 in "    stop"
    // and "pit stop" and does not; spaced-out letters never match.
    for (const auto& c : cases) EXPECT_EQ(entryStopFromName(c.name), c.stop) << c.name;
}

TEST_F(SongTest, EditableTrackTakesTheHeadBlock) {
    EventBlock* head = state.poolHead;
    EventBlock* second = &state.poolMemory[1];
    uint32_t freeBefore = state.freeBlocks;
    // stopped is set to 0 first, so the check further down shows that making the track leaves it
    // at 0.
    state.stopped.store(0);

    // The new chain is the pool's head block, holding only an end-of-track record. The head then
    // moves to poolMemory[1], poolFirstSlot follows it, and the free count drops by one.
    ASSERT_EQ(makeEditableTrack(state, 2, 5), EditableTrackResult::made);
    const TrackSlot& slot = trackSlot(state, 2, 5);
    EXPECT_EQ(slot.hasData, 1);
    EXPECT_EQ(slot.blockCount, 1);
    EXPECT_EQ(slot.firstEvent, &head->slot[kFirstRecordSlot]);
    EXPECT_EQ(slot.playEvent, slot.firstEvent);
    EXPECT_EQ(slot.firstEvent->status(), kStatusEndOfTrack);
    EXPECT_EQ(nameOf(slot.name), " editable ");
    EXPECT_EQ(state.poolHead, second);
    EXPECT_EQ(state.poolFirstSlot, &second->slot[kFirstRecordSlot]);
    EXPECT_EQ(state.freeBlocks, freeBefore - 1);
    EXPECT_EQ(state.stopped.load(), 0);
    EXPECT_TRUE(poolConsistent(state));

    // A track that already has a chain keeps it.
    EXPECT_EQ(makeEditableTrack(state, 2, 5), EditableTrackResult::alreadyHasData);
    EXPECT_EQ(state.freeBlocks, freeBefore - 1);
    EXPECT_EQ(slot.firstEvent, &head->slot[kFirstRecordSlot]);
}

TEST_F(SongTest, EditableTrackRefusedWhileRecording) {
    state.recording.store(1);
    uint32_t freeBefore = state.freeBlocks;
    // While recording, the call refuses before it takes a block or writes a name.
    EXPECT_EQ(makeEditableTrack(state, 0, 0), EditableTrackResult::refusedWhileRecording);
    EXPECT_EQ(trackSlot(state, 0, 0).hasData, 0);
    EXPECT_EQ(nameOf(trackSlot(state, 0, 0).name), "          ");
    EXPECT_EQ(state.freeBlocks, freeBefore);
    EXPECT_TRUE(poolConsistent(state));
}

TEST_F(SongTest, EditableTracksStopWhenTheHeadBlockIsTheLast) {
    // One segment of 320 blocks: every block but the last one can become a track.
    int made = 0;
    EditableTrackResult result = EditableTrackResult::made;
    // The outer condition ends the pattern loop once the inner loop has broken on a refusal.
    for (int p = 0; p < kPatternCount && result == EditableTrackResult::made; ++p) {
        for (int t = 0; t < kTracksPerPattern; ++t) {
            result = makeEditableTrack(state, p, t);
            if (result != EditableTrackResult::made) {
                EXPECT_EQ(trackSlot(state, p, t).hasData, 0);
                EXPECT_EQ(nameOf(trackSlot(state, p, t).name), "          ");
                break;
            }
            ++made;
        }
    }
    EXPECT_EQ(result, EditableTrackResult::noBlockToSpare);
    // Each success uses one block, so kBlocksPerSegment - 1 tracks leave exactly the one block the
    // pool will not hand out. The slot that was refused must stay blank.
    EXPECT_EQ(made, kBlocksPerSegment - 1);
    EXPECT_EQ(state.freeBlocks, 1u);
    EXPECT_TRUE(poolConsistent(state));
}

}  // namespace

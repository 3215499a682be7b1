/*
 * Checks the undo copy of one track. `saveUndo` copies the track's records and settings into pool
 * blocks of the copy's own, and each `undo` exchanges the track with the copy.
 * `deleteTrackKeepingUndo` empties a track into the copy, and `discardUndo` returns the copy's
 * blocks. The fixture writes a multi-block track to pattern 2, track 5 with settings of its own.
 * After each step, `poolConsistent` counts the copy's chain as an extra owner of blocks.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "song/undo_copy.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "tests/support/chain_fixture.h"
#include "tests/support/pool_checker.h"

namespace {

// Gives the copy's chain to the pool checker as an extra chain, so its blocks are not counted as
// lost. The list is empty when the copy holds no data.
std::vector<ExtraChain> chainsOf(const UndoCopy& undo) {
    if (!undo.slot.hasData) return {};
    return {{undo.slot.firstEvent, undo.slot.blockCount}};
}

// A track with a quantized note, a selected note, a system-exclusive message and text
// across more than one block, and settings of its own.
Events richTrack() {
    // Mark bits are set so that the byte-for-byte `sameRecords` comparison also shows they survive
    // the copy.
    EventRecord quantizedOn = noteOn(3100, 60);
    quantizedOn.setMarkHigh(0x5);
    quantizedOn.setMarkA(true);
    EventRecord selectedOff = noteOff(3200, 60);
    selectedOff.setMarkHigh(0x8);
    selectedOff.setMarkB(true);
    const std::vector<uint8_t> body = {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
    // The 40 controller records alone exceed the 31 event records one block holds, so the track
    // spans more than one block.
    return joined({{quantizedOn}, sysexRecords(3150, body), {selectedOff}, textRecords(3300, "a text of some length"),
                   controllers(40, 3400)});
}

struct UndoCopyTest : ::testing::Test, ChainFixture {
    UndoCopy undo;

    void SetUp() override {
        writeTrack(2, 5, richTrack());
        TrackSlot& s = slot(2, 5);
        s.channel = 3;
        s.transpose = -12;
        s.quantize = 16;
        s.mute = 1;
        std::memcpy(s.name, "bass line ", kNameLength);
    }
    ::testing::AssertionResult consistent() { return poolConsistent(state, chainsOf(undo)); }
};

TEST_F(UndoCopyTest, TheCopyHoldsTheTrackRecordByRecordInBlocksOfItsOwn) {
    const uint32_t freeBefore = state.freeBlocks;
    const TrackSlot before = slot(2, 5);
    ASSERT_TRUE(saveUndo(state, undo, 2, 5));
    EXPECT_TRUE(undo.available);
    EXPECT_EQ(undo.pattern, 2);
    EXPECT_EQ(undo.track, 5);
    // The copy's first record differs from the track's, so the copy uses separate blocks rather
    // than sharing the track's.
    EXPECT_NE(undo.slot.firstEvent, before.firstEvent);
    EXPECT_EQ(undo.slot.playEvent, undo.slot.firstEvent);
    EXPECT_TRUE(sameRecords(chainRecords(state, undo.slot.firstEvent), richTrack()));
    EXPECT_EQ(undo.slot.blockCount, before.blockCount);
    // The copy takes exactly as many free blocks as the track occupies.
    EXPECT_EQ(state.freeBlocks, freeBefore - before.blockCount);
    EXPECT_STREQ(undo.slot.name, "bass line ") << "no mark in the kept name: Undo gives it back as it was";
    EXPECT_EQ(undo.slot.channel, 3);
    EXPECT_EQ(undo.slot.transpose, -12);
    EXPECT_EQ(undo.slot.quantize, 16);
    EXPECT_TRUE(consistent());

    // The track itself is untouched and changes apart from the copy.
    EXPECT_TRUE(sameRecords(chainRecords(state, slot(2, 5).firstEvent), richTrack()));
    EXPECT_STREQ(slot(2, 5).name, "bass line ");
    // Changing the track's first record afterwards leaves the copy's first record at 3100.
    slot(2, 5).firstEvent->setTick(3000);
    EXPECT_EQ(undo.slot.firstEvent->tick(), 3100u);
}

TEST_F(UndoCopyTest, UndoExchangesTheTrackWithTheCopyEachTimeItIsPressed) {
    ASSERT_TRUE(saveUndo(state, undo, 2, 5));
    const Events changed = {noteOn(5000, 40), noteOff(5100, 40)};
    writeTrack(2, 5, changed);
    slot(2, 5).transpose = 0;
    ASSERT_TRUE(consistent());

    // The `::` prefix is needed because the fixture's `undo` member hides the free function of the
    // same name.
    ASSERT_TRUE(::undo(state, undo));
    EXPECT_EQ(state.releaseThruRequest.load(), 1) << "notes played through thru are released";
    EXPECT_TRUE(sameRecords(chainRecords(state, slot(2, 5).firstEvent), richTrack()));
    EXPECT_EQ(slot(2, 5).transpose, -12);
    EXPECT_EQ(slot(2, 5).playEvent, slot(2, 5).firstEvent);
    EXPECT_STREQ(slot(2, 5).name, "bass line ") << "the name exactly as it was";
    EXPECT_TRUE(consistent());

    // A second press exchanges again, bringing back the changed track and its transpose of 0.
    ASSERT_TRUE(::undo(state, undo));
    EXPECT_TRUE(sameRecords(chainRecords(state, slot(2, 5).firstEvent), changed));
    EXPECT_EQ(slot(2, 5).transpose, 0);
    EXPECT_TRUE(consistent());
}

TEST_F(UndoCopyTest, DraggingATrackOutKeepsItForUndo) {
    const uint32_t freeBefore = state.freeBlocks;
    // Free blocks stay the same because the blocks the cleared track returns are the ones its copy
    // takes.
    ASSERT_TRUE(deleteTrackKeepingUndo(state, undo, 2, 5));
    EXPECT_EQ(slot(2, 5).hasData, 0);
    EXPECT_EQ(slot(2, 5).blockCount, 0);
    EXPECT_STREQ(slot(2, 5).name, "          ");
    EXPECT_EQ(state.freeBlocks, freeBefore);  // the copy took what the cleared track gave back
    EXPECT_TRUE(consistent());

    ASSERT_TRUE(::undo(state, undo));
    EXPECT_EQ(slot(2, 5).hasData, 1);
    EXPECT_TRUE(sameRecords(chainRecords(state, slot(2, 5).firstEvent), richTrack()));
    EXPECT_EQ(slot(2, 5).mute, 1);
    EXPECT_TRUE(consistent());

    // Pressed again, the track is empty once more.
    ASSERT_TRUE(::undo(state, undo));
    EXPECT_EQ(slot(2, 5).hasData, 0);
    EXPECT_TRUE(consistent());
}

TEST_F(UndoCopyTest, ANewCopyReplacesTheOldOneAndDiscardingReturnsItsBlocks) {
    // 100 records plus the end record need 4 blocks of 32, so the first copy takes 4 blocks.
    writeTrack(0, 0, controllers(100));
    const uint32_t freeBefore = state.freeBlocks;
    ASSERT_TRUE(saveUndo(state, undo, 0, 0));
    // Replacing the first copy returns its blocks, so only the second track's blocks stay taken.
    ASSERT_TRUE(saveUndo(state, undo, 2, 5));
    EXPECT_EQ(undo.track, 5);
    EXPECT_EQ(state.freeBlocks, freeBefore - slot(2, 5).blockCount);
    EXPECT_TRUE(consistent());
    discardUndo(state, undo);
    EXPECT_FALSE(undo.available);
    EXPECT_EQ(state.freeBlocks, freeBefore);
    // With no copy available, `undo` fails.
    EXPECT_FALSE(::undo(state, undo));
    EXPECT_TRUE(poolConsistent(state));
}

TEST_F(UndoCopyTest, ShortMemoryKeepsNoCopy) {
    ASSERT_TRUE(saveUndo(state, undo, 0, 0));  // an old copy of an empty track
    const uint32_t blocks = slot(2, 5).blockCount;
    struct Case {
        uint32_t free;
        bool kept;
    };
    // With two spare blocks beyond the track's own the copy is refused, and with three it is kept.
    for (const Case c : {Case{blocks + 2, false}, Case{blocks + 3, true}}) {
        SCOPED_TRACE(c.free);
        // Each round discards the previous copy and empties the filler track, so `occupyAllBut`
        // counts from the full free pool.
        discardUndo(state, undo);
        clearTrack(state, kTakePattern, kTracksPerPattern - 1);
        occupyAllBut(c.free);
        ASSERT_EQ(state.freeBlocks, c.free);
        EXPECT_EQ(saveUndo(state, undo, 2, 5), c.kept);
        EXPECT_EQ(undo.available, c.kept);
        EXPECT_TRUE(consistent());
    }
}

TEST_F(UndoCopyTest, UndoOfARefusedCopyChangesNothing) {
    ASSERT_TRUE(saveUndo(state, undo, 2, 5));
    occupyAllBut(2);
    // The refused save leaves no copy at all, not even the earlier one, so the next `undo` fails
    // and the track keeps its records.
    EXPECT_FALSE(saveUndo(state, undo, 2, 5));
    const Events before = chainRecords(state, slot(2, 5).firstEvent);
    EXPECT_FALSE(::undo(state, undo));
    EXPECT_TRUE(sameRecords(chainRecords(state, slot(2, 5).firstEvent), before));
    EXPECT_TRUE(consistent());
}

}  // namespace

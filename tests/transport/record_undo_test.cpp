#include <string>
#include <vector>

#include "song/undo_copy.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "tests/transport/transport_harness.h"
#include "transport/quantize.h"
#include "transport/record_start.h"
#include "transport/record_store.h"

namespace {

// Stored recordings with the program's undo copy and the track's quantize value.
struct RecordUndo : TransportTest {
    UndoCopy undo;

    void SetUp() override {
        TransportTest::SetUp();
        transport.undo = &undo;
    }
    ::testing::AssertionResult consistent() {
        if (!undo.slot.hasData) return poolConsistent(*state);
        return poolConsistent(*state, {{undo.slot.firstEvent, undo.slot.blockCount}});
    }
    Events records(int track) { return chainRecords(*state, trackSlot(*state, 0, track).firstEvent); }
    std::vector<uint32_t> ticks(int track) { return chainTicks(*state, trackSlot(*state, 0, track).firstEvent); }
    // From the start with a count-in, two notes played, stopped.
    void recordTwoNotes(RecordMode mode) {
        recordFromStart(transport, mode);
        playInto(3300, {0x90, 60, 100});
        playInto(3400, {0x80, 60, 0});
        playInto(3500, {0x90, 62, 90});
        playInto(3600, {0x80, 62, 0});
        runWindow(300);
        stopButton(transport);
        ASSERT_EQ(state->recording.load(), 0);
    }
};

const Events kOldTrack = {noteOn(3100, 50), controller(3150, 7, 90), noteOff(3350, 50), noteOn(3700, 52),
                          noteOff(3800, 52)};

TEST_F(RecordUndo, UndoRestoresTheTrackARecordingReplacedOrOverdubbed) {
    for (RecordMode mode : {RecordMode::replace, RecordMode::overdub}) {
        SCOPED_TRACE(int(mode));
        writeTrack(0, 2, kOldTrack);
        state->currentTrack = 2;
        recordTwoNotes(mode);
        const Events recorded = records(2);
        ASSERT_FALSE(sameRecords(recorded, kOldTrack));
        EXPECT_TRUE(undo.available);
        EXPECT_TRUE(consistent());

        ASSERT_TRUE(::undo(*state, undo));
        EXPECT_TRUE(sameRecords(records(2), kOldTrack));
        EXPECT_TRUE(consistent());
        ASSERT_TRUE(::undo(*state, undo));
        EXPECT_TRUE(sameRecords(records(2), recorded));
        EXPECT_TRUE(consistent());
        discardUndo(*state, undo);
    }
}

TEST_F(RecordUndo, ARecordingIntoAnEmptyTrackLeavesTheLastCopyAlone) {
    writeTrack(0, 7, kOldTrack);
    ASSERT_TRUE(saveUndo(*state, undo, 0, 7));
    recordTwoNotes(RecordMode::replace);
    EXPECT_EQ(undo.track, 7);
    EXPECT_TRUE(sameRecords(chainRecords(*state, undo.slot.firstEvent), kOldTrack));
    EXPECT_TRUE(consistent());
}

TEST_F(RecordUndo, UndoRestoresWhatAPunchWithNothingPlayedErased) {
    writeTrack(0, 0, kOldTrack);
    state->leftLocator.store(3300);
    state->rightLocator.store(3750);
    ASSERT_TRUE(togglePunch(transport));
    playFromStart(transport);
    runWindow(4000);
    ASSERT_EQ(state->recording.load(), 0);
    EXPECT_EQ(ticks(0), (std::vector<uint32_t>{3100, 3150, 3350}));
    EXPECT_TRUE(consistent());
    ASSERT_TRUE(::undo(*state, undo));
    EXPECT_TRUE(sameRecords(records(0), kOldTrack));
    EXPECT_TRUE(consistent());
}

TEST_F(RecordUndo, TheTracksQuantizeAppliesToTheNewNotesOnly) {
    struct Case {
        const char* name;
        QuantizeSettings settings;
        RecordMode mode;
        std::vector<uint32_t> expected;
    };
    // Played at 3300 (bar 1 + 228, quantized to + 240) and 3500 (+ 428 to + 432).
    const Case cases[] = {
        {"replace, tight", {}, RecordMode::replace, {3312, 3412, 3504, 3604}},
        {"replace, half strength", {QuantizeMethod::tight, 50, 0}, RecordMode::replace, {3306, 3406, 3502, 3602}},
        {"overdub keeps the old notes where they were", {}, RecordMode::overdub,
         {3100, 3150, 3312, 3350, 3412, 3504, 3604, 3700, 3800}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeTrack(0, 0, kOldTrack);
        trackSlot(*state, 0, 0).quantize = 16;
        transport.quantize = c.settings;
        recordTwoNotes(c.mode);
        EXPECT_EQ(ticks(0), c.expected);
        EXPECT_TRUE(consistent());
    }
    // The shifts are remembered: no quantize gives back what was played.
    quantizeChain(*state, trackSlot(*state, 0, 0).firstEvent, 0, {});
    EXPECT_EQ(ticks(0), (std::vector<uint32_t>{3100, 3150, 3300, 3350, 3400, 3500, 3600, 3700, 3800}));
}

TEST_F(RecordUndo, NoRoomForTheCopyIsReportedAndTheRecordingStillStored) {
    const Events old = controllers(400, 3072, 2);
    writeTrack(0, 0, old);
    const uint32_t blocks = trackSlot(*state, 0, 0).blockCount;
    // After the recording's block: room to merge it, not to copy the old track as well.
    const uint32_t keep = blocks + 3;
    writeTrack(5, 0, controllers(int((state->freeBlocks - keep) * 32 - 1), 3072, 0));
    ASSERT_EQ(state->freeBlocks, keep);
    recordTwoNotes(RecordMode::overdub);
    EXPECT_EQ(shown(), (std::vector<std::string>{kUndoWontWorkMessage}));
    EXPECT_FALSE(undo.available);
    EXPECT_EQ(ticks(0).size(), old.size() + 4);
    EXPECT_TRUE(consistent());
}

}  // namespace

/*
 * Checks the mixer value functions: reset defaults, and the clamping of written values along with
 * the pending values that queue them. It also covers exclusive solo, turning a fader position into
 * a value, grouped drags with their overflow, snapshot store and recall, and following values that
 * were sent. Each test works on port 0 of a fresh SequencerState, reset in SetUp together with the
 * snapshot array that resetMixer also fills.
 */
#include <gtest/gtest.h>

#include <memory>

#include "mixer/mixer_values.h"

namespace {

struct MixerValuesTest : ::testing::Test {
    std::unique_ptr<SequencerState> state = std::make_unique<SequencerState>();
    MixerSnapshots snapshots{};
    // port refers into *state, so it must be declared after state for its initializer to see the
    // allocated object.
    MixerPortBlock& port = state->mixerPort[0];

    void SetUp() override { resetMixer(*state, snapshots); }
};

// Reads a little-endian signed 16-bit word; for example, bytes 0x9C, 0xFF give -100.
int16_t word(const uint8_t* bytes, int offset) { return int16_t(bytes[offset] | (bytes[offset + 1] << 8)); }

TEST_F(MixerValuesTest, ResetGivesANewSongsValuesWithNothingPending) {
    // Values are changed before the reset so the test shows that every port is restored, not only
    // untouched ones.
    port.mute[3] = 1;
    state->mixerPort[1].mixerBank[15].store(200);
    resetMixer(*state, snapshots);
    for (const MixerPortBlock& block : state->mixerPort) {
        for (int c = 0; c < kChannelCount; ++c) {
            EXPECT_EQ(block.mixerVolume[c].load(), 100);
            EXPECT_EQ(block.sentVolume[c].load(), 100);
            EXPECT_EQ(block.mixerPan[c].load(), 64);
            EXPECT_EQ(block.mixerBank[c].load(), 0);
            EXPECT_EQ(block.pendingVolume[c].load(), -1);
            EXPECT_EQ(block.pendingBank[c].load(), -1);
            EXPECT_EQ(block.mute[c], 0);
        }
    }
    EXPECT_EQ(state->pendingMixerPort.load(), -1);
    // Snapshot layout: volume array first, pan second, then zeros up to anySolo.
    for (const auto& snapshot : snapshots) {
        EXPECT_EQ(word(snapshot, 0), 100);
        // Offsets 0 to 30 hold sixteen volume words, and offsets 32 to 62 hold sixteen pan words.
        EXPECT_EQ(word(snapshot, 30), 100);
        EXPECT_EQ(word(snapshot, 32), 64);
        EXPECT_EQ(word(snapshot, 62), 64);
        for (int offset = 64; offset < kMixerSnapshotBytes; offset += 2) EXPECT_EQ(word(snapshot, offset), 0) << offset;
    }
}

TEST_F(MixerValuesTest, WrittenValuesAreClampedToTheirRowAndMadePending) {
    struct Case {
        MixerRow row;
        int value;
        int16_t expected;
    } cases[] = {
        {MixerRow::program, 130, 127}, {MixerRow::reverb, -4, 0},     {MixerRow::chorus, 64, 64},
        {MixerRow::bank, 20000, 16383}, {MixerRow::bank, 300, 300},  {MixerRow::pan, 200, 127},
    };
    for (const Case& c : cases) {
        // Later writes to the same row replace earlier ones, so after the loop channel 5 has bank
        // 300 and program 127, as checked below.
        writeMixerValue(port, c.row, 5, c.value);
        EXPECT_EQ(mixerValue(port, c.row, 5), c.expected);
    }
    EXPECT_EQ(port.pendingBank[5].load(), 300);
    EXPECT_EQ(port.sentBank[5].load(), 300);
    EXPECT_EQ(port.pendingProgram[5].load(), 127);
}

TEST_F(MixerValuesTest, SoloIsExclusiveUnlessOthersAreKept) {
    // Without keeping the others, a click solos only the clicked channel, so soloing 4 clears 2.
    clickSolo(port, 2, false);
    clickSolo(port, 4, false);
    EXPECT_EQ(port.solo[2], 0);
    EXPECT_EQ(port.solo[4], 1);
    EXPECT_EQ(port.anySolo, 1);
    clickSolo(port, 2, true);
    EXPECT_EQ(port.solo[2], 1);
    EXPECT_EQ(port.solo[4], 1);
    // A soloed channel clicked again only leaves solo; the other stays.
    clickSolo(port, 4, false);
    EXPECT_EQ(port.solo[4], 0);
    EXPECT_EQ(port.solo[2], 1);
    clickSolo(port, 2, false);
    EXPECT_EQ(port.anySolo, 0);
}

TEST_F(MixerValuesTest, FaderValueFollowsThePointerWithinItsRange) {
    const int V = 20, bottom = 280;
    // With V = 20 and bottom = 280, a pointer V/2 above the bottom reads 0, and three V higher
    // reads 64. Positions beyond either end clamp to 127 or 0.
    EXPECT_EQ(faderValueAt(bottom - V / 2, bottom, V), 0);
    EXPECT_EQ(faderValueAt(bottom - V / 2 - 3 * V, bottom, V), 64);
    EXPECT_EQ(faderValueAt(0, bottom, V), 127);
    EXPECT_EQ(faderValueAt(bottom + 50, bottom, V), 0);
}

TEST_F(MixerValuesTest, GroupedFadersKeepTheirOverflowPastTheTop) {
    writeMixerValue(port, MixerRow::volume, 0, 120);
    writeMixerValue(port, MixerRow::volume, 1, 60);
    port.group[0] = port.group[1] = 1;
    beginFaderDrag(port);
    // Channel 1 moves from 60 to 80, so grouped channel 0 would reach 120 + 20 = 140. It stops at
    // 127 and keeps the 13 it went over. The result has bits 0 and 1 set for the channels moved.
    EXPECT_EQ(dragFader(port, 1, 80, 0), 0b11);
    EXPECT_EQ(port.mixerVolume[0].load(), 127);
    EXPECT_EQ(port.groupOverflow[0], 13);
    EXPECT_EQ(port.mixerVolume[1].load(), 80);
    EXPECT_EQ(port.mixerVolume[2].load(), 100);  // not in the group
    EXPECT_EQ(port.pendingVolume[0].load(), 127);
    // Back down by 20: the first returns to where it was.
    dragFader(port, 1, 60, 0);
    EXPECT_EQ(port.mixerVolume[0].load(), 120);
    EXPECT_EQ(port.groupOverflow[0], 0);
    // With the overflow used up, no overflow is marked valid.
    EXPECT_EQ(port.groupOverflowValid, 0);
}

TEST_F(MixerValuesTest, FaderKeysChooseTheChannelsMoved) {
    struct Case {
        unsigned keys;
        uint16_t moved;
        int16_t otherGrouped;
        int16_t ungrouped;
    } cases[] = {
        {0, 0b111, 110, 100},                 // the group
        {kFaderAlone, 0b001, 100, 100},       // this channel only
        {kFaderAll, 0xFFFF, 110, 110},        // every channel
    };
    for (const Case& c : cases) {
        // Reset before each case so that every case starts from volumes of 100.
        resetMixer(*state, snapshots);
        port.group[0] = port.group[1] = port.group[2] = 1;
        beginFaderDrag(port);
        // No keys move the group, channels 0 to 2. kFaderAlone moves channel 0 only, and kFaderAll
        // moves all sixteen. Ungrouped channel 9 shows the difference.
        EXPECT_EQ(dragFader(port, 0, 110, c.keys), c.moved) << c.keys;
        EXPECT_EQ(port.mixerVolume[1].load(), c.otherGrouped) << c.keys;
        EXPECT_EQ(port.mixerVolume[9].load(), c.ungrouped) << c.keys;
    }
    port.mixerVolume[4].store(30);
    port.pendingVolume[4].store(-1);
    // kFaderDefault sets the channel to the default volume of 100, whatever position is given.
    dragFader(port, 4, 50, kFaderDefault);
    EXPECT_EQ(port.mixerVolume[4].load(), 100);
}

TEST_F(MixerValuesTest, OverflowBelowZeroIsRememberedAndClampedAtTheNextDrag) {
    writeMixerValue(port, MixerRow::volume, 0, 10);
    writeMixerValue(port, MixerRow::volume, 1, 100);
    port.group[0] = port.group[1] = 1;
    beginFaderDrag(port);
    // Channel 1 drops by 50, so channel 0 would reach 10 - 50 = -40. It stops at 0 and remembers
    // -40.
    dragFader(port, 1, 50, 0);
    EXPECT_EQ(port.mixerVolume[0].load(), 0);
    EXPECT_EQ(port.groupOverflow[0], -40);
    port.groupOverflow[0] = -300;
    // Starting a drag clamps each stored overflow into -127 to 127.
    beginFaderDrag(port);
    EXPECT_EQ(port.groupOverflow[0], -127);
}

TEST_F(MixerValuesTest, SnapshotRoundTripRestoresValuesAndFlags) {
    writeMixerValue(port, MixerRow::program, 9, 33);
    writeMixerValue(port, MixerRow::bank, 9, 1000);
    writeMixerValue(port, MixerRow::volume, 2, 77);
    writeMixerValue(port, MixerRow::pan, 2, 10);
    port.group[3] = 1;
    port.groupOverflow[3] = -5;
    port.mute[7] = 1;
    clickSolo(port, 6, false);
    // Words are laid out in rows of sixteen channels: program is row 4, bank row 5, overflow row
    // 7, and anySolo is the word at byte 320.
    uint8_t bytes[kMixerSnapshotBytes];
    storeSnapshot(port, bytes);
    EXPECT_EQ(word(bytes, 2 * (4 * 16 + 9)), 33);    // program array
    EXPECT_EQ(word(bytes, 2 * (5 * 16 + 9)), 1000);  // bank array
    EXPECT_EQ(word(bytes, 2 * (7 * 16 + 3)), -5);    // overflow array
    EXPECT_EQ(word(bytes, 320), 1);                  // anySolo

    resetMixer(*state, snapshots);
    recallSnapshot(port, bytes);
    EXPECT_EQ(port.mixerProgram[9].load(), 33);
    EXPECT_EQ(port.mixerBank[9].load(), 1000);
    EXPECT_EQ(port.pendingBank[9].load(), 1000);
    EXPECT_EQ(port.pendingProgram[9].load(), -1);  // sent with the bank
    EXPECT_EQ(port.mixerVolume[2].load(), 77);
    EXPECT_EQ(port.sentPan[2].load(), 10);
    EXPECT_EQ(port.group[3], 1);
    EXPECT_EQ(port.groupOverflow[3], -5);
    EXPECT_EQ(port.mute[7], 1);
    EXPECT_EQ(port.solo[6], 1);
    EXPECT_EQ(port.anySolo, 1);
}

TEST_F(MixerValuesTest, DamagedSnapshotNeverReachesTheEngineOutOfRange) {
    uint8_t bytes[kMixerSnapshotBytes];
    for (int i = 0; i < kMixerSnapshotBytes; ++i) bytes[i] = uint8_t(0x80 + i);  // large and negative words
    bytes[320] = 0;
    bytes[321] = 0;  // anySolo 0, yet solo flags set
    // Recall clamps each value into its row's range. It sets anySolo from the solo flags it finds,
    // so the stored 0 reads back as 1.
    recallSnapshot(port, bytes);
    for (int c = 0; c < kChannelCount; ++c) {
        for (MixerRow row : {MixerRow::volume, MixerRow::pan, MixerRow::reverb, MixerRow::chorus, MixerRow::program}) {
            const int16_t value = mixerValue(port, row, c);
            EXPECT_TRUE(value >= 0 && value <= 127) << c;
        }
        EXPECT_TRUE(port.pendingBank[c].load() >= 0 && port.pendingBank[c].load() <= 16383);
        EXPECT_TRUE(port.solo[c] == 0 || port.solo[c] == 1);
        EXPECT_TRUE(port.groupOverflow[c] >= -127 && port.groupOverflow[c] <= 127);
    }
    EXPECT_EQ(port.anySolo, 1);
}

TEST_F(MixerValuesTest, MixerFollowsSentValues) {
    port.sentProgram[9].store(5);
    port.sentVolume[2].store(90);
    // The result has one bit per channel whose mixer value was changed to match what was sent. A
    // second call finds nothing new and returns 0.
    EXPECT_EQ(followSentValues(port), (1u << 9) | (1u << 2));
    EXPECT_EQ(port.mixerProgram[9].load(), 5);
    EXPECT_EQ(port.mixerVolume[2].load(), 90);
    EXPECT_EQ(followSentValues(port), 0);
}

}  // namespace

/*
 * Tests mixdown, which merges a pattern's tracks into the lowest one holding data, and remixing,
 * which splits a source track by pitch or by channel into the pattern's empty tracks. The cases
 * cover the slot settings and names written to the targets, the outcome codes and their messages,
 * and behaviour when tracks or memory run out. Every test ends by checking pool and scratch-track
 * consistency.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "functions/mixdown/mixdown.h"
#include "functions/remix/remix.h"
#include "song/chain.h"
#include "tests/functions/function_fixture.h"
#include "transport/quantize.h"

namespace {

struct MixdownRemixTest : ::testing::Test, FunctionFixture {
    // Names are fixed-length fields, not strings ending in a null, so the comparisons use names
    // padded to the full length, such as "piano     ".
    std::string name(int pattern, int track) { return std::string(slot(pattern, track).name, kNameLength); }
    // Copies exactly kNameLength bytes, so each text passed in must be at least that long.
    void nameTrack(int pattern, int track, const char* text) { std::memcpy(slot(pattern, track).name, text, kNameLength); }
    int tracksHoldingData(int pattern) {
        int n = 0;
        for (int t = 0; t < kTracksPerPattern; ++t) n += slot(pattern, t).hasData ? 1 : 0;
        return n;
    }
};

TEST_F(MixdownRemixTest, MixdownMergesEveryTrackIntoTheLowestWithTheChannelsFrozen) {
    // Shown tracks 3, 6 and 10 on channels 1, 2 and 3; the lowest quantizes and loops.
    writeTrack(1, 2, records({{0x90, 3072, 60, 90}, {0x80, 3172, 60, 64}}));
    writeTrack(1, 5, records({{0x90, 3100, 62, 80}, {0x80, 3200, 62, 64}}));
    writeTrack(1, 9, records({{0xB0, 3080, 7, 100}}));
    // Tracks 2, 5 and 9 get channels 0, 1 and 2, counted from 0.
    for (int t : {2, 5, 9}) slot(1, t).channel = uint8_t(t == 2 ? 0 : t == 5 ? 1 : 2);
    slot(1, 2).quantize = 4;
    slot(1, 2).loopEnd = 3072 + 768;
    const MixdownResult result = mixdown(state, 1);
    EXPECT_EQ(result.merges, 2);
    EXPECT_EQ(result.track, 2);
    EXPECT_FALSE(result.outOfMemory);
    // Each merged event takes its track's channel into its status: track 5's notes become 0x91 and
    // track 9's controller becomes 0xB2. Track 2's events keep 0x90/0x80 because that track's
    // channel is 0.
    EXPECT_EQ(events(1, 2), (Evs{{0x90, 3072, 60, 90}, {0xB2, 3080, 7, 100}, {0x91, 3100, 62, 80},
                                 {0x80, 3172, 60, 64}, {0x81, 3200, 62, 64}}));
    EXPECT_EQ(name(1, 2), kMixdownName);
    // The merged track loses its quantize and loop settings and gets kKeepChannel, since the
    // channels are now in the events.
    EXPECT_EQ(slot(1, 2).quantize, 0);
    EXPECT_EQ(slot(1, 2).loopEnd, kLastTick);
    EXPECT_EQ(slot(1, 2).channel, kKeepChannel);
    EXPECT_EQ(tracksHoldingData(1), 1);
    EXPECT_TRUE(consistent());
}

TEST_F(MixdownRemixTest, MixdownOfASingleTrackChangesNothing) {
    writeTrack(0, 4, records({{0x90, 3072, 60, 90}, {0x80, 3172, 60, 64}}));
    nameTrack(0, 4, "piano     ");
    slot(0, 4).quantize = 4;
    const MixdownResult result = mixdown(state, 0);
    EXPECT_EQ(result.merges, 0);
    // With one track holding data nothing merges, and the track index reports -1.
    EXPECT_EQ(result.track, -1);
    EXPECT_EQ(name(0, 4), "piano     ");
    EXPECT_EQ(slot(0, 4).quantize, 4);
    EXPECT_EQ(events(0, 4).size(), 2u);
    EXPECT_TRUE(consistent());
}

TEST_F(MixdownRemixTest, MixdownShortOfMemoryKeepsTheMergesDone) {
    // Three one-block tracks: the first merge (tracks 3 and 2, 1 + 1 + 2 blocks) fits when 5
    // blocks are free; the merged track needs another block and the second merge cannot.
    for (int t : {1, 2, 3}) writeTrack(0, t, controllers(20, 3072 + uint32_t(t)));
    occupyAllBut(5);
    const MixdownResult result = mixdown(state, 0);
    EXPECT_TRUE(result.outOfMemory);
    EXPECT_EQ(result.merges, 1);
    EXPECT_EQ(result.track, 2);
    // Track 2 holds its own 20 controllers plus track 3's, while track 1's 20 were never merged.
    EXPECT_EQ(events(0, 2).size(), 40u);
    EXPECT_FALSE(slot(0, 3).hasData);
    EXPECT_EQ(events(0, 1).size(), 20u);
    EXPECT_EQ(name(0, 2), kMixdownName);
    EXPECT_TRUE(consistent());
}

TEST_F(MixdownRemixTest, RemixByNoteGivesEachPitchAnEmptyTrackNamedAfterIt) {
    // A drum track: bass drum, snare and a hi-hat, with a volume controller of number 38.
    writeTrack(0, 0, records({{0x99, 3072, 36, 100}, {0x99, 3072, 42, 90}, {0x89, 3100, 36, 64},
                              {0x89, 3100, 42, 64}, {0xB9, 3150, 38, 80}, {0x99, 3264, 38, 110},
                              {0x89, 3300, 38, 64}, {0x99, 3456, 36, 100}, {0x89, 3500, 36, 64}}));
    nameTrack(0, 0, "drums     ");
    writeTrack(0, 2, records({{0xB0, 3072, 1, 1}}));  // holds data: skipped
    // Pitches 36, 38 and 42 go in rising order to the empty tracks 1, 3 and 4; track 2 holds data
    // and is skipped. The source ends empty and is deleted.
    EXPECT_EQ(remixByNote(state, 0, 0), RemixOutcome::sourceDeleted);
    EXPECT_FALSE(slot(0, 0).hasData);
    const struct {
        int track;
        const char* name;
        Evs events;
    } cases[] = {
        {1, "drums   C2", {{0x99, 3072, 36, 100}, {0x89, 3100, 36, 64}, {0x99, 3456, 36, 100}, {0x89, 3500, 36, 64}}},
        {3, "drums   D2", {{0xB9, 3150, 38, 80}, {0x99, 3264, 38, 110}, {0x89, 3300, 38, 64}}},
        {4, "drums  F#2", {{0x99, 3072, 42, 90}, {0x89, 3100, 42, 64}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(name(0, c.track), c.name) << c.track;
        EXPECT_EQ(events(0, c.track), c.events) << c.track;
    }
    EXPECT_EQ(events(0, 2), (Evs{{0xB0, 3072, 1, 1}}));
    EXPECT_EQ(tracksHoldingData(0), 4);
    // The current track is left at the source, even though the source no longer holds data.
    EXPECT_EQ(state.currentTrack, 0);
    EXPECT_TRUE(consistent());
}

TEST_F(MixdownRemixTest, RemixByNoteWithMorePitchesThanEmptyTracksLeavesTheHighestOnTheSource) {
    // 30 pitches from 40 on, a system-exclusive event, and four tracks holding data.
    Events source = sysexRecords(3000, std::vector<uint8_t>{0x41, 0x10});
    for (uint8_t k = 0; k < 30; ++k) {
        // Keys run from 40 to 69, each a 5-tick note 10 ticks after the previous one.
        source.push_back(noteOn(3072 + k * 10u, uint8_t(40 + k)));
        source.push_back(noteOff(3077 + k * 10u, uint8_t(40 + k)));
    }
    writeTrack(0, 0, source);
    for (int t : {5, 6, 7}) writeTrack(0, t, records({{0xB0, 3072, 1, 1}}));
    EXPECT_EQ(remixByNote(state, 0, 0), RemixOutcome::outOfTracks);
    EXPECT_STREQ(remixMessage(RemixOutcome::outOfTracks, true),
                 "Not enough tracks for all\ndifferent pitches to be extracted!");
    int pitch = 40;
    // Every empty track except the three written above receives one pitch, lowest first. pitch
    // ending at 60 means 20 tracks were filled, keys 40 to 59.
    for (int t = 1; t < kTracksPerPattern; ++t) {
        if (t >= 5 && t <= 7) continue;
        const Evs got = events(0, t);
        ASSERT_EQ(got.size(), 2u) << t;
        EXPECT_EQ(got[0].data1, pitch++) << t;
    }
    EXPECT_EQ(pitch, 60);
    const Evs left = events(0, 0);
    // What is left on the source: the system-exclusive event and the ten notes for keys 60 to 69
    // with their note-offs, 1 + 20 = 21 events.
    ASSERT_EQ(left.size(), 21u);
    EXPECT_EQ(left[0].status, kStatusSysex);
    EXPECT_EQ(left[1].data1, 60);
    EXPECT_EQ(left[20].data1, 69);
    EXPECT_TRUE(consistent());
}

TEST_F(MixdownRemixTest, RemixRefusesBeforeStartingWhenMemoryIsShort) {
    writeTrack(0, 0, records({{0x90, 3072, 60, 90}, {0x80, 3172, 60, 64}}));
    // Leaves less room than the remix needs, so both functions refuse before they use any blocks;
    // the free count is checked right after.
    occupyAllBut(3 * slot(0, 0).blockCount + 33);
    const uint32_t freeBefore = state.freeBlocks;
    EXPECT_EQ(remixByNote(state, 0, 0), RemixOutcome::notEnoughMemory);
    EXPECT_EQ(remixByChannel(state, 0, 0), RemixOutcome::notEnoughMemory);
    EXPECT_EQ(state.freeBlocks, freeBefore);
    EXPECT_EQ(tracksHoldingData(0), 1);
    EXPECT_TRUE(consistent());
}

TEST_F(MixdownRemixTest, RemixByChannelMovesEachChannelAndKeepsTheSpecialsOnTheSource) {
    writeTrack(0, 0, joined({records({{0x90, 3072, 60, 90}, {0x99, 3080, 36, 100}, {0x80, 3100, 60, 64},
                                      {0x89, 3120, 36, 64}, {0xC0, 3130, 5, 0}}),
                             sysexRecords(3200, std::vector<uint8_t>{0x7E, 0x7F, 0x09, 0x01})}));
    nameTrack(0, 0, "band      ");
    // The source slot's channel is 4, but the events are split by the channel in their own status
    // bytes.
    slot(0, 0).channel = 4;
    writeTrack(0, 1, records({{0xB0, 3072, 1, 1}}));
    EXPECT_EQ(remixByChannel(state, 0, 0), RemixOutcome::specialsLeft);
    // Channel 0 goes to track 2, because track 1 holds data, and its program change goes with it.
    // Channel 9 goes to track 3.
    EXPECT_EQ(events(0, 2), (Evs{{0x90, 3072, 60, 90}, {0x80, 3100, 60, 64}, {0xC0, 3130, 5, 0}}));
    EXPECT_EQ(events(0, 3), (Evs{{0x99, 3080, 36, 100}, {0x89, 3120, 36, 64}}));
    EXPECT_EQ(slot(0, 2).channel, 0);
    EXPECT_EQ(slot(0, 3).channel, 9);
    // The channel number is written 1-based at the end of the name: channel 0 gives "1" and
    // channel 9 gives "10".
    EXPECT_EQ(name(0, 2), "band     1");
    EXPECT_EQ(name(0, 3), "band    10");
    EXPECT_EQ(name(0, 0), kSpecialName);
    const Evs left = events(0, 0);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].status, kStatusSysex);
    EXPECT_EQ(tracksHoldingData(0), 4);
    EXPECT_STREQ(remixMessage(RemixOutcome::specialsLeft, false), "Only special events left on source track!");
    EXPECT_TRUE(consistent());
}

TEST_F(MixdownRemixTest, RemixByChannelWithTooFewTracksLeavesTheLaterChannelsOnTheSource) {
    writeTrack(0, 0, records({{0x90, 3072, 60, 90}, {0x91, 3072, 62, 90}, {0x92, 3072, 64, 90},
                              {0x80, 3100, 60, 64}, {0x81, 3100, 62, 64}, {0x82, 3100, 64, 64}}));
    // Only tracks 1 and 2 stay empty, so channels 0 and 1 move there and channel 2 stays on the
    // source.
    for (int t = 3; t < kTracksPerPattern; ++t) writeTrack(0, t, records({{0xB0, 3072, 1, 1}}));
    EXPECT_EQ(remixByChannel(state, 0, 0), RemixOutcome::outOfTracks);
    EXPECT_STREQ(remixMessage(RemixOutcome::outOfTracks, false), "Out of tracks!\nNot all channels could be remixed!");
    EXPECT_EQ(events(0, 1), (Evs{{0x90, 3072, 60, 90}, {0x80, 3100, 60, 64}}));
    EXPECT_EQ(events(0, 2), (Evs{{0x91, 3072, 62, 90}, {0x81, 3100, 62, 64}}));
    EXPECT_EQ(events(0, 0), (Evs{{0x92, 3072, 64, 90}, {0x82, 3100, 64, 64}}));
    EXPECT_TRUE(consistent());
}

TEST_F(MixdownRemixTest, RemixByChannelOfOneChannelEmptiesTheSource) {
    writeTrack(0, 3, records({{0x95, 3072, 60, 90}, {0x85, 3100, 60, 64}}));
    // Channel 5 goes to the lowest empty track, track 0. The source keeps nothing, so it is
    // deleted.
    EXPECT_EQ(remixByChannel(state, 0, 3), RemixOutcome::sourceDeleted);
    EXPECT_FALSE(slot(0, 3).hasData);
    EXPECT_EQ(events(0, 0), (Evs{{0x95, 3072, 60, 90}, {0x85, 3100, 60, 64}}));
    EXPECT_EQ(slot(0, 0).channel, 5);
    EXPECT_EQ(tracksHoldingData(0), 1);
    EXPECT_STREQ(remixMessage(RemixOutcome::sourceDeleted, false), "Source track deleted!");
    EXPECT_TRUE(consistent());
}

}  // namespace

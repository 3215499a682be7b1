/*
 * Drives the transport through the TransportTest harness: MIDI bytes are fed to the input at given
 * ticks, time is advanced in windows or up to a position, transport buttons are pressed, and each
 * pattern's track is read back as Heard tuples. The tests cover how notes held at the end of a
 * take are closed, replacing takes with nothing played, arming and its channel handling, cycle
 * passes, and where song-mode recording places each note among the arrangement's entries. Most
 * tests end by checking the block pool, and the song-mode ones also check that no message was
 * shown.
 */
#include <algorithm>
#include <cstring>

#include "song/arrangement.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "tests/transport/transport_harness.h"
#include "transport/record_entries.h"
#include "transport/record_start.h"
#include "transport/record_store.h"
#include "transport/song_mode.h"

namespace {

// Entries are 6144 ticks apart; a tick kEntry1 + n is stored at 3072 + n in the pattern the entry
// plays, as the tests expect.
constexpr uint32_t kEntry1 = 9216;  // where entry 1 of the fresh arrangement starts
constexpr uint32_t kEntry2 = 9216 + 6144;

// Passes and entries can leave records in an order the tests don't fix, so comparisons sort by
// tick, key, then status; at equal tick and key the note-off 0x80 comes first.
std::vector<Heard> sorted(std::vector<Heard> heard) {
    std::sort(heard.begin(), heard.end(), [](const Heard& a, const Heard& b) {
        return std::tie(a.tick, a.key, a.status) < std::tie(b.tick, b.key, b.status);
    });
    return heard;
}

// Whichever way the take ends, the key still down is closed one tick before the position read when
// the take ended.
TEST_F(TransportTest, AKeyHeldWhenTheTakeEndsEndsThere) {
    enum class End { stop, dropOut, pauseThenStop };
    for (const End end : {End::stop, End::dropOut, End::pauseThenStop}) {
        SCOPED_TRACE(int(end));
        clearTrack(*state, 0, 0);
        playFromStart(transport);
        ASSERT_TRUE(runUntil(3200));
        recordToggle(transport, false);
        playInto(3300, {0x90, 60, 100});
        ASSERT_TRUE(runUntil(3500));
        // Read before the button, since the pause case runs on for 50 ms and the note-off must
        // still land at the pause.
        const uint32_t endedAt = state->position.load();
        if (end == End::stop) stopButton(transport);
        if (end == End::dropOut) recordToggle(transport, false);
        if (end == End::pauseThenStop) {
            pauseContinue(transport);
            runWindow(50);
            stopButton(transport);
        }
        EXPECT_EQ(state->recording.load(), 0);
        EXPECT_EQ(track(0, 0), (std::vector<Heard>{{3300, 0x90, 60}, {endedAt - 1, 0x80, 60}}));
        // A drop-out leaves the transport playing, so it is stopped before the pool is checked and
        // the next case starts.
        stopButton(transport);
        EXPECT_TRUE(poolConsistent(*state));
    }
}

// A replacing take hides the old track while it runs; with nothing played, stopping must bring
// back both its events and its name.
TEST_F(TransportTest, AReplacingTakeWithNothingPlayedLeavesTheTrackAsItWas) {
    const Events old = {noteOn(3100, 50), noteOff(3350, 50)};
    writeTrack(0, 0, old);
    storeName(trackSlot(*state, 0, 0).name, paddedName("Bass"));
    recordFromStart(transport, RecordMode::replace);
    EXPECT_EQ(trackSlot(*state, 0, 0).hasData, 0);  // silent while the take runs
    runWindow(300);
    stopButton(transport);
    EXPECT_TRUE(sameRecords(chainRecords(*state, trackSlot(*state, 0, 0).firstEvent), old));
    // The name is padded to ten characters by paddedName.
    EXPECT_EQ(std::string(trackSlot(*state, 0, 0).name), "Bass      ");
    EXPECT_TRUE(poolConsistent(*state));

    // A take with a note replaces the track and gives its blocks back.
    recordFromStart(transport, RecordMode::replace);
    playInto(3300, {0x90, 60, 100});
    playInto(3400, {0x80, 60, 0});
    runWindow(300);
    stopButton(transport);
    EXPECT_EQ(track(0, 0), (std::vector<Heard>{{3300, 0x90, 60}, {3400, 0x80, 60}}));
    EXPECT_TRUE(poolConsistent(*state));
}

// Arming parks the track's channel at kKeepChannel; the stop gives back 3 to the track and to the
// thru channel.
TEST_F(TransportTest, ArmedOnAnEmptyTrackThenStoppedGivesTheChannelBack) {
    trackSlot(*state, 0, 0).channel = 3;
    locate(transport, 3072);
    recordToggle(transport, false);
    EXPECT_EQ(trackSlot(*state, 0, 0).channel, kKeepChannel);
    stopButton(transport);
    EXPECT_EQ(state->recording.load(), 0);
    EXPECT_EQ(trackSlot(*state, 0, 0).channel, 3);
    EXPECT_EQ(state->thruChannel, 3);
}

// Play while armed starts recording at bar 1 (3072), not at the located 4000, and clears the armed
// flag.
TEST_F(TransportTest, PlayWhileArmedRecordsFromTheStart) {
    trackSlot(*state, 0, 0).channel = 3;
    locate(transport, 4000);
    recordToggle(transport, false);
    ASSERT_EQ(state->recordArmed.load(), 1);
    playFromStart(transport);
    EXPECT_EQ(state->recording.load(), 1);
    EXPECT_EQ(state->recordEnabled.load(), 1);
    EXPECT_EQ(state->recordArmed.load(), 0);
    EXPECT_EQ(state->position.load(), 3072u);
    playInto(3300, {0x90, 60, 100});
    playInto(3400, {0x80, 60, 0});
    ASSERT_TRUE(runUntil(3500));
    stopButton(transport);
    EXPECT_EQ(track(0, 0), (std::vector<Heard>{{3300, 0x90, 60}, {3400, 0x80, 60}}));
    EXPECT_EQ(trackSlot(*state, 0, 0).channel, kKeepChannel);
    EXPECT_TRUE(poolConsistent(*state));
}

// With the cycle from 3072 to 3840, key 64 held over the jump back ends at 3839, and the played
// channel 1 is stored as channel 5 (0x95, 0x85).
TEST_F(TransportTest, EveryCyclePassPlaysOnTheTracksChannelAndEndsItsHeldNotes) {
    trackSlot(*state, 0, 0).channel = 5;
    state->leftLocator.store(3072);
    state->rightLocator.store(3840);
    ASSERT_TRUE(toggleCycle(transport));
    recordFromStart(transport, RecordMode::replace);
    // The first pass: one note, and one held over the jump back.
    playInto(3200, {0x90, 60, 100});
    playInto(3300, {0x80, 60, 0});
    playInto(3700, {0x90, 64, 100});
    ASSERT_TRUE(runUntil(3800));
    // Advances a millisecond at a time until the jump back to the left locator, failing after 1000
    // steps.
    for (int ms = 0; state->position.load() > 3500; ++ms) {
        ASSERT_LT(ms, 1000);
        advance(1);
    }
    // The last pass, stopped before its end.
    playInto(3200, {0x90, 62, 100});
    playInto(3300, {0x80, 62, 0});
    ASSERT_TRUE(runUntil(3500));
    stopButton(transport);
    EXPECT_EQ(sorted(track(0, 0)), (std::vector<Heard>{{3200, 0x95, 60},
                                                        {3200, 0x95, 62},
                                                        {3300, 0x85, 60},
                                                        {3300, 0x85, 62},
                                                        {3700, 0x95, 64},
                                                        {3839, 0x85, 64}}));
    EXPECT_TRUE(poolConsistent(*state));
}

// Entry 1 plays pattern 1, so its track gets the notes at 3072 + offset while pattern 0, on
// screen, stays empty.
TEST_F(TransportTest, RecordAtOnceInSongModeWritesIntoThePlayingEntrysPattern) {
    ASSERT_TRUE(toggleSongMode(transport));
    locate(transport, kEntry1);
    state->currentPattern = 0;  // the pattern on screen is not the one playing
    pauseContinue(transport);
    ASSERT_TRUE(runUntil(kEntry1 + 200));
    recordToggle(transport, false);
    playInto(kEntry1 + 500, {0x90, 60, 100});
    playInto(kEntry1 + 600, {0x80, 60, 0});
    ASSERT_TRUE(runUntil(kEntry1 + 700));
    stopButton(transport);
    EXPECT_EQ(track(1, 0), (std::vector<Heard>{{3072 + 500, 0x90, 60}, {3072 + 600, 0x80, 60}}));
    EXPECT_TRUE(track(0, 0).empty());
    EXPECT_TRUE(poolConsistent(*state));
}

// patternOfEntry1 is 0-based; setEntryPattern takes it 1-based. Key 62 held across the end of
// entry 0 is closed at kEntry1 − 1 there, and the note in entry 2 goes to pattern 2 at 3172.
TEST_F(TransportTest, RecordingInSongModeGoesToTheEntryEachNoteWasPlayedIn) {
    struct Case {
        int patternOfEntry1;
        std::vector<Heard> pattern0;
        std::vector<Heard> pattern1;
    };
    const Case cases[] = {
        {1,
         {{3300, 0x90, 60}, {3400, 0x80, 60}, {kEntry1 - 50, 0x90, 62}, {kEntry1 - 1, 0x80, 62}},
         {{3372, 0x90, 64}, {3472, 0x80, 64}}},
        // An entry playing the same pattern as the first gets its notes there too.
        {0,
         {{3300, 0x90, 60}, {3372, 0x90, 64}, {3400, 0x80, 60}, {3472, 0x80, 64}, {kEntry1 - 50, 0x90, 62},
          {kEntry1 - 1, 0x80, 62}},
         {}},
    };
    ASSERT_TRUE(toggleSongMode(transport));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.patternOfEntry1);
        // Clears the three patterns' tracks so the second case starts empty.
        for (int p = 0; p < 3; ++p) clearTrack(*state, p, 0);
        setEntryPattern(transport, 1, c.patternOfEntry1 + 1);
        locate(transport, 3072);
        recordFromStart(transport, RecordMode::replace);
        playInto(3300, {0x90, 60, 100});
        playInto(3400, {0x80, 60, 0});
        playInto(kEntry1 - 50, {0x90, 62, 100});  // held across the entry's end
        playInto(kEntry1 + 50, {0x80, 62, 0});
        playInto(kEntry1 + 300, {0x90, 64, 100});
        playInto(kEntry1 + 400, {0x80, 64, 0});
        playInto(kEntry2 + 100, {0x90, 65, 100});
        playInto(kEntry2 + 200, {0x80, 65, 0});
        ASSERT_TRUE(runUntil(kEntry2 + 300));
        stopButton(transport);
        EXPECT_EQ(sorted(track(0, 0)), c.pattern0);
        EXPECT_EQ(sorted(track(1, 0)), c.pattern1);
        EXPECT_EQ(track(2, 0), (std::vector<Heard>{{3172, 0x90, 65}, {3272, 0x80, 65}}));
        EXPECT_TRUE(shown().empty());
        EXPECT_TRUE(poolConsistent(*state));
    }
}

// Recording from the start to replace, in song mode, replaces in every entry's track the part
// the take ran through, as a punch does; what lies after where it stopped stays.
TEST_F(TransportTest, ReplacingInSongModeReplacesWhatTheTakeCoveredInEveryEntrysTrack) {
    struct Case {
        const char* name;
        // In the second case entries 1 and 2 both play pattern index 1, so its old notes at 3100
        // and 8000 go and only the note played in entry 2 remains.
        int patternOfEntry2;  // 1-based, as the arrangement shows it
        std::vector<Heard> pattern1;
        std::vector<Heard> pattern2;
    };
    const std::vector<Heard> played = {{3172, 0x90, 65}, {3272, 0x80, 65}};
    const std::vector<Heard> after = {{5000, 0x90, 59}, {5100, 0x80, 59}};  // after where the take stopped
    const Case cases[] = {
        {"each entry its own pattern", 3, {}, {played[0], played[1], after[0], after[1]}},
        // What the take placed through the second entry stays when the first erases its part.
        {"two later entries playing one pattern", 2, played, {{3150, 0x90, 57}, {3250, 0x80, 57}, after[0], after[1]}},
    };
    ASSERT_TRUE(toggleSongMode(transport));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setEntryPattern(transport, 2, c.patternOfEntry2);
        writeTrack(0, 0, {noteOn(3200, 50), noteOff(3300, 50)});
        writeTrack(1, 0, {noteOn(3100, 52), noteOff(3200, 52), noteOn(8000, 55), noteOff(8100, 55)});
        writeTrack(2, 0, {noteOn(3150, 57), noteOff(3250, 57), noteOn(5000, 59), noteOff(5100, 59)});
        locate(transport, 3072);
        recordFromStart(transport, RecordMode::replace);
        playInto(3300, {0x90, 60, 100});
        playInto(3400, {0x80, 60, 0});
        // Nothing is played in entry 1: its track is replaced all the same.
        playInto(kEntry2 + 100, {0x90, 65, 100});
        playInto(kEntry2 + 200, {0x80, 65, 0});
        ASSERT_TRUE(runUntil(kEntry2 + 300));
        stopButton(transport);
        EXPECT_EQ(track(0, 0), (std::vector<Heard>{{3300, 0x90, 60}, {3400, 0x80, 60}}));
        EXPECT_EQ(sorted(track(1, 0)), c.pattern1);
        EXPECT_EQ(sorted(track(2, 0)), c.pattern2);
        EXPECT_TRUE(shown().empty());
        // Also checks note pairing, since erasing ranges could leave unmatched notes.
        EXPECT_TRUE(poolAndPairsConsistent(*state));
    }
}

// With no room for another pattern's track, what was played in the later entry stays in the
// recorded track, where the first entry's pattern goes on past its end, and the user is told.
TEST_F(TransportTest, ATakeWithNoRoomForTheNextEntrysPatternIsKeptAndReported) {
    const uint32_t keep = 3;
    fillPoolLeaving(keep);
    ASSERT_LE(state->freeBlocks, keep + 1);
    ASSERT_TRUE(toggleSongMode(transport));
    recordFromStart(transport, RecordMode::replace);
    playInto(3300, {0x90, 60, 100});
    playInto(3400, {0x80, 60, 0});
    playInto(kEntry1 + 300, {0x90, 64, 100});
    playInto(kEntry1 + 400, {0x80, 64, 0});
    ASSERT_TRUE(runUntil(kEntry1 + 500));
    stopButton(transport);
    EXPECT_EQ(shown(), std::vector<std::string>{kTakeNotPlacedMessage});
    EXPECT_EQ(track(0, 0), (std::vector<Heard>{{3300, 0x90, 60},
                                               {3400, 0x80, 60},
                                               {kEntry1 + 300, 0x90, 64},
                                               {kEntry1 + 400, 0x80, 64}}));
    EXPECT_FALSE(trackSlot(*state, 1, 0).hasData);
    EXPECT_TRUE(poolConsistent(*state));
}

}  // namespace

/*
 * Tests of song mode: how song ticks map onto arrangement entries and pattern ticks, locating and
 * playing through the arrangement, and editing entries by insert, delete, length, upbeat, name,
 * mute and transpose. They also cover stepping between entries, pressing stop twice and chasing
 * controllers back through earlier entries. The fresh arrangement's entry n ends at 3072 + (n + 1)
 * * kEntry, and entry 31 ends at kPastLastTick, so the expected positions are sums of those.
 * Switching song mode, inserting or deleting an entry and stepping back are refused while
 * recording, and the tests check each of these returns false.
 */
#include <algorithm>
#include <map>

#include "song/arrangement.h"
#include "song/song_structure.h"
#include "tests/transport/transport_harness.h"
#include "transport/song_mode.h"

namespace {

// 8 bars × 768 ticks = 6144.
constexpr uint32_t kEntry = 6144;  // eight 4/4 bars of the fresh arrangement

TEST_F(TransportTest, SongTicksMapToEntriesAndPatternTicks) {
    struct Case {
        uint32_t t;
        uint16_t upbeatOfEntry1;
        int entry;
        uint32_t patternTick;
    };
    const Case cases[] = {
        {0, 0, 0, 0},
        {3072, 0, 0, 3072},
        {3072 + kEntry - 1, 0, 0, 3072 + kEntry - 1},
        {9216, 0, 1, 3072},
        {3072 + kEntry - 100, 192, 1, 3072 - 100},
        {3072 + kEntry - 193, 192, 0, 3072 + kEntry - 193},
        {3072 + 2 * kEntry + 5, 0, 2, 3077},
        {0xFF000, 0, 31, 0xFF000 - (3072 + 31 * kEntry) + 3072},
    };
    // An upbeat of 192 on entry 1 moves its start back: 100 ticks before 9216 lands in entry 1 at
    // pattern tick 2972, while 193 ticks before stays in entry 0. The last case falls in entry 31,
    // counted from its start at 3072 + 31 * kEntry.
    for (const Case& c : cases) {
        arrangementEntry(*state, 1).upbeat = c.upbeatOfEntry1;
        EXPECT_EQ(entryAt(*state, c.t), c.entry) << c.t;
        EXPECT_EQ(patternTime(*state, c.t, c.entry), c.patternTick) << c.t;
    }
}

TEST_F(TransportTest, LocateInSongModePlaysTheEntrysPattern) {
    writeTrack(1, 0, {noteOn(3072, 60), noteOff(3100, 60), noteOn(3200, 61), noteOff(3300, 61)});
    ASSERT_TRUE(toggleSongMode(transport));
    // 50 ticks into entry 1 is pattern tick 3122, so the play pointer skips 3072 and 3100 and
    // stands on the note-on at 3200.
    locate(transport, 9216 + 50);
    EXPECT_EQ(state->songEntry.load(), 1);
    EXPECT_EQ(state->songPattern.load(), 1);
    EXPECT_EQ(state->playEntry[0], &arrangementEntry(*state, 1));
    EXPECT_EQ(state->trackPosition[0][0], 3072u + 50);
    EXPECT_EQ(trackSlot(*state, 1, 0).playEvent->tick(), 3200u);
}

TEST_F(TransportTest, SongModePlaysTheFreshArrangementInOrderAndStopsAtStop) {
    for (int p = 0; p < 8; ++p)
        writeTrack(p, 0, {noteOn(3072 + 100, uint8_t(60 + p)), noteOff(3072 + 200, uint8_t(60 + p))});
    // Entry 8 named STOP ends playback where it starts, 3072 + 8 * kEntry, after the eight
    // patterns' keys 60 to 67 have played in order.
    storeName(arrangementEntry(*state, 8).name, paddedName("STOP"));
    arrangementEntry(*state, 8).stop = uint8_t(entryStopFromName("STOP"));
    ASSERT_TRUE(toggleSongMode(transport));
    playFromStart(transport);
    for (int ms = 0; state->stopped.load() == 0; ms += 100) {
        ASSERT_LT(ms, 9 * 16000) << "still playing at " << state->position.load();
        runWindow(100);
    }
    EXPECT_EQ(keysPlayed("Loop A", 0), (std::vector<int>{60, 61, 62, 63, 64, 65, 66, 67}));
    EXPECT_EQ(state->position.load(), 3072 + 8 * kEntry);
    // Stopping at a STOP entry leaves songEnded at 0.
    EXPECT_EQ(state->songEnded.load(), 0);
    EXPECT_TRUE(poolConsistent(*state));
}

TEST_F(TransportTest, SongModeSwitchIsRefusedWhileRecordingAndNotesParallelEditing) {
    state->recording.store(1);
    EXPECT_FALSE(toggleSongMode(transport));
    EXPECT_EQ(state->songMode, 0);
    EXPECT_EQ(shown(), (std::vector<std::string>{"Can't do this while recording!"}));
    state->recording.store(0);
    // Turning song mode on while the parallel pattern is current sets editParallel, and turning it
    // off clears both.
    state->currentPattern = kParallelPattern;
    ASSERT_TRUE(toggleSongMode(transport));
    EXPECT_EQ(state->editParallel, 1);
    ASSERT_TRUE(toggleSongMode(transport));
    EXPECT_EQ(state->songMode, 0);
    EXPECT_EQ(state->editParallel, 0);
}

TEST_F(TransportTest, InsertAndDeleteEntries) {
    struct Case {
        int current;
        bool insert;
        // pattern numbers (0-based) and ends of entries 29, 30 and 31 afterwards
        std::vector<int> patterns;
        std::vector<uint32_t> ends;
    };
    // In the empty song, entries 29, 30 and 31 hold patterns 5, 6 and 7. Inserting copies the
    // current entry's pattern into the next and drops entry 31's; deleting entry 0 moves each
    // later entry up, and entry 31 keeps pattern 7. The ends stay where they were in every case,
    // since end29 + kEntry equals end30.
    const uint32_t end29 = 3072 + 30 * kEntry;
    const uint32_t end30 = 3072 + 31 * kEntry;
    const Case cases[] = {
        {30, true, {5, 6, 6}, {end29, end30, kPastLastTick}},
        {29, true, {5, 5, 6}, {end29, end29 + kEntry, kPastLastTick}},
        {31, false, {5, 6, 7}, {end29, end30, kPastLastTick}},
        {0, false, {6, 7, 7}, {end29, end30, kPastLastTick}},
    };
    for (const Case& c : cases) {
        makeEmptySong(*state);
        state->songEntry.store(uint8_t(c.current));
        ASSERT_TRUE(c.insert ? insertEntry(transport) : deleteEntry(transport));
        std::vector<int> patterns;
        std::vector<uint32_t> ends;
        for (int i = 29; i < 32; ++i) {
            patterns.push_back(arrangementEntry(*state, i).patternNumber);
            ends.push_back(arrangementEntry(*state, i).end);
            // After each shift an entry's slotIndex still matches its place in the arrangement.
            EXPECT_EQ(arrangementEntry(*state, i).slotIndex, i);
        }
        EXPECT_EQ(patterns, c.patterns) << c.current << c.insert;
        EXPECT_EQ(ends, c.ends) << c.current << c.insert;
    }
    state->recording.store(1);
    EXPECT_FALSE(insertEntry(transport));
    EXPECT_FALSE(deleteEntry(transport));
}

TEST_F(TransportTest, EntryLengthMovesLaterEntriesAndCutsTheNextUpbeat) {
    state->songEntry.store(2);
    arrangementEntry(*state, 3).upbeat = 600;
    // Entry 2 becomes 500 ticks long; each later entry keeps its length and moves with it, except
    // entry 31, which still ends at kPastLastTick. Entry 3's upbeat of 600 no longer fits and is
    // cut to 499, one less than entry 2's length.
    setEntryLength(transport, 500);
    EXPECT_EQ(arrangementEntry(*state, 2).end, 3072 + 2 * kEntry + 500);
    EXPECT_EQ(arrangementEntry(*state, 3).end, 3072 + 3 * kEntry + 500);
    EXPECT_EQ(arrangementEntry(*state, 30).end, 3072 + 30 * kEntry + 500);
    EXPECT_EQ(arrangementEntry(*state, 31).end, kPastLastTick);
    EXPECT_EQ(arrangementEntry(*state, 3).upbeat, 499);
}

TEST_F(TransportTest, UpbeatIsKeptWithinThePreviousEntry) {
    struct Case {
        int entry;
        int asked;
        uint16_t kept;
    };
    // An upbeat is held between 0 and 3072 ticks: 5000 becomes 3072 for entry 0 and entry 1, and
    // -4 becomes 0. Once entry 0 ends 500 ticks after 3072, entry 1 may only have 499.
    for (const Case c : {Case{0, 5000, 3072}, Case{1, 5000, 3072}, Case{1, -4, 0}, Case{1, 700, 700}}) {
        state->songEntry.store(uint8_t(c.entry));
        setEntryUpbeat(transport, c.asked);
        EXPECT_EQ(arrangementEntry(*state, c.entry).upbeat, c.kept) << c.entry << " " << c.asked;
    }
    arrangementEntry(*state, 0).end = 3072 + 500;
    state->songEntry.store(1);
    setEntryUpbeat(transport, 3000);
    EXPECT_EQ(arrangementEntry(*state, 1).upbeat, 499);
}

TEST_F(TransportTest, EntryNamesSetOrClearTheStopFlag) {
    const struct {
        const char* typed;
        const char* stored;
        bool stop;
    } cases[] = {
        {"  stop it", "  stop it ", true},
        {"STOP", "STOP      ", true},
        {"abcSTOP", "abcSTOP   ", true},
        {"pit stop", "pit stop  ", false},
        {"", "          ", false},
    };
    // Each typed name is stored padded with spaces to ten characters, the empty one too, and the
    // stop flag is checked for every spelling in the table.
    for (const auto& c : cases) {
        setEntryName(transport, 4, c.typed);
        EXPECT_STREQ(arrangementEntry(*state, 4).name, c.stored) << c.typed;
        EXPECT_EQ(arrangementEntry(*state, 4).stop, c.stop) << c.typed;
    }
}

TEST_F(TransportTest, NextEntryInPatternModeShowsItsPatternUnlessTheParallelOneIsEdited) {
    arrangementEntry(*state, 1).patternNumber = 5;
    // In pattern mode the step shows the entry's pattern and puts the position at the pattern
    // start, 3072; while the parallel pattern is edited the current pattern stays. Forty more
    // steps end at entry 31, and a step while recording is refused and leaves the entry alone.
    ASSERT_TRUE(stepEntry(transport, 1, false));
    EXPECT_EQ(state->songEntry.load(), 1);
    EXPECT_EQ(state->currentPattern, 5);
    EXPECT_EQ(state->position.load(), 3072u);
    state->currentPattern = kParallelPattern;
    state->editParallel = 1;
    ASSERT_TRUE(stepEntry(transport, 1, false));
    EXPECT_EQ(state->songEntry.load(), 2);
    EXPECT_EQ(state->currentPattern, kParallelPattern);
    for (int i = 0; i < 40; ++i) stepEntry(transport, 1, false);
    EXPECT_EQ(state->songEntry.load(), 31);
    state->recording.store(1);
    EXPECT_FALSE(stepEntry(transport, -1, false));
    EXPECT_EQ(state->songEntry.load(), 31);
}

TEST_F(TransportTest, MutingTheParallelEntryReleasesHeldNotesAndUnmutingLeavesThemSounding) {
    writeTrack(kParallelPattern, 0, {noteOn(3072 + 10, 70), noteOff(3072 + 5000, 70)});
    writeTrack(0, 0, {noteOn(3072 + 10, 60), noteOn(3072 + 200, 62), noteOff(3072 + 5000, 60), noteOff(3072 + 5000, 62)});
    ASSERT_TRUE(toggleSongMode(transport));
    playFromStart(transport);
    runWindow(300);
    ASSERT_EQ(keysPlayed("Loop A", 0), (std::vector<int>{60, 70}));
    midi::loopback::clearSent();
    // Muting sets all 32 bits of the parallel entry's mute mask and sends note-offs for both keys
    // then sounding, 60 and 70. Afterwards pattern 0's next note, 62, still plays.
    toggleParallelMute(transport);
    EXPECT_EQ(arrangementEntry(*state, kParallelEntry).muteMask, 0xFFFFFFFFu);
    std::vector<int> released;
    for (const auto& m : sentWithStatus("Loop A", 0x80, 0xF0)) released.push_back(m.bytes[1]);
    std::sort(released.begin(), released.end());
    EXPECT_EQ(released, (std::vector<int>{60, 70}));
    runWindow(300);
    ASSERT_EQ(keysPlayed("Loop A", 0), std::vector<int>{62});
    midi::loopback::clearSent();
    // Unmuting clears the mask and sends no note-off, so 62 keeps sounding.
    toggleParallelMute(transport);
    EXPECT_EQ(arrangementEntry(*state, kParallelEntry).muteMask, 0u);
    advance(30);
    EXPECT_TRUE(sentWithStatus("Loop A", 0x80, 0xF0).empty()) << "the entry's note keeps sounding";
    stopTransport(transport, 0);
    EXPECT_TRUE(poolConsistent(*state));
}

// Every note that went on goes off at its own pitch when the entry's transpose changes
// while it sounds.
TEST_F(TransportTest, EntryTransposeWhileNotesSoundLeavesNoneHanging) {
    writeTrack(0, 0, {noteOn(3072 + 10, 60), noteOff(3072 + 400, 60), noteOn(3072 + 500, 64), noteOff(3072 + 600, 64)});
    ASSERT_TRUE(toggleSongMode(transport));
    playFromStart(transport);
    runWindow(300);
    ASSERT_EQ(keysPlayed("Loop A", 0), std::vector<int>{60});
    // An octave up: the note at 3072 + 500 then plays as 64 + 12 = 76.
    setEntryTranspose(transport, 12);
    runWindow(2000);
    EXPECT_EQ(keysPlayed("Loop A", 0), (std::vector<int>{60, 76}));
    std::map<int, int> sounding;
    for (const auto& m : sentTo("Loop A")) {
        // Masking with 0xE0 keeps only 0x8n and 0x9n statuses. A note-on with velocity above 0
        // counts +1, and any other of these messages counts -1, so a key above 0 is still
        // sounding.
        if (m.bytes.size() != 3 || (m.bytes[0] & 0xE0) != 0x80) continue;
        const bool on = (m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] > 0;
        sounding[m.bytes[1]] += on ? 1 : -1;
    }
    for (const auto& [key, count] : sounding) EXPECT_LE(count, 0) << "key " << key << " still sounds";
    stopTransport(transport, 0);
}

TEST_F(TransportTest, NextEntryWithTheRightButtonSetsTheLocators) {
    ASSERT_TRUE(toggleSongMode(transport));
    // With the second argument true, the step also sets the locators to entry 1's bounds and moves
    // there. Stepping back twice reaches entry 0, and the second step still reports true.
    ASSERT_TRUE(stepEntry(transport, 1, true));
    EXPECT_EQ(state->songEntry.load(), 1);
    EXPECT_EQ(state->leftLocator.load(), 3072 + kEntry);
    EXPECT_EQ(state->rightLocator.load(), 3072 + 2 * kEntry);
    EXPECT_EQ(state->position.load(), 3072 + kEntry);
    ASSERT_TRUE(stepEntry(transport, -1, false));
    ASSERT_TRUE(stepEntry(transport, -1, false));
    EXPECT_EQ(state->songEntry.load(), 0);
}

}  // namespace

namespace {

TEST_F(TransportTest, StopTwiceInSongModeReturnsToTheEntrysStartBeforeItsUpbeat) {
    struct Case {
        bool homeView;
        uint16_t upbeat;
        uint32_t start;
    };
    // Away from the home view the edited entry is the start; an upbeat moves it back by whole bars.
    for (const Case c : {Case{true, 0, 3072}, Case{false, 0, 3072 + 2 * kEntry}, Case{false, 100, 3072 + 2 * kEntry - 768},
                         Case{false, 800, 3072 + 2 * kEntry - 1536}}) {
        // The song-mode state carries from case to case, so it is switched on only when it is off.
        if (!state->songMode) {
            ASSERT_TRUE(toggleSongMode(transport));
        }
        transport.homeView = c.homeView;
        state->songEditEntry = 2;
        arrangementEntry(*state, 2).upbeat = c.upbeat;
        locate(transport, 3072 + 2 * kEntry + 1000);
        stopButton(transport);
        stopButton(transport);
        EXPECT_EQ(state->position.load(), c.start) << c.homeView << " " << c.upbeat;
    }
}

TEST_F(TransportTest, ChaseInSongModeLooksBackThroughEarlierEntries) {
    writeTrack(0, 0, {makeRecord(0xC0, 3100, 7), controller(3200, 7, 40)});
    writeTrack(1, 0, {controller(3300, 7, 99)});
    writeTrack(kParallelPattern, 0, {controller(3100, 10, 11)});
    // Channel 5 makes the parallel track's controller go out as status 0xB5.
    trackSlot(*state, kParallelPattern, 0).channel = 5;
    ASSERT_TRUE(toggleSongMode(transport));
    struct Case {
        uint32_t at;
        std::vector<std::vector<uint8_t>> sent;
    };
    const Case cases[] = {
        // Entry 1 before its controller: entry 0's values.
        {3072 + kEntry + 100, {{0xC0, 7}, {0xB0, 7, 40}, {0xB5, 10, 11}}},
        // Entry 1's own volume after it.
        {3072 + kEntry + 300, {{0xC0, 7}, {0xB0, 7, 99}, {0xB5, 10, 11}}},
    };
    for (const Case& c : cases) {
        // Clearing first leaves only what the locate chased, and 30 ms lets it be sent.
        midi::loopback::clearSent();
        locate(transport, c.at);
        advance(30);
        std::vector<std::vector<uint8_t>> got;
        for (const auto& m : sentTo("Loop A")) got.push_back(m.bytes);
        EXPECT_EQ(got, c.sent) << c.at;
    }
}

}  // namespace

/*
 * Checks pattern and track files. savePatternFile and loadPatternFile carry a whole pattern, with
 * its name, each track's settings and event chain, into any pattern number. saveTrackFile and
 * loadTrackFile carry one track into any pattern and track. Each round trip builds a SongState,
 * saves it, loads into a second state and compares the records by value, then checks
 * poolConsistent so that blocks taken from the pool stay accounted for. A refusal returns done
 * false and a fixed message, and the destination slots and freeBlocks count stay as they were.
 */
#include "files/pattern_track_files.h"

#include <cstring>

#include "files/song_file.h"
#include "tests/files/song_fixture.h"

namespace {

struct PatternTrackFilesTest : ::testing::Test {
    ScratchFolder folder;
    std::string patternPath = folder.file("VERSE.PAT");
    std::string trackPath = folder.file("BASS.TRK");
};

// From these cases, proposedFileName keeps at most eight characters and turns spaces, '-' and '.'
// into '_'; shorter names keep their length and an empty name stays empty.
TEST(ProposedFileName, FirstEightCharactersWithOthersReplaced) {
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {" PARALLEL ", "_PARALLE"}, {"bass      ", "bass____"}, {"Ab1-x.y   ", "Ab1_x_y_"}, {"short", "short"},
        {"ABCDEFGHIJ", "ABCDEFGH"}, {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(proposedFileName(c.name), c.expected) << c.name;
}

TEST_F(PatternTrackFilesTest, PatternRoundTripKeepsTrackNumbersSettingsAndName) {
    SongState from;
    std::vector<EventRecord> notes;
    // Fifty note records 48 ticks apart, with the key byte's top bit set and a fifth byte, so
    // those bits must survive the file.
    for (uint32_t i = 0; i < 50; ++i) notes.push_back(record(0x92, kBarOne + i * 48, uint8_t(40 + i % 30) | 0x80, 90, 0x5));
    from.giveTrack(4, 2, notes);
    // A text record followed by a raw continuation record, so track 6 holds two records.
    from.giveTrack(4, 6, {record(kStatusText, kBarOne, 'a', 'b'), EventRecord{{'c', 'd', 'e', 'f', 'g', 0}}});
    TrackSlot& t3 = from.slot(4, 2);
    // Every setting is moved off its default, so a field that the save or the load dropped would
    // fail one of the checks after the load.
    t3.velocity = 10, t3.channel = 2, t3.quantize = 8, t3.transpose = 5, t3.compress = 1, t3.delay = 4, t3.port = 1;
    t3.loopEnd = kBarOne + 768;
    std::memcpy(t3.name, "piano     ", kNameLength);
    std::memcpy(from.patterns[4].name, "chorus    ", kNameLength);
    ASSERT_TRUE(savePatternFile(from.state, 4, patternPath.c_str()).done);

    std::vector<uint8_t> bytes = readBytes(patternPath);
    // The fixed four-byte tag comes first, then the little-endian block total of all saved tracks
    // at bytes 4 and 5, then the pattern name at byte 6.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{0x51, 0xC2, 0xAB, 0x59}));
    EXPECT_EQ(bytes[4] | (bytes[5] << 8), t3.blockCount + from.slot(4, 6).blockCount);
    EXPECT_EQ(std::memcmp(bytes.data() + 6, "chorus    ", kNameLength), 0);
    EXPECT_EQ(bytes[16], 0);  // track 1
    EXPECT_EQ(bytes[18], 1);  // track 3
    // 16 header bytes, 24 one-byte flags, 38 bytes for each of the two saved tracks, and 6 bytes
    // for each of the 52 records: 16 + 24 + 76 + 312 = 428.
    EXPECT_EQ(bytes.size(), 16 + 24 + 2 * 38 + (50 + 2) * 6u);

    SongState to;
    // The load goes into pattern 9, so nothing may depend on the pattern number the file was saved
    // from.
    FileResult r = loadPatternFile(to.state, 9, patternPath.c_str());
    ASSERT_TRUE(r.done) << r.message;
    EXPECT_TRUE(poolConsistent(to.state));
    EXPECT_EQ(std::memcmp(to.patterns[9].name, "chorus    ", kNameLength + 1), 0);
    for (int t = 0; t < kTracksPerPattern; ++t) EXPECT_EQ(bool(to.slot(9, t).hasData), t == 2 || t == 6) << t;
    const TrackSlot& u = to.slot(9, 2);
    EXPECT_EQ(u.velocity, 10);
    EXPECT_EQ(u.channel, 2);
    EXPECT_EQ(u.quantize, 8);
    EXPECT_EQ(u.transpose, 5);
    EXPECT_EQ(u.compress, 1);
    EXPECT_EQ(u.delay, 4);
    EXPECT_EQ(u.port, 1);
    EXPECT_EQ(u.loopEnd, kBarOne + 768);
    EXPECT_EQ(u.blockCount, t3.blockCount);
    EXPECT_EQ(std::memcmp(u.name, "piano     ", kNameLength + 1), 0);
    // The records are compared by value, because the two states place them in different pool
    // blocks.
    EXPECT_EQ(to.records(u.firstEvent), from.records(t3.firstEvent));
    EXPECT_EQ(to.records(to.slot(9, 6).firstEvent), from.records(from.slot(4, 6).firstEvent));

    std::string again = folder.file("AGAIN.PAT");
    // Saving the loaded pattern gives the same bytes, so the load keeps everything the save
    // writes.
    ASSERT_TRUE(savePatternFile(to.state, 9, again.c_str()).done);
    EXPECT_EQ(readBytes(again), bytes);
}

TEST_F(PatternTrackFilesTest, EmptyPatternIsWrittenWith24ZeroFlags) {
    SongState s;
    ASSERT_TRUE(savePatternFile(s.state, 0, patternPath.c_str()).done);
    std::vector<uint8_t> bytes = readBytes(patternPath);
    // With no track holding data, only the 16 header bytes and the 24 flags remain.
    ASSERT_EQ(bytes.size(), 40u);
    for (size_t i = 16; i < 40; ++i) EXPECT_EQ(bytes[i], 0);
}

TEST_F(PatternTrackFilesTest, TrackRoundTripIntoAnotherPatternAndTrack) {
    SongState from;
    from.giveTrack(0, 0, {record(0x90, kBarOne, 60, 100), record(0x80, kBarOne + 96, 60, 0x80 | 3)});
    TrackSlot& t = from.slot(0, 0);
    // A negative velocity and transpose, together with channel 16, check signed bytes and the
    // highest channel.
    t.mute = 1, t.velocity = -20, t.channel = 16, t.transpose = -60;
    std::memcpy(t.name, "lead      ", kNameLength);
    ASSERT_TRUE(saveTrackFile(from.state, 0, 0, trackPath.c_str()).done);
    std::vector<uint8_t> bytes = readBytes(trackPath);
    // The track file has its own tag, followed by a block total of 1; 6 + 38 + 12 is the header,
    // the track's settings block and two six-byte records.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 6), (std::vector<uint8_t>{0xBA, 0xDC, 0xFE, 0x22, 1, 0}));
    EXPECT_EQ(bytes.size(), 6 + 38 + 12u);

    SongState to;
    // Loading into the parallel pattern at track 17 shows that a track file can go to any pattern
    // and track.
    ASSERT_TRUE(loadTrackFile(to.state, kParallelPattern, 17, trackPath.c_str()).done);
    const TrackSlot& u = to.slot(kParallelPattern, 17);
    EXPECT_EQ(u.mute, 1);
    EXPECT_EQ(u.velocity, -20);
    EXPECT_EQ(u.channel, 16);
    EXPECT_EQ(u.transpose, -60);
    EXPECT_EQ(std::memcmp(u.name, "lead      ", kNameLength + 1), 0);
    EXPECT_EQ(to.records(u.firstEvent), from.records(t.firstEvent));
    EXPECT_TRUE(poolConsistent(to.state));
}

TEST_F(PatternTrackFilesTest, Refusals) {
    SongState s;
    s.giveTrack(1, 3, {record(0x90, kBarOne, 60, 100)});
    ASSERT_TRUE(savePatternFile(s.state, 1, patternPath.c_str()).done);
    ASSERT_TRUE(saveTrackFile(s.state, 1, 3, trackPath.c_str()).done);
    std::string songPath = folder.file("SONG.SNG");
    ASSERT_TRUE(saveSongFile(s.state, s.timebase, s.values, songPath.c_str()).done);
    // Saving takes no blocks, so this count must still hold after all the refused loads in the
    // table.
    uint32_t freeBefore = s.state.freeBlocks;

    const struct {
        const char* what;
        FileResult result;
        const char* message;
    } cases[] = {
        {"pattern into a pattern with data", loadPatternFile(s.state, 1, patternPath.c_str()), kDestinationNotEmptyMessage},
        {"track into a track with data", loadTrackFile(s.state, 1, 3, trackPath.c_str()), kTrackNotEmptyMessage},
        {"saving an empty track", saveTrackFile(s.state, 1, 4, trackPath.c_str()), kNoDataOnTrackMessage},
        {"song file as pattern file", loadPatternFile(s.state, 2, songPath.c_str()), kNoTaveloFileMessage},
        {"pattern file as track file", loadTrackFile(s.state, 2, 0, patternPath.c_str()), kNoTaveloFileMessage},
        {"missing pattern file", loadPatternFile(s.state, 2, folder.file("NONE.PAT").c_str()), ""},
        {"pattern into a missing folder", savePatternFile(s.state, 1, folder.file("no/X.PAT").c_str()), ""},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.result.done) << c.what;
        EXPECT_EQ(c.result.message, c.message) << c.what;
    }
    EXPECT_EQ(s.state.freeBlocks, freeBefore);
    EXPECT_FALSE(s.slot(2, 0).hasData);
    EXPECT_TRUE(poolConsistent(s.state));
}

TEST_F(PatternTrackFilesTest, BlockTotalBeyondFreeBlocksIsRefused) {
    SongState s;
    s.giveTrack(0, 0, {record(0x90, kBarOne, 60, 100)});
    ASSERT_TRUE(saveTrackFile(s.state, 0, 0, trackPath.c_str()).done);
    std::vector<uint8_t> bytes = readBytes(trackPath);
    uint32_t total = s.state.freeBlocks - 1;  // total + 2 exceeds the free blocks by one
    bytes[4] = uint8_t(total), bytes[5] = uint8_t(total >> 8);
    writeBytes(trackPath, bytes);
    FileResult r = loadTrackFile(s.state, 0, 1, trackPath.c_str());
    EXPECT_EQ(r.message, kFileTooBigMessage);
    EXPECT_FALSE(s.slot(0, 1).hasData);
    // The load needs the total plus 2 blocks: with 100 free blocks, a total of 99 is refused and
    // 98, exactly filling the pool, is accepted.
    total = s.state.freeBlocks - 2;
    bytes[4] = uint8_t(total), bytes[5] = uint8_t(total >> 8);
    writeBytes(trackPath, bytes);
    EXPECT_TRUE(loadTrackFile(s.state, 0, 1, trackPath.c_str()).done);
    EXPECT_TRUE(poolConsistent(s.state));
}

// Every shortened pattern file is refused and leaves the destination pattern as it was.
TEST_F(PatternTrackFilesTest, TruncatedPatternFileLeavesThePatternEmpty) {
    // Every prefix from 0 bytes up to one byte short of the full file is loaded, and each must
    // fail without touching pattern 5's name or its track settings.
    SongState from;
    // Forty records are more than one block of 32 holds, so the prefixes also cut through a chain
    // of several blocks.
    from.giveTrack(0, 0, std::vector<EventRecord>(40, record(0x90, kBarOne, 60, 100)));
    // Track 23, the last flag, puts data at the very end of the file.
    from.giveTrack(0, 23, {record(0x90, kBarOne, 62, 100)});
    ASSERT_TRUE(savePatternFile(from.state, 0, patternPath.c_str()).done);
    const std::vector<uint8_t> whole = readBytes(patternPath);
    SongState to;
    std::memcpy(to.patterns[5].name, "keep      ", kNameLength);
    to.slot(5, 0).channel = 11;
    uint32_t freeBefore = to.state.freeBlocks;
    for (size_t length = 0; length < whole.size(); ++length) {
        writeBytes(patternPath, std::vector<uint8_t>(whole.begin(), whole.begin() + long(length)));
        FileResult r = loadPatternFile(to.state, 5, patternPath.c_str());
        ASSERT_FALSE(r.done) << length;
        ASSERT_FALSE(r.message.empty()) << length;
        ASSERT_TRUE(to.songIsEmpty()) << length;
        ASSERT_EQ(to.state.freeBlocks, freeBefore) << length;
        ASSERT_EQ(std::memcmp(to.patterns[5].name, "keep      ", kNameLength), 0) << length;
        ASSERT_EQ(to.slot(5, 0).channel, 11) << length;
    }
    EXPECT_TRUE(poolConsistent(to.state));
}

TEST_F(PatternTrackFilesTest, HostileTrackFilesAreRefused) {
    SongState s;
    s.giveTrack(0, 0, {record(0x90, kBarOne, 60, 100), record(0x80, kBarOne + 10, 60, 0)});
    ASSERT_TRUE(saveTrackFile(s.state, 0, 0, trackPath.c_str()).done);
    // Offset 6 + 34 is the 32-bit record count, after the 14 settings bytes and the 20 name bytes;
    // 6 + 38 + 5 is the status byte of the first record; 6 + 13 is the port byte.
    const std::vector<uint8_t> good = readBytes(trackPath);
    const struct {
        const char* what;
        size_t offset;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"count past the end", 6 + 34, {0, 0, 0, 0x80}, kFileEndsEarlyMessage},
        {"count beyond the pool", 6 + 34, {0, 0, 1, 0}, kFileEndsEarlyMessage},
        {"link code in a record", 6 + 38 + 5, {kStatusBackLink}, kFileDamagedMessage},
        {"port 3", 6 + 13, {3}, kFileDamagedMessage},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = good;
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + long(c.offset));
        writeBytes(trackPath, bytes);
        // Each corrupted file is loaded into pattern 2, track 2, which must stay empty while the
        // pool stays consistent.
        FileResult r = loadTrackFile(s.state, 2, 2, trackPath.c_str());
        EXPECT_EQ(r.message, c.message) << c.what;
        EXPECT_FALSE(s.slot(2, 2).hasData) << c.what;
        EXPECT_TRUE(poolConsistent(s.state)) << c.what;
    }
}

}  // namespace

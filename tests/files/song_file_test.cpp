/*
 * Covers song files from end to end. saveSongFile writes the SequencerState, the timebase and the
 * SongProgramValues to one file, and loadSongFile clears the destination song and rebuilds it.
 * songFilePrint computes a 64-bit print of exactly the bytes a save would write. The tests check
 * that save, load and save again give the same bytes, the offsets of an empty song, and that
 * damaged, cut or oversized files are refused with a consistent pool. Older files that end after a
 * section still load, and the destination keeps its earlier program values for the sections such a
 * file lacks.
 */
#include "files/song_file.h"

#include <signal.h>
#include <sys/resource.h>

#include <bit>
#include <cstring>

#include "files/file_buffer.h"
#include "tests/files/song_fixture.h"

namespace {

// Tick spacing used as a bar for the conductor events, loop ends, entries and locators below.
constexpr uint32_t kBar = 768;

// A song that uses every stored part: multi-block tracks with mark bits, system-exclusive
// and text events with continuation records, an empty track with data, tracks 17 to 24,
// the parallel pattern, conductor chains of several events, a changed arrangement and
// every header and program value set away from its default.
void buildRichSong(SongState& s) {
    std::vector<EventRecord> notes;
    // Forty note-on and note-off pairs, 96 ticks apart with each off 48 ticks later, and varying
    // fifth bytes, fill more than one block.
    for (uint32_t i = 0; i < 40; ++i) {
        notes.push_back(record(0x91, kBarOne + i * 96, uint8_t(60 + i % 12) | 0x80, 100, uint8_t(i % 16)));
        notes.push_back(record(0x81, kBarOne + i * 96 + 48, uint8_t(60 + i % 12), 0x80 | 64, 0x8));
    }
    s.giveTrack(0, 0, notes);
    TrackSlot& t0 = s.slot(0, 0);
    // Negative velocity, transpose and delay, channel 16 and port 1 check signed bytes and the
    // extremes.
    t0.velocity = -5, t0.channel = 16, t0.quantize = 16, t0.mute = 1, t0.transpose = -12, t0.compress = 2;
    t0.loopEnd = kBarOne + 4 * kBar, t0.delay = -3, t0.port = 1;
    std::memcpy(t0.name, "bass line ", kNameLength);

    // A system-exclusive record with two continuations, a text record with two continuations, then
    // an ordinary controller event, so that continuation records must not be read as events.
    s.giveTrack(0, 5, {record(kStatusSysex, kBarOne, 0x41, 0x10), EventRecord{{0x42, 0x12, 0x40, 0x00, 0x7F, 0x00}},
                       EventRecord{{0x00, 0x41, 0xF7, 0, 0, 0}}, record(kStatusText, kBarOne + 10, 'H', 'e'),
                       EventRecord{{'l', 'l', 'o', ' ', 'y', 'o'}}, EventRecord{{'u', 0, 0, 0, 0, 0}},
                       record(0xB0, kBarOne + 20, 7, 100)});
    std::memcpy(s.slot(0, 5).name, "sysex     ", kNameLength);
    // A track given no events still counts as holding data, which is the empty-chain case loaded
    // in EmptyChainWithDataLoadsAsOneBlock.
    s.giveTrack(7, 1, {});
    // Track index 20 is one of tracks 17 to 24, which the file keeps in a later section;
    // FileEndingAfterASectionLoadsWhatItHolds relies on it.
    s.giveTrack(3, 20, {record(0x95, kBarOne, 40, 90), record(0x85, kBarOne + 192, 40, 0)});
    s.slot(3, 20).channel = 3;
    s.giveTrack(kParallelPattern, 2, {record(0xC2, kBarOne, 5, 0)});
    s.giveTrack(kParallelPattern, 23, {record(0xE0, kBarOne, 0, 64)});
    std::memcpy(s.patterns[0].name, "verse     ", kNameLength);
    std::memcpy(s.patterns[kParallelPattern].name, "drums     ", kNameLength);

    // The tempo chain holds three events and the signature chain two, so both conductor chains
    // span several records.
    s.giveConductor(s.state.tempoTrack, {record(kStatusTempo, 0, 120, 0), record(kStatusTempo, kBarOne + kBar, 90, 0),
                                         record(kStatusTempo, kBarOne + 2 * kBar, 200, 0)});
    s.giveConductor(s.state.signatureTrack,
                    {record(kStatusSignature, kBarOne, 4, 4), record(kStatusSignature, kBarOne + kBar, 3, 4)});
    // The default signature becomes 3/8, the value HeaderAndArrangementLayout expects at offset
    // 22.
    s.state.defaultSignature.firstEvent->setData1(3);
    s.state.defaultSignature.firstEvent->setData2(8);
    s.state.signatureTrackOn = 1;
    s.state.activeSignature = s.state.signatureTrack;

    ArrangementEntry& e0 = s.state.arrangementTable[0];
    // A mute mask with both its lowest and highest bits set checks all 32 bits of the mask.
    e0.patternNumber = 5, e0.pattern = &s.patterns[5], e0.stop = 1, e0.transpose = -7, e0.upbeat = 96;
    e0.muteMask = 0x80000001, e0.end = kBarOne + 2 * kBar;
    std::memcpy(e0.name, "stop here ", kNameLength);
    std::memcpy(s.state.arrangementTable[31].name, "last entry", kNameLength);

    SequencerState& st = s.state;
    st.songMode = 1, st.thruOffChannel = 0xFF, st.clickChannel = 9, st.clickVelocity = 120;
    st.clickNote = 37, st.noSongTranspose[0][9] = 1, st.noSongTranspose[1][0] = 1, st.filterNotes = 11;
    st.filterController1 = 64, st.filterPitchWheel = 12, st.filterPolyPressure = 13, st.filterChannelPressure = 14;
    st.filterProgram = 15, st.remapOn = 1, st.remapFrom = 2, st.remapTo = 5, st.filterController2 = 16;
    st.filterSysex = 17;
    st.leftLocator.store(kBarOne + kBar);
    st.rightLocator.store(kBarOne + 9 * kBar);
    st.tempoTrackOn = 1, st.clickPort = 1;
    // songEntry 3 makes the load derive currentPattern from entry 3's pattern, as expectSameSong
    // checks.
    st.songEntry.store(3);
    st.cycleOn.store(1);

    s.timebase.grooveStep = 32;
    s.timebase.tempoHundredths = 13550;
    SongProgramValues& v = s.values;
    v.gridSnap = 1, v.increaseButton = 2, v.decreaseButton = 1;
    // Positions below zero check that the stored positions keep their sign.
    for (int i = 0; i < kStoredPositionCount; ++i) v.storedPositions[i] = int32_t(kBarOne + i * 100) - 5000;
    std::strcpy(v.notePad, "call the drummer");
    v.notePad[150] = 'x';  // after the terminator, kept raw
    v.quantizeStrength = 75, v.swingFactor = -20;
    for (int i = 0; i < kMixerSnapshotCount; ++i)
        for (int b = 0; b < kMixerSnapshotBytes; ++b) v.mixerSnapshots[i][b] = uint8_t(i * 31 + b);
    v.grid = {300, 1, -3, 4, 6};
}

struct SongFileTest : ::testing::Test {
    ScratchFolder folder;
    std::string path = folder.file("SONG.SNG");
};

// Compares every field a save writes, and checks the values the load must derive rather than read:
// playEvent reset to firstEvent, each entry's pattern pointer inside b's own patterns, the active
// signature, currentPattern and tempoIncrement.
void expectSameSong(SongState& a, SongState& b) {
    for (int p = 0; p <= kParallelPattern; ++p) {
        EXPECT_EQ(std::memcmp(a.patterns[p].name, b.patterns[p].name, kNameLength + 1), 0) << "pattern " << p;
        for (int t = 0; t < kTracksPerPattern; ++t) {
            const TrackSlot& x = a.slot(p, t);
            const TrackSlot& y = b.slot(p, t);
            SCOPED_TRACE("pattern " + std::to_string(p) + " track " + std::to_string(t));
            ASSERT_EQ(x.hasData, y.hasData);
            if (!x.hasData) continue;
            EXPECT_EQ(x.velocity, y.velocity);
            EXPECT_EQ(x.channel, y.channel);
            EXPECT_EQ(x.quantize, y.quantize);
            EXPECT_EQ(x.mute, y.mute);
            EXPECT_EQ(x.transpose, y.transpose);
            EXPECT_EQ(x.compress, y.compress);
            EXPECT_EQ(x.loopEnd, y.loopEnd);
            EXPECT_EQ(x.blockCount, y.blockCount);
            EXPECT_EQ(x.delay, y.delay);
            EXPECT_EQ(x.port, y.port);
            EXPECT_EQ(std::memcmp(x.name, y.name, kNameLength + 1), 0);
            // The records are compared by value, because the pool blocks differ between the two
            // states.
            EXPECT_EQ(a.records(x.firstEvent), b.records(y.firstEvent));
            EXPECT_EQ(y.playEvent, y.firstEvent);
        }
    }
    for (int i = 0; i < kUserEntries; ++i) {
        const ArrangementEntry& x = a.state.arrangementTable[i];
        const ArrangementEntry& y = b.state.arrangementTable[i];
        SCOPED_TRACE("entry " + std::to_string(i));
        EXPECT_EQ(x.end, y.end);
        EXPECT_EQ(x.patternNumber, y.patternNumber);
        // The pointer is rebuilt from patternNumber into the loading state's array; an address
        // from the saving state would fail this.
        EXPECT_EQ(y.pattern, &b.patterns[y.patternNumber]);
        EXPECT_EQ(x.stop, y.stop);
        EXPECT_EQ(x.transpose, y.transpose);
        EXPECT_EQ(x.upbeat, y.upbeat);
        EXPECT_EQ(x.muteMask, y.muteMask);
        EXPECT_EQ(std::memcmp(x.name, y.name, kNameLength + 1), 0);
    }
    EXPECT_EQ(a.records(a.state.tempoTrack.firstEvent), b.records(b.state.tempoTrack.firstEvent));
    EXPECT_EQ(a.records(a.state.signatureTrack.firstEvent), b.records(b.state.signatureTrack.firstEvent));
    EXPECT_EQ(a.state.defaultSignature.firstEvent->data1(), b.state.defaultSignature.firstEvent->data1());
    EXPECT_EQ(a.state.defaultSignature.firstEvent->data2(), b.state.defaultSignature.firstEvent->data2());
    EXPECT_EQ(b.state.activeSignature.firstEvent, b.state.signatureTrack.firstEvent);
    EXPECT_EQ(a.state.signatureTrackOn, b.state.signatureTrackOn);

    const SequencerState& x = a.state;
    const SequencerState& y = b.state;
    EXPECT_EQ(y.currentPattern, x.arrangementTable[x.songEntry.load()].patternNumber);
    EXPECT_EQ(x.songEntry.load(), y.songEntry.load());
    EXPECT_EQ(x.songMode, y.songMode);
    EXPECT_EQ(x.thruOffChannel, y.thruOffChannel);
    EXPECT_EQ(x.clickChannel, y.clickChannel);
    EXPECT_EQ(x.clickVelocity, y.clickVelocity);
    EXPECT_EQ(x.clickNote, y.clickNote);
    EXPECT_EQ(x.clickPort, y.clickPort);
    EXPECT_EQ(std::memcmp(x.noSongTranspose, y.noSongTranspose, sizeof x.noSongTranspose), 0);
    const uint8_t SequencerState::*filters[] = {
        &SequencerState::filterNotes,   &SequencerState::filterController1,     &SequencerState::filterPitchWheel,
        &SequencerState::filterPolyPressure, &SequencerState::filterChannelPressure, &SequencerState::filterProgram,
        &SequencerState::remapOn,       &SequencerState::remapFrom,             &SequencerState::remapTo,
        &SequencerState::filterController2, &SequencerState::filterSysex,
        &SequencerState::tempoTrackOn};
    for (auto field : filters) EXPECT_EQ(x.*field, y.*field);
    EXPECT_EQ(x.cycleOn.load(), y.cycleOn.load());
    EXPECT_EQ(x.leftLocator.load(), y.leftLocator.load());
    EXPECT_EQ(x.rightLocator.load(), y.rightLocator.load());
    EXPECT_EQ(a.timebase.grooveStep, b.timebase.grooveStep);
    EXPECT_EQ(a.timebase.tempoHundredths, b.timebase.tempoHundredths);
    // tempoIncrement is derived with engineSpeed from the loaded tempo.
    EXPECT_EQ(y.tempoIncrement.load(), engineSpeed(a.timebase.tempoHundredths));

    const SongProgramValues& v = a.values;
    const SongProgramValues& w = b.values;
    EXPECT_EQ(v.gridSnap, w.gridSnap);
    EXPECT_EQ(v.increaseButton, w.increaseButton);
    EXPECT_EQ(v.decreaseButton, w.decreaseButton);
    EXPECT_EQ(std::memcmp(v.storedPositions, w.storedPositions, sizeof v.storedPositions), 0);
    EXPECT_EQ(std::memcmp(v.notePad, w.notePad, sizeof v.notePad), 0);
    EXPECT_EQ(v.quantizeStrength, w.quantizeStrength);
    EXPECT_EQ(v.swingFactor, w.swingFactor);
    EXPECT_EQ(std::memcmp(v.mixerSnapshots, w.mixerSnapshots, sizeof v.mixerSnapshots), 0);
    EXPECT_EQ(std::memcmp(&v.grid, &w.grid, sizeof v.grid), 0);
}

TEST_F(SongFileTest, SaveLoadSaveGivesTheSameSongAndTheSameBytes) {
    SongState original;
    buildRichSong(original);
    ASSERT_TRUE(poolConsistent(original.state));
    ASSERT_TRUE(saveSongFile(original.state, original.timebase, original.values, path.c_str()).done);
    std::vector<uint8_t> first = readBytes(path);

    SongState loaded;
    // A track the file lacks, which the clearing at the start of the load must remove.
    loaded.giveTrack(9, 9, {record(0x90, kBarOne, 1, 1)});  // replaced by the load
    FileResult result = loadSongFile(loaded.state, loaded.timebase, loaded.values, path.c_str());
    ASSERT_TRUE(result.done) << result.message;
    EXPECT_TRUE(poolConsistent(loaded.state));
    EXPECT_FALSE(loaded.slot(9, 9).hasData);
    expectSameSong(original, loaded);

    std::string again = folder.file("AGAIN.SNG");
    ASSERT_TRUE(saveSongFile(loaded.state, loaded.timebase, loaded.values, again.c_str()).done);
    // Equal bytes show that the load kept everything, down to the raw bytes after the note pad's
    // terminator.
    EXPECT_EQ(readBytes(again), first);
    EXPECT_EQ(first.size(), readBytes(again).size());

    // Loading over the song that wrote the file returns every old block to the pool.
    uint32_t freeBefore = loaded.state.freeBlocks;
    ASSERT_TRUE(loadSongFile(loaded.state, loaded.timebase, loaded.values, path.c_str()).done);
    EXPECT_TRUE(poolConsistent(loaded.state));
    EXPECT_EQ(loaded.state.freeBlocks, freeBefore);
}

TEST_F(SongFileTest, EmptySongLayout) {
    SongState s;
    ASSERT_TRUE(saveSongFile(s.state, s.timebase, s.values, path.c_str()).done);
    std::vector<uint8_t> bytes = readBytes(path);
    // An empty song has a fixed size; the offsets after the track records hold only while no track
    // holds data, since track records shift them.
    ASSERT_EQ(bytes.size(), 5064u);
    const struct {
        size_t offset;
        std::vector<uint8_t> expected;
    } cases[] = {
        {0, {0x32, 0xB2, 0x0A, 0x20}},
        {4, {0, 0}},             // no track holds data
        {19, {0, 0, 0}},         // pattern of entry 0 and the entry index
        {22, {4, 0, 4, 0}},      // 4/4
        {26, {48, 0}},           // groove step
        {28, {0xE0, 0x2E}},      // 120.00
        {97, {0x00, 0x24, 0, 0, 0}},  // entry 0 ends at 9216 and plays pattern 0
        {97 + 15 * 31, {0x01, 0xF0, 0x0F, 0x00, 7}},  // entry 31 ends past the last tick, pattern 7
        {577, {' ', 'P', 'A', 'T', 'T', 'E', 'R', 'N', ' ', ' ', 0}},  // pattern 1 name, track 1 empty
        {993, {1, 0, 1, 0, 0, 0}},  // tempo chain: one block, one record
        {999, {120, 0, 0, 0, 0, 0xF1}},
        {1005, {1, 0, 2, 0}},        // mouse buttons
        {1009, {' ', 'P', 'A', 'R', 'A', 'L', 'L', 'E', 'L', ' '}},
        {1159, {1, 0, 1, 0, 0, 0, 4, 4, 0x00, 0x0C, 0, 0xF2}},  // signature chain: 4/4 at 3072
        {1171, {0, 0}},              // signature track off
        {1557, {0xE0, 0x2E}},        // the later tempo field
        {1864, {0x97, 0xDE, 0x0C, 0x30}},
        {2864, {0x98, 0xDE, 0x0C, 0x30}},
        {3054, {0x64, 0xD2, 0x0C, 0x40}},
        {4846, {0x66, 0xD2, 0x0C, 0x50, 0, 0, 0, 0, 7, 0, 8, 0, 8, 0}},
        {5060, {0x66, 0xD2, 0x0C, 0x50}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> actual(bytes.begin() + long(c.offset), bytes.begin() + long(c.offset + c.expected.size()));
        EXPECT_EQ(actual, c.expected) << "offset " << c.offset;
    }
    // Section 2 of a song without tracks 17 to 24: 50 reserved bytes and 17 x 8 flags, all 0.
    for (size_t i = 2868; i < 3054; ++i) ASSERT_EQ(bytes[i], 0) << i;
}

TEST_F(SongFileTest, HeaderAndArrangementLayout) {
    SongState s;
    buildRichSong(s);
    ASSERT_TRUE(saveSongFile(s.state, s.timebase, s.values, path.c_str()).done);
    std::vector<uint8_t> bytes = readBytes(path);
    const std::vector<uint8_t> expected = {
        3, 0, 3,                   // pattern of entry 3, entry 3
        3, 0, 8, 0,                // song signature 3/8
        32, 0, 0xEE, 0x34,         // groove step, 135.50
        1, 0, 0, 0, 0,             // song mode, reserved
        0xFF, 9, 120, 37,          // thru off channel, click channel, velocity, note
        0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0,  // port A channel 10 not transposed
        11, 64, 12, 13, 14, 15, 1, 2, 5, 16,             // filters and remap
        0x00, 0x0F, 0, 0, 0x00, 0x27, 0, 0,              // locators
        1, 17, 1, 1,                                     // cycle, sysex filter, tempo track, click port
        1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // port B channel 1 not transposed
        1, 0, 0, 0,                                      // snap, reserved
        0x00, 0x12, 0, 0, 5, 1, 0xF9, 0, 0, 96, 0, 1, 0, 0, 0x80,  // entry 0
    };
    // Entry 0's mute mask, written little-endian, ends in 0x01, 0, 0, 0x80.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 19, bytes.begin() + 19 + long(expected.size())), expected);
}

// The program values of the variable part and the sections, at their places in a song
// without tracks.
TEST_F(SongFileTest, ProgramValuesLayout) {
    SongState s;
    SongProgramValues& v = s.values;
    v.increaseButton = 2, v.decreaseButton = 1, v.storedPositions[0] = 0x01020304, v.storedPositions[14] = -2;
    std::strcpy(v.notePad, "N");
    // The snapshot byte [3][321] lies at 3058 + 3 * 322 + 321, which is 3058 + 4 * 322 - 1;
    // storedPositions[14] lies at 1035 + 14 * 4.
    v.quantizeStrength = 55, v.swingFactor = -2, v.mixerSnapshots[0][0] = 0xAB, v.mixerSnapshots[3][321] = 0xCD;
    v.grid = {1, 2, 3, 4, 5};
    // Turning the signature track on moves the flag at 1171 from 0 to 1.
    s.state.signatureTrackOn = 1;
    ASSERT_TRUE(saveSongFile(s.state, s.timebase, s.values, path.c_str()).done);
    std::vector<uint8_t> bytes = readBytes(path);
    ASSERT_EQ(bytes.size(), 5064u);
    const struct {
        size_t offset;
        std::vector<uint8_t> expected;
    } cases[] = {
        {1005, {2, 0, 1, 0}},
        {1035, {4, 3, 2, 1}},
        {1035 + 56, {0xFE, 0xFF, 0xFF, 0xFF, 0}},
        {1171, {1, 0}},
        {1559, {0, 'N', 0}},
        {1760, {55, 0, 0xFE, 0xFF, 0}},
        {3058, {0xAB}},
        {3058 + 4 * 322 - 1, {0xCD, 0}},
        {4850, {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 0}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> actual(bytes.begin() + long(c.offset), bytes.begin() + long(c.offset + c.expected.size()));
        EXPECT_EQ(actual, c.expected) << "offset " << c.offset;
    }
}

TEST_F(SongFileTest, TrackRecordLayout) {
    SongState s;
    s.giveTrack(0, 0, {record(0x90, 0x12345, 60 | 0x80, 100, 0xA), record(0x80, 0x12400, 60, 0)});
    TrackSlot& t = s.slot(0, 0);
    t.velocity = -2, t.channel = 9, t.quantize = 12, t.mute = 1, t.transpose = -1, t.compress = 3;
    t.loopEnd = 0x11223344, t.delay = -7, t.port = 1;
    std::memcpy(t.name, "ABCDEFGHIJ", kNameLength);
    ASSERT_TRUE(saveSongFile(s.state, s.timebase, s.values, path.c_str()).done);
    std::vector<uint8_t> bytes = readBytes(path);
    // Bytes 4 and 5 give a block total of 1, and byte 587 is track 0's data flag, just before its
    // record at 588.
    EXPECT_EQ(bytes[4], 1);  // block total
    EXPECT_EQ(bytes[587], 1);
    // Velocity -2 is stored as 0xFE and delay -7 as 0xF9, and loopEnd is stored little-endian; the
    // ten-character name fills all kNameLength places before its zero padding.
    const std::vector<uint8_t> expected = {
        0xFE, 9, 12, 1, 0xFF, 3, 0x44, 0x33, 0x22, 0x11, 1, 0, 0xF9, 1,  // settings
        'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        2, 0, 0, 0,                                   // two records
        0xBC, 100, 0x45, 0x23, 0xA1, 0x90, 60, 0, 0x00, 0x24, 0x01, 0x80};
    std::vector<uint8_t> actual(bytes.begin() + 588, bytes.begin() + 588 + long(expected.size()));
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(bytes[588 + expected.size()], 0);  // track 2 holds no data
}

TEST_F(SongFileTest, EmptyChainWithDataLoadsAsOneBlock) {
    SongState s;
    s.giveTrack(2, 4, {});
    ASSERT_TRUE(saveSongFile(s.state, s.timebase, s.values, path.c_str()).done);
    SongState loaded;
    ASSERT_TRUE(loadSongFile(loaded.state, loaded.timebase, loaded.values, path.c_str()).done);
    const TrackSlot& t = loaded.slot(2, 4);
    ASSERT_TRUE(t.hasData);
    EXPECT_EQ(t.blockCount, 1);
    // A chain saved with no events comes back as one block holding only an end-of-track record.
    EXPECT_EQ(t.firstEvent->status(), kStatusEndOfTrack);
    EXPECT_TRUE(poolConsistent(loaded.state));
}

TEST_F(SongFileTest, ForeignFileLeavesTheSongUntouched) {
    SongState s;
    s.giveTrack(0, 0, {record(0x90, kBarOne, 60, 100)});
    std::memcpy(s.patterns[0].name, "keep me   ", kNameLength);
    // An empty file, the first three bytes of the song tag, the pattern file tag, and the song tag
    // reversed: each is refused as foreign before anything is cleared.
    const std::vector<std::vector<uint8_t>> files = {
        {}, {0x32, 0xB2, 0x0A}, {0x51, 0xC2, 0xAB, 0x59, 0, 0}, {0x20, 0x0A, 0xB2, 0x32, 0, 0, 0}};
    for (const auto& bytes : files) {
        writeBytes(path, bytes);
        FileResult r = loadSongFile(s.state, s.timebase, s.values, path.c_str());
        EXPECT_FALSE(r.done);
        EXPECT_EQ(r.message, kNoTaveloFileMessage);
        EXPECT_EQ(r.icon, MessageIcon::exclamation);
        EXPECT_TRUE(s.slot(0, 0).hasData);
        EXPECT_EQ(std::memcmp(s.patterns[0].name, "keep me   ", kNameLength), 0);
    }
    // A missing file fails with an empty message and also leaves the song as it was.
    FileResult missing = loadSongFile(s.state, s.timebase, s.values, folder.file("NONE.SNG").c_str());
    EXPECT_FALSE(missing.done);
    EXPECT_TRUE(missing.message.empty());
    EXPECT_TRUE(s.slot(0, 0).hasData);
}

TEST_F(SongFileTest, ExternalSyncKeepsTheTempoTrackOff) {
    SongState s;
    s.state.tempoTrackOn = 1;
    ASSERT_TRUE(saveSongFile(s.state, s.timebase, s.values, path.c_str()).done);
    SongState loaded;
    loaded.state.externalSync.store(1);
    loaded.state.tempoTrackOn = 1;
    // While externalSync is set, the load turns the tempo track off, although the file has it on.
    ASSERT_TRUE(loadSongFile(loaded.state, loaded.timebase, loaded.values, path.c_str()).done);
    EXPECT_EQ(loaded.state.tempoTrackOn, 0);
    loaded.state.externalSync.store(0);
    ASSERT_TRUE(loadSongFile(loaded.state, loaded.timebase, loaded.values, path.c_str()).done);
    EXPECT_EQ(loaded.state.tempoTrackOn, 1);
}

TEST_F(SongFileTest, ZeroZoomsLoadAsEight) {
    SongState s;
    // Zeros in the two zoom fields load as 8, while the note area height is read as written.
    s.values.grid = {200, 0, 1, 0, 0};
    ASSERT_TRUE(saveSongFile(s.state, s.timebase, s.values, path.c_str()).done);
    SongState loaded;
    ASSERT_TRUE(loadSongFile(loaded.state, loaded.timebase, loaded.values, path.c_str()).done);
    EXPECT_EQ(loaded.values.grid.noteAreaHeight, 200);
    EXPECT_EQ(loaded.values.grid.verticalZoom, 8);
    EXPECT_EQ(loaded.values.grid.horizontalZoom, 8);
}

// A note pad filled to its last byte has no room for a terminator and keeps all 200 characters.
TEST_F(SongFileTest, FullNotePadKeepsItsLastCharacter) {
    SongState s;
    std::memset(s.values.notePad, 'n', kNotePadBytes);
    s.values.notePad[kNotePadBytes - 1] = 'Z';
    ASSERT_TRUE(saveSongFile(s.state, s.timebase, s.values, path.c_str()).done);
    SongState loaded;
    ASSERT_TRUE(loadSongFile(loaded.state, loaded.timebase, loaded.values, path.c_str()).done);
    EXPECT_EQ(std::string(loaded.values.notePad, kNotePadBytes), std::string(s.values.notePad, kNotePadBytes));
}

// An older file ends after a section: what later sections hold keeps the cleared song's
// values (the program values as they were before the load).
TEST_F(SongFileTest, FileEndingAfterASectionLoadsWhatItHolds) {
    SongState s;
    buildRichSong(s);
    ASSERT_TRUE(saveSongFile(s.state, s.timebase, s.values, path.c_str()).done);
    std::vector<uint8_t> bytes = readBytes(path);
    size_t sectionTwo = 0;
    // The four bytes that the empty layout shows at 2864 begin section two; the file is cut just
    // before them.
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (bytes[i] == 0x98 && bytes[i + 1] == 0xDE && bytes[i + 2] == 0x0C && bytes[i + 3] == 0x30) sectionTwo = i;
    ASSERT_NE(sectionTwo, 0u);
    writeBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(sectionTwo)));

    SongState loaded;
    // These destination values are not in the shortened file, so they must survive the load.
    loaded.values.grid = {11, 1, 12, 13, 14};
    loaded.values.mixerSnapshots[2][5] = 77;
    FileResult r = loadSongFile(loaded.state, loaded.timebase, loaded.values, path.c_str());
    ASSERT_TRUE(r.done) << r.message;
    EXPECT_TRUE(loaded.slot(0, 0).hasData);
    EXPECT_FALSE(loaded.slot(3, 20).hasData);
    EXPECT_FALSE(loaded.slot(kParallelPattern, 23).hasData);
    EXPECT_EQ(loaded.values.grid.controller, 12);
    EXPECT_EQ(loaded.values.mixerSnapshots[2][5], 77);
    EXPECT_TRUE(poolConsistent(loaded.state));
}

TEST_F(SongFileTest, EveryTruncationLeavesAConsistentSong) {
    SongState s;
    buildRichSong(s);
    ASSERT_TRUE(saveSongFile(s.state, s.timebase, s.values, path.c_str()).done);
    const std::vector<uint8_t> whole = readBytes(path);
    // Lengths at which an older file ends after a complete section; they load.
    std::vector<size_t> sectionEnds;
    // These are the section markers the empty layout shows at 1864, 2864, 3054 and 4846; a file
    // cut at any of them, or only inside the final four tag bytes, loads.
    for (uint32_t marker : {0x300CDE97u, 0x300CDE98u, 0x400CD264u, 0x500CD266u})
        for (size_t i = 0; i + 4 <= whole.size(); ++i)
            if (whole[i] == uint8_t(marker) && whole[i + 1] == uint8_t(marker >> 8) &&
                whole[i + 2] == uint8_t(marker >> 16) && whole[i + 3] == uint8_t(marker >> 24)) {
                sectionEnds.push_back(i);
                break;
            }
    ASSERT_EQ(sectionEnds.size(), 4u);

    SongState loaded;
    std::string cut = folder.file("CUT.SNG");
    writeBytes(cut, whole);
    // Shortened in place from the longest prefix down, which costs no disk writes.
    for (size_t length = whole.size() - 1; length + 1 > 0; --length) {
        std::filesystem::resize_file(cut, length);
        FileResult r = loadSongFile(loaded.state, loaded.timebase, loaded.values, cut.c_str());
        ASSERT_TRUE(poolConsistent(loaded.state)) << "length " << length;
        bool atSectionEnd = std::find(sectionEnds.begin(), sectionEnds.end(), length) != sectionEnds.end() ||
                            length >= whole.size() - 4;
        ASSERT_EQ(r.done, atSectionEnd) << "length " << length;
        if (!r.done) {
            ASSERT_FALSE(r.message.empty()) << "length " << length;
            // Below four bytes the tag itself is incomplete, and the file is refused as foreign
            // without clearing anything, so an empty song is not required there.
            if (length >= 4) {
                ASSERT_TRUE(loaded.songIsEmpty()) << "length " << length;
            }
        }
    }
}

// A null message accepts any non-empty refusal text.
struct Patch {
    const char* what;
    size_t offset;  // from the start, or from the first track record when fromTrack
    bool fromTrack;
    std::vector<uint8_t> bytes;
    const char* message;
};

TEST_F(SongFileTest, HostileValuesAreRefusedAndLeaveAnEmptyConsistentSong) {
    SongState s;
    s.giveTrack(0, 0, {record(0x90, kBarOne, 60, 100), record(0x80, kBarOne + 96, 60, 0)});
    ASSERT_TRUE(saveSongFile(s.state, s.timebase, s.values, path.c_str()).done);
    const std::vector<uint8_t> good = readBytes(path);
    // From TrackRecordLayout, 588 is where track 0's record starts: +1 channel, +5 compress, +13
    // port, +34 the record count, +38 the first six-byte record, whose status byte sits at +5.
    constexpr size_t kTrack = 588;
    const Patch patches[] = {
        {"record count past the end", kTrack + 34, true, {0xFF, 0xFF, 0xFF, 0xFF}, kFileEndsEarlyMessage},
        {"record count one too many", kTrack + 34, true, {3, 0, 0, 0}, nullptr},
        {"block total beyond the pool", 4, false, {0xFF, 0xFF}, kFileTooBigMessage},
        {"forward link inside the track", kTrack + 38 + 5, true, {kStatusForwardLink}, kFileDamagedMessage},
        {"back link inside the track", kTrack + 38 + 5, true, {kStatusBackLink}, kFileDamagedMessage},
        {"end of track inside the track", kTrack + 38 + 11, true, {kStatusEndOfTrack}, kFileDamagedMessage},
        {"port 2", kTrack + 13, true, {2}, kFileDamagedMessage},
        {"channel 17", kTrack + 1, true, {17}, kFileDamagedMessage},
        {"compress 200", kTrack + 5, true, {200}, kFileDamagedMessage},
        {"entry index 40", 21, false, {40}, kFileDamagedMessage},
        {"current pattern 16", 19, false, {16, 0}, kFileDamagedMessage},
        {"denominator 0", 24, false, {0, 0}, kFileDamagedMessage},
        {"numerator 0", 22, false, {0, 0}, kFileDamagedMessage},
        {"denominator 3", 24, false, {3, 0}, kFileDamagedMessage},
        {"groove step 0", 26, false, {0, 0}, kFileDamagedMessage},
        {"click port 9", 76, false, {9}, kFileDamagedMessage},
        {"entry plays pattern 16", 97 + 4, false, {16}, kFileDamagedMessage},
    };
    SongState loaded;
    for (const Patch& p : patches) {
        SCOPED_TRACE(p.what);
        std::vector<uint8_t> bytes = good;
        std::copy(p.bytes.begin(), p.bytes.end(), bytes.begin() + long(p.offset));
        writeBytes(path, bytes);
        // Each round gives the song new data first, so a refusal must also clear what was already
        // there.
        loaded.giveTrack(1, 1, {record(0x90, kBarOne, 1, 1)});
        FileResult r = loadSongFile(loaded.state, loaded.timebase, loaded.values, path.c_str());
        EXPECT_FALSE(r.done);
        if (p.message) {
            EXPECT_EQ(r.message, p.message);
        } else {
            EXPECT_FALSE(r.message.empty());
        }
        EXPECT_TRUE(loaded.songIsEmpty());
        EXPECT_TRUE(poolConsistent(loaded.state));
        // A refused load leaves the tempo at its default as well as the tracks empty.
        EXPECT_EQ(loaded.timebase.tempoHundredths, kDefaultTempoHundredths);
    }
}

// Offsets past the tracks move with the data; these are found from the end of an empty song.
TEST_F(SongFileTest, HostileConductorValuesAreRefused) {
    SongState s;
    ASSERT_TRUE(saveSongFile(s.state, s.timebase, s.values, path.c_str()).done);
    const std::vector<uint8_t> good = readBytes(path);
    const Patch patches[] = {
        {"tempo event of 0 beats per minute", 999, false, {0}, kFileDamagedMessage},
        {"tempo chain holding a note", 1004, false, {0x90}, kFileDamagedMessage},
        {"signature chain without events", 1161, false, {0, 0, 0, 0}, kFileDamagedMessage},
        {"signature event 4/0", 1166, false, {0}, kFileDamagedMessage},
        {"song tempo 0", 1557, false, {0, 0}, kFileDamagedMessage},
        {"song tempo 400.00", 1557, false, {0x40, 0x9C}, kFileDamagedMessage},
        {"quantize strength 101", 1760, false, {101, 0}, kFileDamagedMessage},
        {"grid controller 128", 4846 + 8, false, {128, 0}, kFileDamagedMessage},
        {"tempo chain count past the end", 995, false, {0, 0, 0, 1}, kFileEndsEarlyMessage},
    };
    SongState loaded;
    for (const Patch& p : patches) {
        SCOPED_TRACE(p.what);
        std::vector<uint8_t> bytes = good;
        std::copy(p.bytes.begin(), p.bytes.end(), bytes.begin() + long(p.offset));
        writeBytes(path, bytes);
        FileResult r = loadSongFile(loaded.state, loaded.timebase, loaded.values, path.c_str());
        EXPECT_FALSE(r.done);
        EXPECT_EQ(r.message, p.message);
        EXPECT_TRUE(poolConsistent(loaded.state));
        // After each refusal the conductor is back to its defaults: a default tempo event, and the
        // default signature active.
        ASSERT_NE(loaded.state.tempoTrack.firstEvent, nullptr);
        EXPECT_EQ(loaded.state.tempoTrack.firstEvent->bytes[0], kDefaultTempo);
        EXPECT_EQ(loaded.state.activeSignature.firstEvent, loaded.state.defaultSignature.firstEvent);
    }
}

// A track whose records need more blocks than the pool has, with a block total that lies.
TEST_F(SongFileTest, TrackLargerThanThePoolIsRefused) {
    SongState big(2);
    std::vector<EventRecord> notes;
    for (uint32_t i = 0; i < 400 * 32; ++i) notes.push_back(record(0x90, kBarOne + i, 60, 100));
    big.giveTrack(0, 0, notes);
    ASSERT_TRUE(saveSongFile(big.state, big.timebase, big.values, path.c_str()).done);
    std::vector<uint8_t> bytes = readBytes(path);
    // Claiming only one block gets the file past the block-total check, so the refusal has to come
    // while the records are read.
    bytes[4] = 1, bytes[5] = 0;
    writeBytes(path, bytes);
    SongState small(1);
    FileResult r = loadSongFile(small.state, small.timebase, small.values, path.c_str());
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.message, kFileTooBigMessage);
    EXPECT_TRUE(small.songIsEmpty());
    EXPECT_TRUE(poolConsistent(small.state));
}

TEST_F(SongFileTest, BlockTotalBeyondFreeBlocksIsRefusedAfterClearing) {
    SongState s;
    std::vector<EventRecord> notes(300 * 32, record(0x90, kBarOne, 60, 100));
    s.giveTrack(0, 0, notes);  // 301 blocks of 320
    ASSERT_TRUE(saveSongFile(s.state, s.timebase, s.values, path.c_str()).done);
    FileResult r = loadSongFile(s.state, s.timebase, s.values, path.c_str());
    // The total checked after clearing: 301 + 2 of 317 free blocks fits.
    ASSERT_TRUE(r.done) << r.message;
    EXPECT_TRUE(poolConsistent(s.state));
    std::vector<uint8_t> bytes = readBytes(path);
    // 316 + 2 is 318 blocks, one more than the 317 free after clearing, so the load is refused and
    // the song left empty.
    bytes[4] = uint8_t(316), bytes[5] = uint8_t(316 >> 8);
    writeBytes(path, bytes);
    r = loadSongFile(s.state, s.timebase, s.values, path.c_str());
    EXPECT_EQ(r.message, kFileTooBigMessage);
    EXPECT_TRUE(s.songIsEmpty());
    EXPECT_TRUE(poolConsistent(s.state));
}

TEST_F(SongFileTest, SaveIntoAMissingFolderIsReported) {
    SongState s;
    FileResult r = saveSongFile(s.state, s.timebase, s.values, folder.file("missing/SONG.SNG").c_str());
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.message, kInvalidFileHandleMessage);
    EXPECT_EQ(r.icon, MessageIcon::error);
}

// A full disk, made by a file size limit: the failure is reported and the old file stays.
TEST_F(SongFileTest, FailedWriteKeepsTheOldFile) {
    SongState s;
    ASSERT_TRUE(saveSongFile(s.state, s.timebase, s.values, path.c_str()).done);
    const std::vector<uint8_t> old = readBytes(path);
    // 6400 six-byte records, 38400 bytes, cannot fit under the 20000-byte limit set below.
    std::vector<EventRecord> notes(200 * 32, record(0x90, kBarOne, 60, 100));
    s.giveTrack(0, 0, notes);

    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Ignoring SIGXFSZ makes the write past the limit fail with an error instead of ending the
    // process; the limit and the handler are restored right after the save.
    auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = 20000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    FileResult r = saveSongFile(s.state, s.timebase, s.values, path.c_str());
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(r.done);
    // rfind at position 0 checks that the message begins with kSaveFailedMessage.
    EXPECT_EQ(r.message.rfind(kSaveFailedMessage, 0), 0u) << r.message;
    EXPECT_EQ(r.icon, MessageIcon::error);
    EXPECT_EQ(readBytes(path), old);
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path)) ++files;
    EXPECT_EQ(files, 1u);  // no temporary file left behind
}

// The print of a file's bytes, written out here so that the print is checked against the
// file, not against itself: eight bytes a step, the last few one by one.
uint64_t bytesPrint(const std::vector<uint8_t>& bytes) {
    // Each step XORs the value in, multiplies and rotates left by 29; words are read in host byte
    // order with memcpy, and the trailing bytes go in one by one.
    auto step = [](uint64_t print, uint64_t value) { return std::rotl((print ^ value) * 0x100000001b3ull, 29); };
    uint64_t print = 0xcbf29ce484222325ull;
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + i, sizeof word);
        print = step(print, word);
    }
    for (; i < bytes.size(); ++i) print = step(print, bytes[i]);
    return print;
}

// The print stands for the file: it is taken of exactly the bytes a save writes, so any
// change the file would carry changes it, and nothing else does.
TEST_F(SongFileTest, ThePrintIsTakenOfTheBytesASaveWrites) {
    // An empty song, a rich one and one whose file takes several buffer fills, so the print must
    // follow the save across buffer refills.
    SongState empty;
    SongState rich;
    buildRichSong(rich);
    SongState large;  // its file takes several fillings of the buffer
    large.giveTrack(2, 3, std::vector<EventRecord>(100 * 32, record(0x90, kBarOne, 60, 100)));
    for (SongState* s : {&empty, &rich, &large}) {
        ASSERT_TRUE(saveSongFile(s->state, s->timebase, s->values, path.c_str()).done);
        const std::vector<uint8_t> bytes = readBytes(path);
        EXPECT_EQ(songFilePrint(s->state, s->timebase, s->values), bytesPrint(bytes));
        if (s == &large) EXPECT_GT(bytes.size(), 2 * kFileBufferSize);
    }
    // Different songs must give different prints.
    EXPECT_NE(songFilePrint(empty.state, empty.timebase, empty.values),
              songFilePrint(rich.state, rich.timebase, rich.values));
}

// A print never touches a file being read or written in the one file buffer.
TEST_F(SongFileTest, NoPrintWhileAFileIsOpen) {
    SongState s;
    buildRichSong(s);
    ASSERT_TRUE(saveSongFile(s.state, s.timebase, s.values, path.c_str()).done);
    const std::vector<uint8_t> saved = readBytes(path);
    // With a song file open and partly read, songFilePrint returns nullopt rather than using the
    // buffer, and the read then goes on with the correct bytes.
    ASSERT_TRUE(openFile(path.c_str()));
    uint8_t head[4];
    ASSERT_TRUE(getBytes(head, sizeof head));
    EXPECT_EQ(songFilePrint(s.state, s.timebase, s.values), std::nullopt);
    std::vector<uint8_t> rest(saved.size() - sizeof head);
    EXPECT_TRUE(getBytes(rest.data(), uint32_t(rest.size())));
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), saved.begin() + sizeof head)) << "the read went on undisturbed";
    EXPECT_TRUE(closeFile());
    EXPECT_EQ(songFilePrint(s.state, s.timebase, s.values), bytesPrint(saved));
}

}  // namespace

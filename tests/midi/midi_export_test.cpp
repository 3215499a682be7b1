/*
 * Tests MIDI file export. The fixture gives tracks to a song state, exports one pattern to a
 * scratch file and parses the file back into header fields and chunks. Those chunks are compared
 * byte for byte with meta events and delta times built by hand. A pattern with one exported track
 * gives format 0, with the tempo and signature in that track's chunk. Several tracks give format
 * 1, with a conductor chunk first. Further tests cover tempo sources, event encoding, the time
 * signature, failing exports and an export followed by an import.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "files/midi_export.h"
#include "tests/midi/midi_test_support.h"

namespace {

// The four-letter chunk id and the chunk's body, without its length field.
struct Chunk {
    std::string id;
    Bytes body;
};

// Splits a file into its header fields and chunks, checking every length.
struct ExportedFile {
    // Header values, read as big-endian 16-bit numbers.
    uint16_t format = 0, tracks = 0, division = 0;
    std::vector<Chunk> chunks;
};

// Reads the 14-byte header, which must be "MThd" with length 6. It then takes chunks from offset
// 14 until the end of the bytes: each one is a 4-byte id, a 4-byte big-endian length and a body of
// that length.
ExportedFile parse(const Bytes& bytes) {
    ExportedFile file;
    // Big-endian read of n bytes through at(), which throws past the end. For example, 00 00 00 06
    // gives 6.
    auto big = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = v << 8 | bytes.at(at + i);
        return v;
    };
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "MThd");
    EXPECT_EQ(big(4, 4), 6u);
    file.format = uint16_t(big(8, 2));
    file.tracks = uint16_t(big(10, 2));
    file.division = uint16_t(big(12, 2));
    for (size_t at = 14; at < bytes.size();) {
        uint32_t length = big(at + 4, 4);
        EXPECT_LE(at + 8 + length, bytes.size());
        file.chunks.push_back({std::string(bytes.begin() + long(at), bytes.begin() + long(at) + 4),
                               Bytes(bytes.begin() + long(at) + 8, bytes.begin() + long(at + 8 + length))});
        at += 8 + length;
    }
    return file;
}

// A track-name meta event at delta 0: FF 03 with length 10. Names are always 10 bytes, padded with
// spaces by the callers.
Bytes nameMeta(const char* name) {
    Bytes out = {0x00, 0xFF, 0x03, 0x0A};
    for (int i = 0; i < 10; ++i) out.push_back(uint8_t(name[i]));
    return out;
}

// The end-of-track meta event at delta 0.
const Bytes kEnd = {0x00, 0xFF, 0x2F, 0x00};
// A tempo of 0x07A120 = 500000 microseconds a quarter note, which is 120 beats a minute.
const Bytes kTempo120 = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
// A 4/4 time signature. The denominator is written as a power of two (2 for 4), followed by 24
// clocks a click and 8 thirty-seconds a quarter.
const Bytes kFourFour = {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08};

struct MidiExport : ::testing::Test {
    SongState song;
    ScratchFolder folder;
    std::string path = folder.file("out.mid");

    // Copies exactly 10 bytes with no terminator, so every name given must be 10 characters long.
    void setName(int pattern, int track, const char* name) { std::memcpy(song.slot(pattern, track).name, name, 10); }
    // Fails the test if the export reports failure, then reads the file back and parses it.
    ExportedFile exportPattern(int pattern = 0) {
        FileResult result = exportMidiFile(song.state, song.timebase, pattern, path.c_str());
        EXPECT_TRUE(result.done) << result.message;
        return parse(readBytes(path));
    }
};

// The FF 20 01 03 meta carries the slot's channel 3. The first event at tick 3072 has delta 0, and
// the next ones are 192 ticks apart. 192 as a variable-length number is 81 40 (1×128 + 0x40).
TEST_F(MidiExport, OneTrackGivesFormatZeroWithEverythingInOneChunk) {
    song.giveTrack(0, 3, {record(0xB3, 3072, 7, 100), record(0x93, 3072 + 192, 60, 90), record(0x83, 3072 + 384, 60, 0)});
    song.slot(0, 3).channel = 3;
    setName(0, 3, "bass      ");
    ExportedFile file = exportPattern();
    EXPECT_EQ(file.format, 0);
    EXPECT_EQ(file.tracks, 1);
    EXPECT_EQ(file.division, 192);
    ASSERT_EQ(file.chunks.size(), 1u);
    EXPECT_EQ(file.chunks[0].id, "MTrk");
    EXPECT_EQ(file.chunks[0].body, (kTempo120 + kFourFour + Bytes{0x00, 0xFF, 0x20, 0x01, 0x03} + nameMeta("bass      ") +
                                    Bytes{0x00, 0xB3, 7, 100, 0x81, 0x40, 0x93, 60, 90, 0x81, 0x40, 0x83, 60, 0} + kEnd));
}

// The header counts three tracks: the conductor chunk plus the two tracks with events. Channel 16
// slots get no FF 20 meta. Program change 0xC1 has a single data byte.
TEST_F(MidiExport, SeveralTracksGiveFormatOneWithAConductorChunk) {
    song.giveTrack(0, 1, {record(0x90, 3072, 60, 1)});
    song.giveTrack(0, 4, {record(0xC1, 3072, 5, 0)});
    song.slot(0, 1).channel = 16;
    song.slot(0, 4).channel = 16;
    setName(0, 1, "two       ");
    setName(0, 4, "five      ");
    // A track with data but only an end record is not exported.
    song.giveTrack(0, 7, {});
    ExportedFile file = exportPattern();
    EXPECT_EQ(file.format, 1);
    EXPECT_EQ(file.tracks, 3);
    ASSERT_EQ(file.chunks.size(), 3u);
    EXPECT_EQ(file.chunks[0].body, kTempo120 + kFourFour + kEnd);
    EXPECT_EQ(file.chunks[1].body, (nameMeta("two       ") + Bytes{0x00, 0x90, 60, 1} + kEnd));
    EXPECT_EQ(file.chunks[2].body, (nameMeta("five      ") + Bytes{0x00, 0xC1, 5} + kEnd));
}

// With the tempo track off, the fixed tempo is used. 30000 hundredths is kept at 250 beats a
// minute: 0x03A980 = 240000 microseconds. With the tempo track on, the last tempo event up to tick
// 3072 gives the starting tempo: 100 gives 0x0927C0 = 600000. A tempo event 192 ticks later
// follows with delta 81 40 and 0x0F4240 = 1000000, which is 60 beats a minute.
TEST_F(MidiExport, TempoSources) {
    struct Case {
        const char* what;
        bool tempoTrackOn;
        std::vector<EventRecord> chain;
        int tempoHundredths;
        Bytes tempoEvents;
    } cases[] = {
        {"fixed tempo 123.45", false, {}, 12345, {0x00, 0xFF, 0x51, 0x03, 0x07, 0x71, 0x7C}},
        {"fixed tempo above 250 is kept at 250", false, {}, 30000, {0x00, 0xFF, 0x51, 0x03, 0x03, 0xA9, 0x80}},
        {"only the last tempo up to bar 1",
         true,
         {record(kStatusTempo, 0, 120, 0), record(kStatusTempo, 3072, 100, 0)},
         12000,
         {0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0}},
        {"later tempo events follow",
         true,
         {record(kStatusTempo, 0, 120, 0), record(kStatusTempo, 3072 + 192, 60, 0)},
         12000,
         {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x81, 0x40, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}},
    };
    // Each case uses a new song, so its tempo chain and tempo do not carry into the next case. Two
    // tracks with events make the file format 1 with three chunks.
    for (const Case& c : cases) {
        SongState fresh;
        ScratchFolder scratch;
        fresh.giveTrack(0, 0, {record(0x90, 3072 + 192, 60, 1)});
        fresh.giveTrack(0, 1, {record(0x90, 3072, 60, 1)});
        fresh.state.tempoTrackOn = c.tempoTrackOn;
        fresh.timebase.tempoHundredths = c.tempoHundredths;
        // Frees the old tempo chain, builds the new one, detaches it and hangs it on the tempo
        // track, with the play pointer at its start.
        if (!c.chain.empty()) {
            freeChain(fresh.state, fresh.state.tempoTrack);
            EventRecord* w = beginChain(fresh.state);
            for (const EventRecord& r : c.chain) w = appendRecord(fresh.state, w, r);
            ASSERT_TRUE(endChain(fresh.state, w));
            DetachedChain chain = detachChain(fresh.state);
            fresh.state.tempoTrack.firstEvent = fresh.state.tempoTrack.playEvent = chain.first;
            fresh.state.tempoTrack.blockCount = chain.blockCount;
        }
        std::string out = scratch.file("t.mid");
        ASSERT_TRUE(exportMidiFile(fresh.state, fresh.timebase, 0, out.c_str()).done);
        ExportedFile file = parse(readBytes(out));
        ASSERT_EQ(file.chunks.size(), 3u);
        // Tempo and signature share time 0; later tempo events follow the signature.
        Bytes expected = Bytes(c.tempoEvents.begin(), c.tempoEvents.begin() + 7) + kFourFour +
                         Bytes(c.tempoEvents.begin() + 7, c.tempoEvents.end()) + kEnd;
        EXPECT_EQ(file.chunks[0].body, expected) << c.what;
        EXPECT_TRUE(poolConsistent(fresh.state)) << c.what;
    }
}

// Tick 100 is before tick 3072, so it is written at time 0. The note 192 ticks later has delta 81
// 40, and the sysex at the same tick has delta 0. The empty text writes nothing, so the pitch bend
// at +250 is 58 (0x3A) after the sysex. The channel pressure follows 10 later, and the text 40
// (0x28) later.
TEST_F(MidiExport, EventBytesAndDeltas) {
    EventRecord noteOn = record(0x92, 3072 + 192, 64, 100);
    noteOn.setMarkA(true);  // quantize memory must not reach the file
    noteOn.setMarkB(true);
    noteOn.setMarkHigh(0xF);
    // A record in the lead-in, before tick 3072.
    std::vector<EventRecord> records = {record(0x92, 100, 1, 2)};  // in the lead-in: time 0
    std::vector<EventRecord> sysex = sysexRecords(3072 + 192, std::vector<uint8_t>{0x43, 0x10, 0x4C, 0xF7});
    std::vector<EventRecord> empty = textRecords(3072 + 200, "");
    std::vector<EventRecord> text = textRecords(3072 + 300, "Hello, world");
    records.push_back(noteOn);
    records.insert(records.end(), sysex.begin(), sysex.end());
    records.insert(records.end(), empty.begin(), empty.end());
    records.push_back(record(0xE2, 3072 + 250, 0, 64));
    records.push_back(record(0xD2, 3072 + 260, 33, 0));
    records.insert(records.end(), text.begin(), text.end());
    song.giveTrack(0, 0, records);
    song.slot(0, 0).channel = 16;
    setName(0, 0, "events    ");
    ExportedFile file = exportPattern();
    ASSERT_EQ(file.chunks.size(), 1u);
    Bytes expected = kTempo120 + kFourFour + nameMeta("events    ") +
                     Bytes{0x00, 0x92, 1, 2,                          // lead-in event at time 0
                           0x81, 0x40, 0x92, 64, 100,                 // marks stripped
                           0x00, 0xF0, 0x04, 0x43, 0x10, 0x4C, 0xF7,  // sysex with its length
                           0x3A, 0xE2, 0, 64,                         // 58 after the sysex: the empty text wrote nothing
                           0x0A, 0xD2, 33,                            // channel pressure has one data byte
                           0x28, 0xFF, 0x01, 12} +
                     Bytes{'H', 'e', 'l', 'l', 'o', ',', ' ', 'w', 'o', 'r', 'l', 'd'} + kEnd;
    EXPECT_EQ(file.chunks[0].body, expected);
}

// The first event of the active signature chain gives the numerator and denominator. The
// denominator is written as its power of two: 1 → 0, 4 → 2, 8 → 3, 32 → 5. The signature meta
// starts at body byte 8, after the 7-byte tempo event and its 0 delta.
TEST_F(MidiExport, SignatureFromTheActiveChain) {
    struct Case {
        uint8_t numerator, denominator;
        Bytes bytes;
    } cases[] = {{3, 4, {0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08}},
                 {6, 8, {0xFF, 0x58, 0x04, 0x06, 0x03, 0x18, 0x08}},
                 {5, 1, {0xFF, 0x58, 0x04, 0x05, 0x00, 0x18, 0x08}},
                 {7, 32, {0xFF, 0x58, 0x04, 0x07, 0x05, 0x18, 0x08}}};
    for (const Case& c : cases) {
        SongState fresh;
        ScratchFolder scratch;
        fresh.giveTrack(0, 0, {record(0x90, 3072, 60, 1)});
        fresh.state.activeSignature.firstEvent->bytes[0] = c.numerator;
        fresh.state.activeSignature.firstEvent->bytes[1] = c.denominator;
        std::string out = scratch.file("t.mid");
        ASSERT_TRUE(exportMidiFile(fresh.state, fresh.timebase, 0, out.c_str()).done);
        Bytes body = parse(readBytes(out)).chunks.at(0).body;
        EXPECT_EQ(Bytes(body.begin() + 8, body.begin() + 15), c.bytes) << int(c.numerator) << "/" << int(c.denominator);
    }
}

// An empty pattern fails with an exclamation icon, and no file is created. A path in a missing
// folder fails with an error icon and a message that begins with kSaveFailedMessage, which the
// rfind at position 0 checks.
TEST_F(MidiExport, NothingToExportAndUnwritableFiles) {
    FileResult empty = exportMidiFile(song.state, song.timebase, 0, path.c_str());
    EXPECT_FALSE(empty.done);
    EXPECT_EQ(empty.message, kNoDataInPatternMessage);
    EXPECT_EQ(empty.icon, MessageIcon::exclamation);
    EXPECT_FALSE(std::filesystem::exists(path));

    song.giveTrack(0, 0, {record(0x90, 3072, 60, 1)});
    std::string unwritable = folder.file("missing/out.mid");
    FileResult failed = exportMidiFile(song.state, song.timebase, 0, unwritable.c_str());
    EXPECT_FALSE(failed.done);
    EXPECT_EQ(failed.message.rfind(kSaveFailedMessage, 0), 0u) << failed.message;
    EXPECT_EQ(failed.icon, MessageIcon::error);
}

// Pattern 2 gets mixed events, including a sysex and a text that take several records each, and
// 300 drum notes on track 9. It also gets tempos of 100 and then 140 at 3072 + 768, and a 6/8
// signature.
TEST_F(MidiExport, ExportThenImportGivesTheSameTracksAndConductor) {
    std::vector<EventRecord> first = {record(0xC0, 3072, 5, 0), record(0x90, 3072, 60, 100),
                                      record(0x91, 3072 + 5, 64, 90), record(0xB1, 3072 + 6, 7, 127),
                                      record(0x80, 3072 + 400, 60, 0), record(0x91, 3072 + 500, 64, 0),
                                      record(0xE0, 3072 + 501, 0, 64)};
    std::vector<EventRecord> sysex = sysexRecords(3072 + 600, std::vector<uint8_t>{0x7E, 0x7F, 9, 1, 0xF7});
    std::vector<EventRecord> text = textRecords(3072 + 700, "a text of some length");
    first.insert(first.end(), sysex.begin(), sysex.end());
    first.insert(first.end(), text.begin(), text.end());
    song.giveTrack(2, 0, first);
    song.slot(2, 0).channel = 16;
    setName(2, 0, "mixed     ");
    std::vector<EventRecord> second;
    for (uint32_t i = 0; i < 300; ++i) second.push_back(record(0x99, 3072 + i * 48, uint8_t(36 + i % 12), 100));
    song.giveTrack(2, 9, second);
    song.slot(2, 9).channel = 9;
    setName(2, 9, "drums     ");
    song.state.tempoTrackOn = 1;
    freeChain(song.state, song.state.tempoTrack);
    EventRecord* w = beginChain(song.state);
    for (const EventRecord& r : {record(kStatusTempo, 0, 100, 0), record(kStatusTempo, 3072 + 768, 140, 0)})
        w = appendRecord(song.state, w, r);
    ASSERT_TRUE(endChain(song.state, w));
    DetachedChain chain = detachChain(song.state);
    song.state.tempoTrack.firstEvent = song.state.tempoTrack.playEvent = chain.first;
    song.state.tempoTrack.blockCount = chain.blockCount;
    song.state.activeSignature.firstEvent->bytes[0] = 6;
    song.state.activeSignature.firstEvent->bytes[1] = 8;
    song.state.currentPattern = 2;
    ASSERT_TRUE(exportMidiFile(song.state, song.timebase, 2, path.c_str()).done);

    SongState back;
    // The imported tracks are checked in pattern 5, the pattern set as current here. They land in
    // tracks 0 and 1 in order, even though they came from tracks 0 and 9.
    back.state.currentPattern = 5;
    MidiImportResult result = importMidiFile(back.state, back.timebase, path.c_str(), false, true);
    ASSERT_EQ(result.result, 1);
    EXPECT_TRUE(result.messages.empty());
    EXPECT_EQ(eventsOf(back.state, back.slot(5, 0).firstEvent), eventsOf(song.state, song.slot(2, 0).firstEvent));
    EXPECT_EQ(back.records(back.slot(5, 0).firstEvent), song.records(song.slot(2, 0).firstEvent))
        << "continuation records too";
    EXPECT_EQ(eventsOf(back.state, back.slot(5, 1).firstEvent), eventsOf(song.state, song.slot(2, 9).firstEvent));
    EXPECT_EQ(nameOf(back.slot(5, 0)), "mixed     ");
    EXPECT_EQ(nameOf(back.slot(5, 1)), "drums     ");
    EXPECT_EQ(back.slot(5, 0).channel, 16);
    EXPECT_EQ(back.slot(5, 1).channel, 9);
    EXPECT_EQ(back.timebase.tempoHundredths, 10000);
    // The import adds a tempo event at 3072 that repeats the starting tempo of 100. The second
    // tempo is at 3840 = 3072 + 768.
    EXPECT_EQ(eventsOf(back.state, back.state.tempoTrack.firstEvent),
              (std::vector<Ev>{{kStatusTempo, 0, 100, 0}, {kStatusTempo, 3072, 100, 0}, {kStatusTempo, 3840, 140, 0}}));
    EXPECT_EQ(signatureAt(back.state, 3072).numerator, 6);
    EXPECT_EQ(signatureAt(back.state, 3072).denominator, 8);
    EXPECT_TRUE(poolConsistent(back.state));
}

}  // namespace

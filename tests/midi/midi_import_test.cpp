/*
 * Covers how importMidiFile reads Standard MIDI File data into pattern track slots. The cases
 * cover header search and the RIFF wrapper, chunk bounds, tick conversion from a running delta
 * total, running status, text and sysex records, track names and channels, and the conductor chunk
 * of format 1 files. Other cases fill slots across patterns, run out of memory or tracks, or break
 * the file. They check the result value, the messages and icons, and that the block pool stays
 * consistent after a partial load. Table cases use a fresh SongState each; single cases import
 * into the fixture song and read slots back with track(pattern, slot).
 */
#include <gtest/gtest.h>

#include "tests/midi/midi_test_support.h"

namespace {

using MidiImport = MidiImportFixture;

TEST_F(MidiImport, FormatZeroConvertsTicksAndTakesTheSingleChannel) {
    // division 96: delta total 96 is one quarter note, 192 ticks.
    auto result = import(smf(0, 96, {{0x00, 0x93, 60, 100, 0x60, 0x83, 60, 0}}));
    ASSERT_EQ(result.result, 1);
    EXPECT_TRUE(result.messages.empty());
    // File time 0 lands at 3072 and the note-off 192 ticks later; the slot takes channel 3 from
    // the 0x93 status, the ten-character default name and no loop.
    EXPECT_EQ(track(0, 0), (std::vector<Ev>{{0x93, 3072, 60, 100}, {0x83, 3264, 60, 0}}));
    const TrackSlot& slot = song.slot(0, 0);
    EXPECT_EQ(slot.channel, 3);
    EXPECT_EQ(nameOf(slot), " Midifile ");
    EXPECT_EQ(slot.loopEnd, kNoLoop);
    EXPECT_TRUE(poolConsistent(song.state));
}

TEST_F(MidiImport, TicksComeFromTheRunningTotalSoRoundingNeverAccumulates) {
    // Ticks are the chunk's total delta * 192 / division, truncated: at division 480 a delta of 1
    // is 0.4 ticks, so totals 1, 2, 3 add 0, 0, 1, where truncating each delta alone would never
    // advance; at 384 totals 3 and 6 give 1 and 3, not 1 and 2.
    struct Case {
        uint16_t division;
        std::vector<uint8_t> deltas;
        std::vector<uint32_t> ticks;
    } cases[] = {
        {480, {1, 1, 1}, {3072, 3072, 3073}},
        {480, {0, 5, 5}, {3072, 3074, 3076}},
        {96, {96, 0, 48}, {3264, 3264, 3360}},
        {384, {3, 3}, {3073, 3075}},
        {1, {1, 2}, {3264, 3648}},
    };
    for (const Case& c : cases) {
        SongState fresh;
        Bytes events;
        // Each event is a control change (B0 07 100) behind a one-byte delta, so every delta in
        // the table stays below 0x80.
        for (uint8_t d : c.deltas) events.insert(events.end(), {d, 0xB0, 7, 100});
        ScratchFolder scratch;
        writeBytes(scratch.file("t.mid"), smf(0, c.division, {events}));
        ASSERT_EQ(importMidiFile(fresh.state, fresh.timebase, scratch.file("t.mid").c_str(), false, true).result, 1);
        std::vector<uint32_t> ticks;
        for (const Ev& e : eventsOf(fresh.state, fresh.slot(0, 0).firstEvent)) ticks.push_back(e.tick);
        EXPECT_EQ(ticks, c.ticks) << "division " << c.division;
    }
}

TEST_F(MidiImport, TrackNamesFromNameAndTextEvents) {
    std::string fourteen = "Fourteen chars";
    // Names fill a ten-character field padded with blanks; meta 0x03 and 0x04 name the track
    // without being stored, a text (0x01) at time 0 names it and is also stored, and a zero byte
    // ends a text's name but becomes a blank in a name.
    struct Case {
        const char* what;
        Bytes events;
        std::string name;
        size_t texts;  // text events stored
    } cases[] = {
        {"four characters", meta(0x03, "bass"), "bass      ", 0},
        {"empty name", meta(0x03, ""), " Midifile ", 0},
        {"long name is cut", meta(0x03, "A rather long name"), "A rather l", 0},
        {"zero bytes become blanks", meta(0x03, std::string("ab\0cd", 5)), "ab cd     ", 0},
        {"instrument name", meta(0x04, "Piano"), "Piano     ", 0},
        {"only the first name counts", meta(0x03, "first") + meta(0x03, "second"), "first     ", 0},
        {"text at time 0 names and is kept", meta(0x01, fourteen), "Fourteen c", 1},
        {"text ends the name at its 0", meta(0x01, std::string("Hi\0there", 8)), "Hi        ", 1},
        {"text after time 0 does not name", meta(0x01, "late", 10), " Midifile ", 1},
        {"a name after a naming text is ignored", meta(0x01, "text") + meta(0x03, "name"), "text      ", 1},
    };
    for (const Case& c : cases) {
        SongState fresh;
        ScratchFolder scratch;
        writeBytes(scratch.file("t.mid"), smf(0, 96, {c.events + Bytes{0x00, 0x90, 60, 1}}));
        ASSERT_EQ(importMidiFile(fresh.state, fresh.timebase, scratch.file("t.mid").c_str(), false, true).result, 1)
            << c.what;
        EXPECT_EQ(nameOf(fresh.slot(0, 0)), c.name) << c.what;
        size_t texts = 0;
        for (const Ev& e : eventsOf(fresh.state, fresh.slot(0, 0).firstEvent)) texts += e.status == kStatusText;
        EXPECT_EQ(texts, c.texts) << c.what;
    }
}

TEST_F(MidiImport, RunningStatusAfterProgramChangeAndNoteOns) {
    // C5 10, then 0x11 under running status as a second program change; 95 60 90, then delta 0x10
    // and 62 91 under running status, 16 ticks at division 192, so 3088; program changes are
    // stored with a second data byte of 0.
    auto result = import(smf(0, 192, {{0x00, 0xC5, 0x10, 0x00, 0x11, 0x00, 0x95, 60, 90, 0x10, 62, 91}}));
    ASSERT_EQ(result.result, 1);
    EXPECT_EQ(track(0, 0), (std::vector<Ev>{{0xC5, 3072, 0x10, 0},
                                            {0xC5, 3072, 0x11, 0},
                                            {0x95, 3072, 60, 90},
                                            {0x95, 3088, 62, 91}}));
}

TEST_F(MidiImport, TextAndSysexBecomeMultiRecordEvents) {
    // Meta 0x05 with delta 5 lands at 3077 at division 192, and its 0xE4 byte reads back as '?'.
    Bytes text = meta(0x05, std::string("L\xE4la la", 7), 5);
    Bytes sysex = {0x00, 0xF0, 0x05, 0x43, 0x10, 0x4C, 0x00, 0xF7};
    auto result = import(smf(0, 192, {meta(0x03, "x") + text + sysex}));
    ASSERT_EQ(result.result, 1);
    EventRecord* first = song.slot(0, 0).firstEvent;
    ASSERT_EQ(first->status(), kStatusText);
    EXPECT_EQ(first->tick(), 3077u);
    EXPECT_EQ(readText(song.state, first), "L?la la");
    EventRecord* ex = nextEvent(song.state, first);
    ASSERT_EQ(ex->status(), kStatusSysex);
    // The name meta is not stored, so the text leads the chain; readSysex returns the five bytes
    // after the length, closing 0xF7 included, without the 0xF0.
    EXPECT_EQ(readSysex(song.state, ex), (std::vector<uint8_t>{0x43, 0x10, 0x4C, 0x00, 0xF7}));
    EXPECT_TRUE(isChainEnd(nextEvent(song.state, ex)));
}

TEST_F(MidiImport, DamagedSysexIsClosedWithinItsLength) {
    struct Case {
        Bytes events;
        std::vector<uint8_t> body;
    } cases[] = {
        // no 0xF7 within the length: one is added, the next event still reads
        {{0x00, 0xF0, 0x02, 0x41, 0x42, 0x00, 0x90, 60, 1}, {0x41, 0x42, 0xF7}},
        // a status byte inside the message ends it; the rest of its length is skipped
        {{0x00, 0xF0, 0x04, 0x41, 0x90, 0x42, 0xF7, 0x00, 0x90, 60, 1}, {0x41, 0xF7}},
        {{0x00, 0xF0, 0x00, 0x00, 0x90, 60, 1}, {0xF7}},
    };
    for (const Case& c : cases) {
        SongState fresh;
        ScratchFolder scratch;
        writeBytes(scratch.file("t.mid"), smf(0, 192, {c.events}));
        ASSERT_EQ(importMidiFile(fresh.state, fresh.timebase, scratch.file("t.mid").c_str(), false, true).result, 1);
        std::vector<Ev> events = eventsOf(fresh.state, fresh.slot(0, 0).firstEvent);
        // Each damaged sysex still gives one sysex record plus the following note at 3072; a
        // length of 0 leaves a body of just 0xF7.
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(readSysex(fresh.state, fresh.slot(0, 0).firstEvent), c.body);
        EXPECT_EQ(events[1], (Ev{0x90, 3072, 60, 1}));
        EXPECT_TRUE(poolConsistent(fresh.state));
    }
}

TEST_F(MidiImport, FormatOneConductorChunkRightsAndItsOwnNotes) {
    // Chunk 0 carries tempo, signature, a text and notes; chunk 1 carries a text and a
    // tempo of its own that must be ignored.
    Bytes conductor = meta(0x51, "\x07\xA1\x20") + meta(0x58, std::string("\x03\x02\x18\x08", 4)) +
                      meta(0x01, "song title") + Bytes{0x00, 0x99, 36, 100, 0x60, 0x89, 36, 0};
    Bytes other = meta(0x01, "verse") + meta(0x51, "\x0F\x42\x40") + Bytes{0x00, 0x90, 60, 100};
    auto result = import(smf(1, 96, {conductor, other}));
    ASSERT_EQ(result.result, 1);
    // The song tempo comes from the conductor's 07 A1 20, which is 500000 µs or 120 bpm; the
    // two-record tempo chain below shows that chunk 1's tempo left no trace.
    EXPECT_EQ(song.timebase.tempoHundredths, 12000);
    // Track 0 holds only the conductor's notes, not its text, and takes channel 9 from 0x99; chunk
    // 1 fills the next slot with its text stored first.
    EXPECT_EQ(track(0, 0), (std::vector<Ev>{{0x99, 3072, 36, 100}, {0x89, 3264, 36, 0}}));
    EXPECT_EQ(song.slot(0, 0).channel, 9);
    std::vector<Ev> second = track(0, 1);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].status, kStatusText);
    EXPECT_EQ(readText(song.state, song.slot(0, 1).firstEvent), "verse");
    EXPECT_EQ(eventsOf(song.state, song.state.tempoTrack.firstEvent),
              (std::vector<Ev>{{kStatusTempo, 0, 120, 0}, {kStatusTempo, 3072, 120, 0}}));
    Signature sig = signatureOf(*song.state.defaultSignature.firstEvent);
    EXPECT_EQ(sig.numerator, 3);
    EXPECT_EQ(sig.denominator, 4);
    EXPECT_TRUE(poolConsistent(song.state));
}

TEST_F(MidiImport, OneChunkFormatOneFileKeepsItsNotes) {
    // The only chunk is also the conductor chunk, yet its notes and name still make track 0.
    auto result = import(smf(1, 96, {meta(0x03, "Lead") + Bytes{0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0}}));
    ASSERT_EQ(result.result, 1);
    EXPECT_EQ(track(0, 0).size(), 2u);
    EXPECT_EQ(nameOf(song.slot(0, 0)), "Lead      ");
}

TEST_F(MidiImport, ChannelPrefixAndChannelsUsed) {
    struct Case {
        Bytes events;
        uint8_t channel;
    } cases[] = {
        {{0x00, 0x90, 60, 1, 0x00, 0x91, 60, 1}, 16},                       // two channels: each its own
        {meta(0x20, "\x05") + Bytes{0x00, 0x90, 60, 1, 0x00, 0x91, 60, 1}, 5},  // the prefix decides
        {meta(0x20, "\x30") + Bytes{0x00, 0x92, 60, 1}, 2},                  // a prefix out of range is ignored
        {meta(0x20, "") + Bytes{0x00, 0x92, 60, 1}, 2},                      // so is an empty one
        {meta(0x01, "only text"), 16},                                       // no channel message at all
    };
    // An out-of-range or empty prefix falls back to the note's own channel, 2.
    for (const Case& c : cases) {
        SongState fresh;
        ScratchFolder scratch;
        writeBytes(scratch.file("t.mid"), smf(0, 96, {c.events}));
        ASSERT_EQ(importMidiFile(fresh.state, fresh.timebase, scratch.file("t.mid").c_str(), false, true).result, 1);
        EXPECT_EQ(fresh.slot(0, 0).channel, c.channel);
    }
}

TEST_F(MidiImport, TicksBeyondTheLastPositionAreDroppedNotWrapped) {
    // division 1: every delta of 1 is 192 ticks; 5500 quarters lie past 0xFF000, and
    // wrapped into 20 bits they would land at tick 10496.
    Bytes events = {0x00, 0x90, 60, 1};
    // 0xAA 0x7C is 42 * 128 + 124 = 5500, so the second note would fall at 3072 + 5500 * 192 =
    // 1059072.
    events.insert(events.end(), {0xAA, 0x7C, 0x90, 61, 1});  // delta 5500
    // A tempo at the same late position is dropped as well, leaving the tempo chain at its single
    // existing record.
    events.insert(events.end(), {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
    auto result = import(smf(0, 1, {events}));
    ASSERT_EQ(result.result, 1);
    EXPECT_EQ(track(0, 0), (std::vector<Ev>{{0x90, 3072, 60, 1}}));
    EXPECT_EQ(eventsOf(song.state, song.state.tempoTrack.firstEvent).size(), 1u);
}

TEST_F(MidiImport, ChunkLengthBoundsEveryChunk) {
    // Bytes after end-of-track inside the chunk are skipped; a chunk without one ends at
    // its length; chunks of another kind are skipped without taking a track index.
    Bytes afterEnd = smfChunk(Bytes{0x00, 0x90, 60, 1, 0x00, 0xFF, 0x2F, 0x00, 0x00, 0x90, 99, 1}, false);
    Bytes noEnd = smfChunk(Bytes{0x00, 0x90, 61, 1}, false);
    Bytes foreign = smfChunk(Bytes{1, 2, 3, 0xF4, 0xF5}, false, "XFIH");
    Bytes last = smfChunk(Bytes{0x00, 0x90, 62, 1});
    // Four chunks are announced (the empty chunk 0, afterEnd, noEnd and last); the foreign chunk
    // between them is not counted, and last still fills slot 2.
    auto result = import(smfHeader(1, 4, 96) + smfChunk({}) + afterEnd + noEnd + foreign + last);
    ASSERT_EQ(result.result, 1);
    EXPECT_EQ(track(0, 0), (std::vector<Ev>{{0x90, 3072, 60, 1}}));
    EXPECT_EQ(track(0, 1), (std::vector<Ev>{{0x90, 3072, 61, 1}}));
    EXPECT_EQ(track(0, 2), (std::vector<Ev>{{0x90, 3072, 62, 1}}));
    EXPECT_TRUE(poolConsistent(song.state));
}

TEST_F(MidiImport, HeaderSearchAndRiffWrapper) {
    Bytes body = smf(0, 96, {{0x00, 0x90, 60, 1}});
    Bytes riff = {'R', 'I', 'F', 'F', 0xFF, 0xFF, 0, 0, 'R', 'M', 'I', 'D', 'L', 'I', 'S', 'T', 3, 0, 0, 0, 1, 2, 3, 0,
                  'd', 'a', 't', 'a'};
    appendBig(riff, 0, 4);
    // 'xMMTh' and the RIFF wrapper, size bytes of 0xFF included, are passed over, while 200 bytes
    // of 'a' or a single 0xFF before MThd make the file fail.
    struct Case {
        const char* what;
        Bytes bytes;
        int result;
    } cases[] = {
        {"plain", body, 1},
        {"junk before the header", Bytes{'x', 'M', 'M', 'T', 'h'} + body, 1},
        {"RMID wrapper with 0xFF in its size", riff + body, 1},
        {"header after 201 bytes", Bytes(200, 'a') + body, 0},
        {"0xFF before the header", Bytes{0xFF} + body, 0},
        {"empty file", Bytes{}, 0},
    };
    for (const Case& c : cases) {
        SongState fresh;
        ScratchFolder scratch;
        writeBytes(scratch.file("t.mid"), c.bytes);
        auto result = importMidiFile(fresh.state, fresh.timebase, scratch.file("t.mid").c_str(), false, true);
        EXPECT_EQ(result.result, c.result) << c.what;
        // A refused file loads no slot; a read one fills slot 0 of pattern 0.
        EXPECT_EQ(fresh.slot(0, 0).hasData, c.result) << c.what;
        if (c.result == 0) {
            EXPECT_EQ(messageTexts(result), std::vector<std::string>{kLacksHeaderMessage}) << c.what;
        }
    }
}

TEST_F(MidiImport, RefusalsAndInterruptionsLeaveAConsistentSong) {
    Bytes good = smfChunk({0x00, 0x90, 60, 1});
    // Header refusals (format 2, a time-code division with its top bit set, division 0) load
    // nothing; a bad byte or a short file after chunk 0 keeps chunk 0's track, yet every case
    // returns 0 with one message.
    struct Case {
        const char* what;
        Bytes bytes;
        const char* message;
        MessageIcon icon;
        int tracksLoaded;
    } cases[] = {
        {"format 2", smfHeader(2, 1, 96) + good, kNotFormat01Message, MessageIcon::error, 0},
        {"time-code division", smfHeader(1, 1, 0xE728) + good, kNotFormat01Message, MessageIcon::error, 0},
        {"division 0", smfHeader(0, 1, 0) + good, kNotFormat01Message, MessageIcon::error, 0},
        {"status 0xF1", smfHeader(1, 3, 96) + good + smfChunk({0x00, 0x90, 60, 1, 0x00, 0xF1, 0x00}) + good,
         kUnknownMessageMessage, MessageIcon::error, 1},
        {"escaped sysex 0xF7", smfHeader(1, 2, 96) + good + smfChunk({0x00, 0xF7, 0x01, 0x43}),
         kUnknownMessageMessage, MessageIcon::error, 1},
        {"running status first", smfHeader(1, 2, 96) + good + smfChunk({0x00, 60, 1}), kUnknownMessageMessage,
         MessageIcon::error, 1},
        {"file ends inside a chunk", smfHeader(1, 2, 96) + good + Bytes{'M', 'T', 'r', 'k', 0, 0, 1, 0, 0, 0x90, 60},
         kDamagedMidiFileMessage, MessageIcon::exclamation, 1},
        {"fewer chunks than announced", smfHeader(1, 3, 96) + good, kDamagedMidiFileMessage,
         MessageIcon::exclamation, 1},
    };
    for (const Case& c : cases) {
        SongState fresh;
        ScratchFolder scratch;
        // In 'file ends inside a chunk' the length bytes 0 0 1 0 announce 256 bytes but only three
        // follow; that case and too few chunks give exclamations, the others errors.
        writeBytes(scratch.file("t.mid"), c.bytes);
        auto result = importMidiFile(fresh.state, fresh.timebase, scratch.file("t.mid").c_str(), false, true);
        EXPECT_EQ(result.result, 0) << c.what;
        ASSERT_EQ(result.messages.size(), 1u) << c.what;
        EXPECT_EQ(result.messages[0].text, c.message) << c.what;
        EXPECT_EQ(result.messages[0].icon, c.icon) << c.what;
        int loaded = 0;
        for (const TrackSlot& t : fresh.patterns[0].track) loaded += t.hasData;
        EXPECT_EQ(loaded, c.tracksLoaded) << c.what;
        EXPECT_TRUE(poolConsistent(fresh.state)) << c.what;
        // The pool's writer starts again at its head for the next chain.
        EXPECT_EQ(fresh.state.writeBlock, fresh.state.poolHead) << c.what;
    }
}

TEST_F(MidiImport, MissingFileIsZeroWithoutMessage) {
    // A file that cannot be opened returns 0 with no message, unlike a file lacking its header.
    auto result = importMidiFile(song.state, song.timebase, folder.file("absent.mid").c_str(), false, true);
    EXPECT_EQ(result.result, 0);
    EXPECT_TRUE(result.messages.empty());
}

TEST_F(MidiImport, TracksFillFreeSlotsAndSpillIntoFollowingPatterns) {
    // Pattern 3 has every slot but 5 taken, so one new track fits there before the import moves on
    // to pattern 4 and reports it.
    song.state.currentPattern = 3;
    for (int t = 0; t < kTracksPerPattern; ++t)
        if (t != 5) song.giveTrack(3, t, {record(0x90, 3072, 1, 1)});
    // Chunk 0 (conductor only) makes no track, so chunk 1 takes the one free slot.
    auto result = import(smf(1, 96, {meta(0x01, "c"), {0x00, 0x90, 60, 1}, {0x00, 0x90, 61, 1}}));
    ASSERT_EQ(result.result, 1);
    EXPECT_EQ(track(3, 5), (std::vector<Ev>{{0x90, 3072, 60, 1}}));
    EXPECT_EQ(track(4, 0), (std::vector<Ev>{{0x90, 3072, 61, 1}}));
    EXPECT_EQ(messageTexts(result), std::vector<std::string>{kFollowingPatternsMessage});
    EXPECT_TRUE(poolConsistent(song.state));
}

TEST_F(MidiImport, OutOfTracksAfterTheParallelPattern) {
    // Slots 0 to 22 of pattern 16 are taken, so slot 23 is the last free one; chunk 1 fills it,
    // chunk 2 finds no slot, and the import returns 0 while chunk 1's track stays.
    SongState big(4);
    big.state.currentPattern = 16;
    for (int t = 0; t < kTracksPerPattern - 1; ++t) big.giveTrack(16, t, {record(0x90, 3072, 1, 1)});
    ScratchFolder scratch;
    writeBytes(scratch.file("t.mid"), smf(1, 96, {{}, {0x00, 0x90, 60, 1}, {0x00, 0x90, 61, 1}}));
    auto result = importMidiFile(big.state, big.timebase, scratch.file("t.mid").c_str(), false, true);
    EXPECT_EQ(result.result, 0);
    EXPECT_EQ(messageTexts(result), std::vector<std::string>{kOutOfTracksMessage});
    EXPECT_EQ(eventsOf(big.state, big.slot(16, 23).firstEvent), (std::vector<Ev>{{0x90, 3072, 60, 1}}));
    EXPECT_TRUE(poolConsistent(big.state));
}

TEST_F(MidiImport, SeventyChunksReadUpToSixtySix) {
    SongState big(4);
    // Chunk 0 is empty and makes no track, and chunk k holds note k; at 24 slots a pattern, chunk
    // 65 lands at pattern 2, slot 16 (48 + 17), and no later chunk loads.
    Bytes bytes = smfHeader(1, 70, 96) + smfChunk({});
    for (int k = 1; k < 70; ++k) bytes = bytes + smfChunk({0x00, 0x90, uint8_t(k), 1});
    ScratchFolder scratch;
    writeBytes(scratch.file("t.mid"), bytes);
    auto result = importMidiFile(big.state, big.timebase, scratch.file("t.mid").c_str(), false, true);
    EXPECT_EQ(result.result, 1);
    EXPECT_EQ(messageTexts(result), (std::vector<std::string>{kFollowingPatternsMessage, kMaximumTracksMessage}));
    int loaded = 0;
    for (const Pattern& p : big.patterns)
        for (const TrackSlot& t : p.track) loaded += t.hasData;
    EXPECT_EQ(loaded, 65);
    EXPECT_EQ(eventsOf(big.state, big.slot(2, 16).firstEvent), (std::vector<Ev>{{0x90, 3072, 65, 1}}));
    EXPECT_TRUE(poolConsistent(big.state));
}

TEST_F(MidiImport, ChunkTooBigForMemoryIsSkippedAndLaterChunksRead) {
    // One segment holds 320 blocks of 32 records; 12000 notes need 375 blocks.
    Bytes big;
    for (int i = 0; i < 12000; ++i) big.insert(big.end(), {0x00, 0x90, 60, 1});
    auto result = import(smf(1, 96, {{}, big, {0x00, 0x90, 61, 1}}));
    EXPECT_EQ(result.result, 1);
    EXPECT_EQ(messageTexts(result), std::vector<std::string>{kMidiFileTooBigMessage});
    // The skipped chunk takes no slot, so the last chunk's note fills slot 0.
    EXPECT_EQ(track(0, 0), (std::vector<Ev>{{0x90, 3072, 61, 1}}));
    EXPECT_TRUE(poolConsistent(song.state));
}

TEST_F(MidiImport, ChunkThatPassesTheEstimateButNotTheMemoryIsDropped) {
    // Running status with program changes packs 32 records into 64 bytes, below the estimate
    // of 96 bytes a block, so the writer's own limit has to stop the chunk.
    uint32_t free = song.state.freeBlocks;
    Bytes dense = {0x00, 0xC0, 0};
    // One program change sets the status, then free * 32 more follow as delta 0 plus one data
    // byte, one record more than the free blocks hold at 32 a block.
    for (uint32_t i = 0; i < free * 32; ++i) dense.insert(dense.end(), {0x00, uint8_t(i & 0x7F)});
    auto result = import(smf(1, 96, {{}, dense, {0x00, 0x90, 61, 1}}));
    EXPECT_EQ(result.result, 1);
    EXPECT_EQ(messageTexts(result), std::vector<std::string>{kMidiFileTooBigMessage});
    EXPECT_EQ(track(0, 0), (std::vector<Ev>{{0x90, 3072, 61, 1}}));
    EXPECT_TRUE(poolConsistent(song.state));
}

// Events after the last position are left out as before (the window shows no message), and
// the result says so for a caller that must not take part of a file for the whole.
TEST_F(MidiImport, EventsPastTheLastPositionAreReported) {
    // As a variable-length quantity, 0x81 0xC0 0x80 0x00 is (1 * 128 + 64) * 128 * 128.
    const Bytes late = {0x81, 0xC0, 0x80, 0x00};  // a delta of 3 145 728 ticks
    const struct {
        const char* what;
        Bytes events;
        bool pastEnd;
    } cases[] = {
        {"in range", {0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0}, false},
        {"a note", Bytes{0x00, 0x90, 60, 100} + late + Bytes{0x90, 62, 100}, true},
        {"a text", Bytes{0x00, 0x90, 60, 100} + late + Bytes{0xFF, 0x01, 0x02, 'h', 'i'}, true},
        {"a sysex", Bytes{0x00, 0x90, 60, 100} + late + Bytes{0xF0, 0x02, 0x41, 0xF7}, true},
        {"a tempo", Bytes{0x00, 0x90, 60, 100} + late + Bytes{0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, true},
        {"only the end of the track", Bytes{0x00, 0x90, 60, 100} + late + Bytes{0xFF, 0x2F, 0x00}, false},
    };
    // A late note, text, sysex or tempo sets eventsPastEnd; a late end-of-track alone does not.
    for (const auto& c : cases) {
        // The fixture song is cleared so each case imports into an empty song.
        clearSong(song.state, song.timebase, song.values);
        const MidiImportResult result = import(smf(0, kTicksPerQuarter, {c.events}));
        EXPECT_EQ(result.result, 1) << c.what;
        EXPECT_EQ(result.eventsPastEnd, c.pastEnd) << c.what;
        EXPECT_FALSE(result.trackTooLong) << c.what;
        EXPECT_TRUE(result.messages.empty()) << c.what;
        // The in-range note before the gap loads at bar one in every case.
        EXPECT_EQ(track(0, 0).front(), (Ev{0x90, kBarOne, 60, 100})) << c.what;
    }
}

}  // namespace

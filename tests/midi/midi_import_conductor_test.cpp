/*
 * Checks how tempo (FF 51) and time-signature (FF 58) meta events reach the song tempo, the tempo
 * track, the default signature and the signature track. The two builders each emit one meta event
 * behind a one-byte delta. setChain preloads a conductor chain through the pool writer, so the
 * keep-old cases start from known records. Cases that need an untouched song build their own
 * SongState and ScratchFolder and call importMidiFile directly. Every test ends by checking the
 * block pool with poolConsistent.
 */
#include <gtest/gtest.h>

#include "tests/midi/midi_test_support.h"

namespace {

using MidiConductor = MidiImportFixture;

// The tempo is the three big-endian bytes after the 0x03 length; the delta is a single byte, so it
// must stay below 0x80 to read as a complete variable-length quantity.
Bytes tempoEvent(uint32_t microseconds, uint8_t delta = 0) {
    return {delta, 0xFF, 0x51, 0x03, uint8_t(microseconds >> 16), uint8_t(microseconds >> 8), uint8_t(microseconds)};
}

// Only the numerator and the denominator exponent vary; the clocks-per-click (24) and
// thirty-seconds-per-quarter (8) bytes are fixed, and the same one-byte delta limit applies.
Bytes signatureEvent(uint8_t numerator, uint8_t exponent, uint8_t delta = 0) {
    return {delta, 0xFF, 0x58, 0x04, numerator, exponent, 24, 8};
}

// Frees the old chain first so its blocks are back in the pool, writes the records in the order
// given, then makes the detached chain both the start and the play position of the header; a
// failed ASSERT returns only from this helper.
void setChain(SongState& song, ConductorHeader& header, const std::vector<EventRecord>& records) {
    freeChain(song.state, header);
    EventRecord* w = beginChain(song.state);
    for (const EventRecord& r : records) w = appendRecord(song.state, w, r);
    ASSERT_TRUE(endChain(song.state, w));
    DetachedChain chain = detachChain(song.state);
    header.firstEvent = header.playEvent = chain.first;
    header.blockCount = chain.blockCount;
}

// Microseconds a quarter note to the nearest beat per minute: programs write 90 bpm as 666667
// (89.99996) and 97 as 618557, which a truncation would make 89 and 96.
TEST_F(MidiConductor, FirstTempoBecomesTheSongTempoRoundedWithinOneTo250) {
    // The pairs bracket the rounding point: 60000000/497925 is about 120.50008 and rounds to 121,
    // while 497926 gives about 120.49983 and rounds to 120; 60000 (1000 bpm) and 1 clamp to 250,
    // and 0xFFFFFF (about 3.58) rounds up to 4.
    struct Case {
        uint32_t microseconds;
        int tempo;
    } cases[] = {{500000, 120}, {60000, 250}, {461538, 130}, {666667, 90}, {666666, 90}, {618557, 97},
                 {1818182, 33}, {497925, 121}, {497926, 120}, {0xFFFFFF, 4}, {1, 250}};
    for (const Case& c : cases) {
        SongState fresh;
        ScratchFolder scratch;
        writeBytes(scratch.file("t.mid"), smf(1, 96, {tempoEvent(c.microseconds, 96)}));
        ASSERT_EQ(importMidiFile(fresh.state, fresh.timebase, scratch.file("t.mid").c_str(), false, true).result, 1);
        EXPECT_EQ(fresh.timebase.tempoHundredths, c.tempo * 100) << c.microseconds;
        EXPECT_EQ(fresh.state.tempoIncrement.load(), engineSpeed(c.tempo * 100)) << c.microseconds;
        uint8_t t = uint8_t(c.tempo);
        // The first tempo is written twice: at tick 0 as the song's opening tempo, and at its own
        // position, where delta 96 at division 96 is one quarter of 192 ticks after 3072, so 3264.
        EXPECT_EQ(eventsOf(fresh.state, fresh.state.tempoTrack.firstEvent),
                  (std::vector<Ev>{{kStatusTempo, 0, t, 0}, {kStatusTempo, 3264, t, 0}}))
            << c.microseconds;
        EXPECT_EQ(fresh.state.tempoTrackOn, 0) << "the first tempo leaves the switch alone";
        EXPECT_TRUE(poolConsistent(fresh.state));
    }
}

TEST_F(MidiConductor, TempoOfZeroMicrosecondsIsIgnored) {
    std::vector<Ev> before = eventsOf(song.state, song.state.tempoTrack.firstEvent);
    ASSERT_EQ(import(smf(0, 96, {tempoEvent(0) + Bytes{0x00, 0x90, 60, 1}})).result, 1);
    EXPECT_EQ(eventsOf(song.state, song.state.tempoTrack.firstEvent), before);
    EXPECT_EQ(song.timebase.tempoHundredths, kDefaultTempoHundredths);
}

TEST_F(MidiConductor, FurtherTempoEventsFollowAndSwitchTheTempoTrackOn) {
    // Each delta of 96 is 192 ticks, so the first tempo gives records at 0 and 3072, 1000000 µs
    // (60 bpm) lands at 3264 and 400000 µs (150 bpm) at 3456.
    ASSERT_EQ(import(smf(1, 96, {tempoEvent(500000) + tempoEvent(1000000, 96) + tempoEvent(400000, 96)})).result, 1);
    EXPECT_EQ(eventsOf(song.state, song.state.tempoTrack.firstEvent),
              (std::vector<Ev>{{kStatusTempo, 0, 120, 0},
                               {kStatusTempo, 3072, 120, 0},
                               {kStatusTempo, 3264, 60, 0},
                               {kStatusTempo, 3456, 150, 0}}));
    EXPECT_EQ(song.state.tempoTrackOn, 1);
    EXPECT_TRUE(poolConsistent(song.state));
}

TEST_F(MidiConductor, SignatureNumeratorAndDenominatorAreBounded) {
    // Exponent 3 gives 8 and 0 gives 1, exponents 9 and 255 both give 32, and a numerator of 0
    // becomes 1 while 40 becomes 32.
    struct Case {
        uint8_t numerator, exponent;
        int n, d;
    } cases[] = {{6, 3, 6, 8}, {3, 2, 3, 4}, {2, 0, 2, 1}, {4, 9, 4, 32}, {4, 255, 4, 32}, {0, 2, 1, 4}, {40, 2, 32, 4}};
    for (const Case& c : cases) {
        SongState fresh;
        ScratchFolder scratch;
        // The first signature applies from bar 1 whatever its own position.
        writeBytes(scratch.file("t.mid"), smf(1, 96, {signatureEvent(c.numerator, c.exponent, 50)}));
        ASSERT_EQ(importMidiFile(fresh.state, fresh.timebase, scratch.file("t.mid").c_str(), false, true).result, 1);
        uint8_t n = uint8_t(c.n), d = uint8_t(c.d);
        // A lone signature fills both the default signature and the signature track, and
        // signatureAt reads it back at a tick well past 3072, yet the track stays switched off.
        EXPECT_EQ(eventsOf(fresh.state, fresh.state.defaultSignature.firstEvent),
                  (std::vector<Ev>{{kStatusSignature, 3072, n, d}}));
        EXPECT_EQ(eventsOf(fresh.state, fresh.state.signatureTrack.firstEvent),
                  (std::vector<Ev>{{kStatusSignature, 3072, n, d}}));
        EXPECT_EQ(signatureAt(fresh.state, 5000).numerator, c.n);
        EXPECT_EQ(fresh.state.signatureTrackOn, 0);
        EXPECT_TRUE(poolConsistent(fresh.state));
    }
}

TEST_F(MidiConductor, FurtherSignaturesGoIntoTheSignatureTrackAndActivateIt) {
    // At division 192 one delta is one tick; the empty text meta (FF 01 00) carries the delta 0x86
    // 0x00, which is 6 * 128 = 768, so the 7/8 lands at 3840, even though 768 is not a multiple of
    // the 576-tick 3/4 bar.
    ASSERT_EQ(import(smf(1, 192, {signatureEvent(4, 2) + signatureEvent(3, 2, 0) + Bytes{0x86, 0x00, 0xFF, 0x01, 0x00} +
                                  signatureEvent(7, 3, 0)}))
                  .result,
              1);
    EXPECT_EQ(eventsOf(song.state, song.state.signatureTrack.firstEvent),
              (std::vector<Ev>{{kStatusSignature, 3072, 4, 4},
                               {kStatusSignature, 3072, 3, 4},
                               {kStatusSignature, 3072 + 768, 7, 8}}));
    // Switching the track on also points the active signature at the signature track's chain.
    EXPECT_EQ(song.state.signatureTrackOn, 1);
    EXPECT_EQ(song.state.activeSignature.firstEvent, song.state.signatureTrack.firstEvent);
    EXPECT_TRUE(poolConsistent(song.state));
}

TEST_F(MidiConductor, WithoutLoadConductorAndOutsideTheConductorChunkNothingChanges) {
    // Both chains are captured before two imports that must leave them unchanged: one with both
    // flags false, and one whose tempo and signature sit in chunk 1 of a format 1 file, behind an
    // empty chunk 0.
    std::vector<Ev> tempo = eventsOf(song.state, song.state.tempoTrack.firstEvent);
    std::vector<Ev> signature = eventsOf(song.state, song.state.signatureTrack.firstEvent);
    ASSERT_EQ(import(smf(1, 96, {tempoEvent(300000) + signatureEvent(3, 2)}), false, false).result, 1);
    ASSERT_EQ(import(smf(1, 96, {{}, tempoEvent(300000) + signatureEvent(3, 2) + Bytes{0, 0x90, 1, 1}})).result, 1);
    EXPECT_EQ(eventsOf(song.state, song.state.tempoTrack.firstEvent), tempo);
    EXPECT_EQ(eventsOf(song.state, song.state.signatureTrack.firstEvent), signature);
    EXPECT_EQ(song.timebase.tempoHundredths, kDefaultTempoHundredths);
    EXPECT_TRUE(poolConsistent(song.state));
}

TEST_F(MidiConductor, KeepOldReplacesFromTheCurrentEntryShiftedByItsStart) {
    // Entry 1 starts at 9216, so the file's events land 6144 ticks later.
    song.state.songEntry.store(1);
    // Records at 0 and 3072 lie before the entry start and survive; those at 9216 and 12000 are at
    // or after it, so the import replaces them.
    setChain(song, song.state.tempoTrack,
             {record(kStatusTempo, 0, 120, 0), record(kStatusTempo, 3072, 100, 0), record(kStatusTempo, 9216, 90, 0),
              record(kStatusTempo, 12000, 80, 0)});
    // The 3/4 at 9984 lies after the entry start and is dropped; 9216 is a 4/4 bar line counted
    // from 3072 (8 bars of 768), so the incoming 3/8 needs no shift and no message.
    setChain(song, song.state.signatureTrack,
             {record(kStatusSignature, 3072, 4, 4), record(kStatusSignature, 9984, 3, 4)});
    // 461538 µs gives 130 bpm at 9216, and 428571 µs gives 140 bpm one quarter (192 ticks) later,
    // at 9408.
    auto result = import(smf(1, 96, {tempoEvent(461538) + signatureEvent(3, 3) + tempoEvent(428571, 96)}), true, true);
    ASSERT_EQ(result.result, 1);
    EXPECT_TRUE(result.messages.empty());
    EXPECT_EQ(eventsOf(song.state, song.state.tempoTrack.firstEvent),
              (std::vector<Ev>{{kStatusTempo, 0, 120, 0},
                               {kStatusTempo, 3072, 100, 0},
                               {kStatusTempo, 9216, 130, 0},
                               {kStatusTempo, 9408, 140, 0}}));
    EXPECT_EQ(eventsOf(song.state, song.state.signatureTrack.firstEvent),
              (std::vector<Ev>{{kStatusSignature, 3072, 4, 4}, {kStatusSignature, 9216, 3, 8}}));
    EXPECT_EQ(song.timebase.tempoHundredths, kDefaultTempoHundredths) << "keepOld leaves the song tempo";
    EXPECT_EQ(song.state.tempoTrackOn, 1);
    EXPECT_EQ(song.state.signatureTrackOn, 1);
    EXPECT_TRUE(poolConsistent(song.state));
}

TEST_F(MidiConductor, KeepOldMovesSignaturesToTheNextBarLine) {
    // 3/4 bars of 576 ticks from 3072 put a bar line at 9408, not at the entry's 9216.
    song.state.songEntry.store(1);
    setChain(song, song.state.signatureTrack, {record(kStatusSignature, 3072, 3, 4)});
    auto result = import(smf(1, 96, {tempoEvent(500000) + signatureEvent(4, 2)}), true, true);
    ASSERT_EQ(result.result, 1);
    EXPECT_EQ(messageTexts(result), std::vector<std::string>{kTimeShiftMessage});
    EXPECT_EQ(result.messages[0].icon, MessageIcon::exclamation);
    // 6144 ticks past 3072 is about 10.67 bars of 576, so the 4/4 moves to the end of bar 11: 3072
    // + 6336.
    EXPECT_EQ(eventsOf(song.state, song.state.signatureTrack.firstEvent),
              (std::vector<Ev>{{kStatusSignature, 3072, 3, 4}, {kStatusSignature, 9408, 4, 4}}));
    // Tempo stays with the notes, from the entry's start.
    EXPECT_EQ(eventsOf(song.state, song.state.tempoTrack.firstEvent),
              (std::vector<Ev>{{kStatusTempo, 0, 120, 0}, {kStatusTempo, 9216, 120, 0}}));
    EXPECT_TRUE(poolConsistent(song.state));
}

TEST_F(MidiConductor, ManyTempoEventsGrowTheChainAcrossBlocks) {
    // 100 tempo events at delta 10 (300000 to 399000 µs) are followed by a note; with the first
    // tempo's extra tick-0 record that makes 101 records, more than one 32-record block holds.
    Bytes events;
    for (int i = 0; i < 100; ++i) {
        Bytes t = tempoEvent(uint32_t(300000 + i * 1000), 10);
        events.insert(events.end(), t.begin(), t.end());
    }
    ASSERT_EQ(import(smf(0, 96, {events + Bytes{0x00, 0x90, 60, 1}})).result, 1);
    std::vector<Ev> chain = eventsOf(song.state, song.state.tempoTrack.firstEvent);
    ASSERT_EQ(chain.size(), 101u);
    for (size_t i = 1; i < chain.size(); ++i) EXPECT_LE(chain[i - 1].tick, chain[i].tick);
    EXPECT_GT(song.state.tempoTrack.blockCount, 1);
    EXPECT_TRUE(poolConsistent(song.state));
}

}  // namespace

namespace {

TEST_F(MidiConductor, ConductorEventsThatFindNoMemoryAreReported) {
    // Leave the pool four blocks: the conductor chunk passes the size estimate (452 bytes),
    // but its 65 tempo events need three blocks where the reserve leaves one to take.
    std::vector<EventRecord> filler(size_t(song.state.freeBlocks - 5) * 32, record(0x90, 3072, 60, 1));
    song.giveTrack(1, 0, filler);
    ASSERT_EQ(song.state.freeBlocks, 4u);
    Bytes events;
    // 64 tempo events of 7 bytes each at delta 1; 400000 µs gives the 150 bpm (15000 hundredths)
    // that the first tempo sets before memory runs short.
    for (int i = 0; i < 64; ++i) events = events + tempoEvent(uint32_t(400000 + i), 1);
    auto result = import(smf(1, 96, {events, {0x00, 0x90, 60, 1}}));
    EXPECT_EQ(result.result, 1);
    EXPECT_EQ(messageTexts(result), std::vector<std::string>{kMidiFileTooBigMessage});
    std::vector<Ev> chain = eventsOf(song.state, song.state.tempoTrack.firstEvent);
    // Only part of the chain is written: more than the first tempo's two records, fewer than all
    // 65, and still in tick order.
    EXPECT_GT(chain.size(), 2u);
    EXPECT_LT(chain.size(), 65u);
    for (size_t i = 1; i < chain.size(); ++i) EXPECT_LE(chain[i - 1].tick, chain[i].tick);
    EXPECT_EQ(song.timebase.tempoHundredths, 15000);
    EXPECT_TRUE(poolConsistent(song.state));
}

}  // namespace

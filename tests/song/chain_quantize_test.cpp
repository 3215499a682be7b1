/*
 * Tests that shifting a note stores the shift byte in mark bits on its note-on and note-off, and
 * that undoing a shift puts back the original records. The high nibble of the shift goes into the
 * note-on's high mark, and the low four bits go to the note-on's A and B bits and then the
 * note-off's A and B bits. Undo reads those bits back, moves both ticks back and clears the bits.
 * The per-note undo is tested singly and through undoTrackShifts over a whole track.
 */
#include <gtest/gtest.h>

#include "song/chain.h"
#include "tests/support/chain_fixture.h"
#include "tests/support/pool_checker.h"

namespace {

// Each test rewrites track (0,0) through the fixture; on and off point at the current note's two
// records.
struct ChainQuantize : ::testing::Test, ChainFixture {
    EventRecord* on = nullptr;
    EventRecord* off = nullptr;

    // A note with an unrelated event between its two records.
    void writeNote(uint32_t onTick, uint32_t offTick) {
        on = writeTrack(0, 0, {noteOn(onTick, 64, 90, 3), controller(onTick, 1, 5, 3), noteOff(offTick, 64, 3)});
        // The controller sits between the two records, so off is found by stepping over two
        // events, not one.
        off = nextEvent(state, nextEvent(state, on));
    }
};

TEST_F(ChainQuantize, ShiftStoresItsBitsWhereTheyBelong) {
    const struct {
        int8_t s;
        uint8_t onHigh;
        bool onA, onB, offA, offB;
    } cases[] = {
        {int8_t(0xA6), 0xA, false, true, true, false},
        {int8_t(0x59), 0x5, true, false, false, true},
        {-1, 0xF, true, true, true, true},
        {1, 0x0, false, false, false, true},
        {-128, 0x8, false, false, false, false},
    };
    // From the rows: 0xA6 has low bits 0110, so onA=0, onB=1, offA=1, offB=0, and its high nibble
    // 0xA lands in on->markHigh(); -128 (0x80) sets only the high nibble.
    for (const auto& c : cases) {
        // Ticks 5000 and 5100 leave room for any shift from -128 to 127, so every row moves both
        // ticks by exactly s.
        writeNote(5000, 5100);
        applyShift(state, on, c.s);
        EXPECT_EQ(on->markHigh(), c.onHigh) << int(c.s);
        EXPECT_EQ(on->markA(), c.onA) << int(c.s);
        EXPECT_EQ(on->markB(), c.onB) << int(c.s);
        EXPECT_EQ(off->markA(), c.offA) << int(c.s);
        EXPECT_EQ(off->markB(), c.offB) << int(c.s);
        // The note-off's high mark is never used to store the shift.
        EXPECT_EQ(off->markHigh(), 0) << int(c.s);
        EXPECT_EQ(on->tick(), uint32_t(5000 + c.s));
        EXPECT_EQ(off->tick(), uint32_t(5100 + c.s));
        // The note and velocity read as before.
        EXPECT_EQ(on->data1(), 64);
        EXPECT_EQ(on->data2(), 90);
        EXPECT_EQ(off->data1(), 64);
    }
}

TEST_F(ChainQuantize, UndoRestoresBothTicksAndClearsTheBits) {
    const struct {
        uint32_t onTick, offTick;
        int8_t s;
        uint32_t shiftedOn, shiftedOff;
    } cases[] = {
        {1000, 1200, -5, 995, 1195},
        {2, 50, 127, 129, 177},
        {2, 50, -5, 0, 48},   // the range clips the shift; undo still comes back to 2
        {0, 10, -128, 0, 10},
        {1000, 1001, -128, 872, 873},
        {kLastTick - 30, kLastTick - 20, 100, kLastTick - 10, kLastTick},  // clipped by the note-off
    };
    // In the clipped rows both ticks move by the clipped amount, not by s: for 2/50 with -5 the
    // note-on stops at 0, so both move by -2 (0 and 48). At kLastTick the note-off allows only +20
    // of +100.
    for (const auto& c : cases) {
        writeNote(c.onTick, c.offTick);
        // A high mark already set on the note-off must survive both the shift and the undo,
        // because undo is checked against this exact record snapshot.
        off->setMarkHigh(0x8);  // selected in the grid editor
        const Events before = chainRecords(state, on);

        applyShift(state, on, c.s);
        EXPECT_EQ(on->tick(), c.shiftedOn) << c.onTick << " " << int(c.s);
        EXPECT_EQ(off->tick(), c.shiftedOff) << c.onTick << " " << int(c.s);
        EXPECT_EQ(off->markHigh(), 0x8);
        undoShift(state, on);
        EXPECT_TRUE(sameRecords(chainRecords(state, on), before)) << c.onTick << " " << int(c.s);
        EXPECT_TRUE(poolConsistent(state));
    }
}

// With no matching note-off (key 61 does not end key 60), only the note-on's high nibble and A/B
// bits can hold the shift; -12 is 0xF4, whose two dropped low bits are zero, so undo still lands
// on 400.
TEST_F(ChainQuantize, NoteWithoutNoteOffKeepsItsSixBits) {
    on = writeTrack(0, 0, {noteOn(400, 60), noteOff(410, 61)});
    applyShift(state, on, -12);
    EXPECT_EQ(on->tick(), 388u);
    EXPECT_EQ(on->markHigh(), 0xF);
    EXPECT_FALSE(on->markA());
    EXPECT_TRUE(on->markB());
    undoShift(state, on);
    EXPECT_EQ(on->tick(), 400u);
    EXPECT_EQ(on->markHigh(), 0);
    EXPECT_FALSE(on->markB());
}

TEST_F(ChainQuantize, UndoTrackShiftsRestoresEveryNote) {
    const Events played = {noteOn(100, 60), noteOn(110, 62), noteOff(150, 60), controller(155, 7, 90),
                           noteOn(200, 60), noteOff(230, 62), noteOff(260, 60)};
    EventRecord* first = writeTrack(0, 0, played);
    // Indexed by event position: only positions 0, 1 and 4 are note-ons, so the two zeros are
    // never applied.
    const int8_t shifts[] = {-4, 10, 0, 0, -8};
    int i = 0;
    // Shifting a note-on changes ticks but not record positions, so the loop index keeps matching
    // the events of played.
    for (EventRecord* p = first; !isChainEnd(p); p = nextEvent(state, p), ++i)
        if (isNoteOn(p)) applyShift(state, p, shifts[i]);
    EXPECT_FALSE(sameRecords(chainRecords(state, first), played));
    undoTrackShifts(state, first);
    EXPECT_TRUE(sameRecords(chainRecords(state, first), played));
    EXPECT_TRUE(poolConsistent(state));
}

}  // namespace

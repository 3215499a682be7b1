/*
 * Tests the edits that change a track's chain of event records in place: opening a slot,
 * inserting, deleting, moving and filtering events, including messages that span several records.
 * Records sit in blocks taken from and returned to a shared pool, whose tail gives out new blocks
 * and takes back emptied ones. Each test therefore checks the free-block count or the pool tail
 * alongside the records, and ends with poolConsistent. The edit functions report how many blocks
 * they took or released but do not store it, so every test passes that number to count() before
 * checking the track's block count.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "song/block_link.h"
#include "song/chain.h"
#include "tests/support/chain_fixture.h"
#include "tests/support/pool_checker.h"

namespace {

// Joins the gtest fixture with ChainFixture; track refers to the slot that writeTrack(0, 0, ...)
// fills, so it stays current across rewrites.
struct ChainEdit : ::testing::Test, ChainFixture {
    TrackSlot& track = slot(0, 0);

    // Walks index steps with nextSlot from the track's first record; the index equal to the number
    // of records written reaches the end record, as at(31) after 31 controllers does below.
    EventRecord* at(int index) {
        EventRecord* p = track.firstEvent;
        for (int i = 0; i < index; ++i) p = nextSlot(state, p);
        return p;
    }
    // Applies a block change reported by an edit: the bool from insertSlot counts as 0 or 1, and
    // released blocks are passed negated.
    void count(int blocksTaken) { track.blockCount = uint16_t(track.blockCount + blocksTaken); }
};

TEST_F(ChainEdit, InsertSlotTakesABlockWhenTheEndIsInSlot32) {
    // The cases imply 32 record slots per block. With 31 or 63 records, the end record sits in the
    // last slot of a block, so one more slot needs a new block; with 0, 30 or 33 records there is
    // room after the end.
    const struct {
        int records;
        bool takesBlock;
    } cases[] = {{31, true}, {30, false}, {63, true}, {0, false}, {33, false}};
    for (const auto& c : cases) {
        Events events = controllers(c.records);
        writeTrack(0, 0, events);
        const uint32_t freeBefore = state.freeBlocks;
        const uint16_t blocksBefore = track.blockCount;
        // Opens the slot in the middle and reuses that record's tick for the new note, so the
        // expected list stays in time order.
        EventRecord* p = at(c.records / 2);
        const uint32_t tick = p->tick();

        // After insertSlot, p addresses the new empty slot and the record that was there has moved
        // one slot on. That is why the note is written through p and inserted at the same index in
        // events.
        SlotChange change = insertSlot(state, p);
        ASSERT_TRUE(change.ok) << c.records;
        EXPECT_EQ(change.blockCountChanged, c.takesBlock) << c.records;
        count(change.blockCountChanged);
        EXPECT_EQ(state.freeBlocks, freeBefore - (c.takesBlock ? 1 : 0)) << c.records;
        EXPECT_EQ(track.blockCount, blocksBefore + (c.takesBlock ? 1 : 0));
        *p = noteOn(tick, 60);
        events.insert(events.begin() + c.records / 2, noteOn(tick, 60));
        EXPECT_TRUE(sameRecords(chainRecords(state, track.firstEvent), events)) << c.records;
        EXPECT_TRUE(poolConsistent(state)) << c.records;
    }
}

// With 31 controllers, at(31) is the end record, so inserting there pushes the end into a new
// block. That block must be the pool's former tail, linked from the first block's forward-link
// slot, with the end in its slot 1.
TEST_F(ChainEdit, NewBlockComesFromThePoolTailAndHoldsTheEnd) {
    writeTrack(0, 0, controllers(31));
    EventBlock* tail = state.poolTail;
    ASSERT_TRUE(insertSlot(state, at(31)).ok);
    count(1);
    EventBlock* added = linkTarget(state, blockOf(state, track.firstEvent)->slot[kForwardLinkSlot]);
    EXPECT_EQ(added, tail);
    EXPECT_EQ(added->slot[1].status(), kStatusEndOfTrack);
    EXPECT_TRUE(poolConsistent(state));
}

TEST_F(ChainEdit, InsertFailsCleanlyWhenThePoolCannotSpareABlock) {
    writeTrack(0, 0, controllers(31));
    // Leaves exactly one free block. With only that block, both insertSlot and insertRecords
    // refuse, so an insert may not take the last free block.
    occupyAllBut(1);
    ASSERT_TRUE(poolConsistent(state));
    const Events before = chainRecords(state, track.firstEvent);

    SlotChange change = insertSlot(state, at(3));
    EXPECT_FALSE(change.ok);
    EXPECT_FALSE(change.blockCountChanged);
    EXPECT_EQ(insertRecords(state, at(3), sysexRecords(0, std::vector<uint8_t>{1, 2, 3})), -1);
    EXPECT_EQ(state.freeBlocks, 1u);
    // Neither refused call changed the chain.
    EXPECT_TRUE(sameRecords(chainRecords(state, track.firstEvent), before));
    EXPECT_TRUE(poolConsistent(state));

    // With two free blocks one can be spared.
    clearTrack(state, kTakePattern, kTracksPerPattern - 1);
    // With two free blocks, one can be taken and one remains.
    occupyAllBut(2);
    EXPECT_TRUE(insertSlot(state, at(3)).ok);
    count(1);
    EXPECT_TRUE(poolConsistent(state));
}

TEST_F(ChainEdit, InsertRecordsTakesEveryBlockItNeeds) {
    Events events = controllers(20);
    writeTrack(0, 0, events);
    Events message = sysexRecords(50, std::vector<uint8_t>(300, 0x11));  // 51 records
    // insertRecords returns the number of blocks it newly took. Here the 51-record message added
    // to 20 controllers grows the track by two.
    const int taken = insertRecords(state, at(5), message);
    EXPECT_EQ(taken, 2);  // 72 records and the end need three blocks
    count(taken);
    events.insert(events.begin() + 5, message.begin(), message.end());
    EXPECT_TRUE(sameRecords(chainRecords(state, track.firstEvent), events));
    EXPECT_TRUE(poolConsistent(state));
}

TEST_F(ChainEdit, DeletingSoABlockEmptiesReturnsIt) {
    // 32 records: the end record sits in slot 1 of the second block.
    Events events = controllers(32);
    writeTrack(0, 0, events);
    ASSERT_EQ(track.blockCount, 2);
    const uint32_t freeBefore = state.freeBlocks;
    EventBlock* second = linkTarget(state, blockOf(state, track.firstEvent)->slot[kForwardLinkSlot]);

    // Removing the last controller moves the end into slot 32 of the first block and leaves the
    // second block empty. That block goes back to the pool as its new tail, and deleteEvent
    // returns true to report the change in block count.
    EXPECT_TRUE(deleteEvent(state, at(31)));
    count(-1);
    EXPECT_EQ(state.freeBlocks, freeBefore + 1);
    EXPECT_EQ(state.poolTail, second);
    EXPECT_EQ(at(31)->status(), kStatusEndOfTrack);
    events.pop_back();
    EXPECT_TRUE(sameRecords(chainRecords(state, track.firstEvent), events));
    EXPECT_TRUE(poolConsistent(state));

    // Now the end is in slot 32: deleting leaves the block count alone.
    EXPECT_FALSE(deleteEvent(state, at(0)));
    events.erase(events.begin());
    EXPECT_TRUE(sameRecords(chainRecords(state, track.firstEvent), events));
    // Deleting the end record itself also reports no block change.
    EXPECT_FALSE(deleteEvent(state, findChainEnd(state, track.firstEvent)));
    EXPECT_TRUE(poolConsistent(state));
}

TEST_F(ChainEdit, DeleteGroupRemovesAWholeMessage) {
    Events message = sysexRecords(40, std::vector<uint8_t>(100, 0x22));  // 18 records
    Events events = joined({controllers(20), message, controllers(3, 500)});
    writeTrack(0, 0, events);
    ASSERT_EQ(track.blockCount, 2);
    // at(20) is the message's first record, directly after the 20 controllers.
    EventRecord* sysex = at(20);
    ASSERT_EQ(sysex->status(), kStatusSysex);
    // deleteGroup removes the message's first record and all its continuation records, and returns
    // the number of blocks released. Twenty controllers, 18 message records, 3 controllers and the
    // end need two blocks; the 23 controllers and the end fit in one.
    const int released = deleteGroup(state, sysex);
    EXPECT_EQ(released, 1);
    count(-released);
    Events expected = joined({controllers(20), controllers(3, 500)});
    EXPECT_TRUE(sameRecords(chainRecords(state, track.firstEvent), expected));
    EXPECT_TRUE(poolConsistent(state));
}

// Ticks of the events, each with a label in data2 so that equal ticks can be told apart.
struct Labelled {
    uint32_t tick;
    uint8_t label;
};

// The rule under test: an event moved later goes before events already at its new tick, and one
// moved earlier goes after them. A tick below 0 is clamped to 0. For example, the label-1 event at
// 100 moved by +100 reaches 200 and lands before labels 3 and 4.
TEST_F(ChainEdit, MoveEventLandsBeforeOrAfterEventsAtTheSameTick) {
    const Events start = {controller(0, 1, 0), controller(100, 1, 1), controller(100, 1, 2), controller(200, 1, 3),
                          controller(200, 1, 4), controller(300, 1, 5)};
    const struct {
        const char* what;
        int index;
        int32_t delta;
        std::vector<Labelled> expected;
    } cases[] = {
        {"later onto equal ticks goes before them", 1, 100, {{0, 0}, {100, 2}, {200, 1}, {200, 3}, {200, 4}, {300, 5}}},
        {"earlier onto equal ticks goes after them", 4, -100, {{0, 0}, {100, 1}, {100, 2}, {100, 4}, {200, 3}, {300, 5}}},
        {"later past everything", 0, 1000, {{100, 1}, {100, 2}, {200, 3}, {200, 4}, {300, 5}, {1000, 0}}},
        {"earlier to the front", 5, -300, {{0, 0}, {0, 5}, {100, 1}, {100, 2}, {200, 3}, {200, 4}}},
        {"later within the same tick run", 1, 1, {{0, 0}, {100, 2}, {101, 1}, {200, 3}, {200, 4}, {300, 5}}},
        {"earlier clamps at 0 and goes after the 0s", 1, -500, {{0, 0}, {0, 1}, {100, 2}, {200, 3}, {200, 4}, {300, 5}}},
        {"no change", 3, 0, {{0, 0}, {100, 1}, {100, 2}, {200, 3}, {200, 4}, {300, 5}}},
    };
    for (const auto& c : cases) {
        writeTrack(0, 0, start);
        // moveEvent returns the moved record at its new place, checked through its label in data2.
        EventRecord* moved = moveEvent(state, track.firstEvent, at(c.index), c.delta);
        Events after = chainRecords(state, track.firstEvent);
        ASSERT_EQ(after.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].tick(), c.expected[i].tick) << c.what << " #" << i;
            EXPECT_EQ(after[i].data2(), c.expected[i].label) << c.what << " #" << i;
        }
        EXPECT_EQ(moved->data2(), start[size_t(c.index)].data2()) << c.what;
        EXPECT_TRUE(poolConsistent(state)) << c.what;
    }
}

TEST_F(ChainEdit, MoveEventCarriesAGroupAcrossBlocks) {
    // Ticks 0..270, the message at 280 over the block boundary, then 300..690.
    const Events message = sysexRecords(280, std::vector<uint8_t>(40, 0x33));  // 8 records
    const Events original = joined({controllers(28), message, controllers(40, 300)});
    writeTrack(0, 0, original);
    const uint16_t blocks = track.blockCount;

    // 280 + 400 = 680. The controllers from 300 step by 10, so the tick-680 one is index 38 of
    // that run, and the message lands directly before it.
    EventRecord* moved = moveEvent(state, track.firstEvent, at(28), 400);  // 680: before the tick-680 event
    EXPECT_EQ(moved->status(), kStatusSysex);
    EXPECT_EQ(moved->tick(), 680u);
    Events later = original;
    // Shifts the message's 8 records behind the 38 controllers from 300 to 670, so index 66
    // becomes the message's first record.
    std::rotate(later.begin() + 28, later.begin() + 36, later.begin() + 36 + 38);
    later[28 + 38].setTick(680);
    EXPECT_TRUE(sameRecords(chainRecords(state, track.firstEvent), later));
    // Moving records between blocks here neither takes nor frees a block.
    EXPECT_EQ(track.blockCount, blocks);
    EXPECT_TRUE(poolConsistent(state));

    EventRecord* back = moveEvent(state, track.firstEvent, moved, -410);  // 270: after the tick-270 event
    EXPECT_EQ(back->tick(), 270u);
    Events earlier = original;
    earlier[28].setTick(270);
    EXPECT_TRUE(sameRecords(chainRecords(state, track.firstEvent), earlier));
    // The returned pointer is where the group now starts: its original index 28, after the
    // controller at 270.
    EXPECT_EQ(back, at(28));
    EXPECT_TRUE(poolConsistent(state));
}

TEST_F(ChainEdit, InsertAfterEachPlacesEveryRecordBehindItsEventInOnePass) {
    // 100 controllers over four blocks; a note-off behind every tenth, the first and the last.
    const Events events = controllers(100);
    // With 32 slots per block, 100 records and the end need four blocks, and 95 records put the
    // end in the last slot of the third block. A single record makes its only event both a tenth
    // one and the last.
    for (int records : {100, 95, 1}) {
        writeTrack(0, 0, Events(events.begin(), events.begin() + records));
        std::vector<EventRecord*> after;
        Events inserted;
        std::vector<uint32_t> expected;
        for (int i = 0; i < records; ++i) {
            expected.push_back(uint32_t(10 * i));
            // Only every tenth event and the last get a note-off. expected takes that event's tick
            // a second time, for the note-off that follows it.
            if (i % 10 && i != records - 1) continue;
            after.push_back(at(i));
            inserted.push_back(noteOff(uint32_t(10 * i), uint8_t(i)));
            expected.push_back(uint32_t(10 * i));
        }
        const uint32_t freeBefore = state.freeBlocks;
        // after and inserted pair up by index. The return is the number of blocks taken, or
        // negative when the insert is refused.
        const int taken = insertAfterEach(state, track.firstEvent, after, inserted);
        ASSERT_GE(taken, 0) << records;
        count(taken);
        EXPECT_EQ(state.freeBlocks, freeBefore - uint32_t(taken));
        EXPECT_EQ(chainTicks(state, track.firstEvent), expected) << records;
        int found = 0;
        for (EventRecord* p = track.firstEvent; !isChainEnd(p); p = nextEvent(state, p)) {
            if (!isNoteOff(p)) continue;
            // Each note-off's key is its event's index. The test relies on controller i carrying i
            // mod 128 in data2, so this holds only when the note-off sits directly behind its own
            // event.
            EXPECT_EQ(prevEvent(state, p)->data2(), p->data1() % 128) << "behind its own controller";
            ++found;
        }
        EXPECT_EQ(found, int(inserted.size()));
        EXPECT_TRUE(poolConsistent(state)) << records;
    }
}

// Again only one free block: insertAfterEach refuses as a whole, returns -1 and leaves the chain
// untouched.
TEST_F(ChainEdit, InsertAfterEachChangesNothingWhenThePoolCannotSpareTheBlocks) {
    writeTrack(0, 0, controllers(31));
    occupyAllBut(1);
    const Events before = chainRecords(state, track.firstEvent);
    std::vector<EventRecord*> after(1, at(0));
    const Events inserted(1, noteOff(0, 1));
    EXPECT_EQ(insertAfterEach(state, track.firstEvent, after, inserted), -1);
    EXPECT_TRUE(sameRecords(chainRecords(state, track.firstEvent), before));
    EXPECT_TRUE(poolConsistent(state));
}

TEST_F(ChainEdit, RemoveEventsTakesWholeMessagesAndReturnsTheEmptiedBlocks) {
    const std::vector<uint8_t> body(70, 0x11);
    // The message starts in the first block and ends in the second.
    writeTrack(0, 0, joined({controllers(25), sysexRecords(500, body), controllers(30, 600)}));
    ASSERT_EQ(track.blockCount, 3);
    // Every controller of an even value goes, and the message across the blocks.
    const int released = removeEvents(state, track.firstEvent, [](EventRecord* p) {
        return p->status() == kStatusSysex || (p->status() == 0xB0 && p->data2() % 2 == 0);
    });
    count(-released);
    std::vector<uint32_t> expected;
    for (int i = 1; i < 25; i += 2) expected.push_back(uint32_t(10 * i));
    for (int i = 1; i < 30; i += 2) expected.push_back(uint32_t(600 + 10 * i));
    EXPECT_EQ(chainTicks(state, track.firstEvent), expected);
    EXPECT_EQ(released, 2);
    EXPECT_EQ(track.blockCount, 1);
    EXPECT_TRUE(poolConsistent(state));
}

}  // namespace

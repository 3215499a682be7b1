/*
 * Tests orderNoteOffs: among events at one tick, a note-off that ends an earlier note of its key
 * and channel moves in front of that key's note-ons, and other events keep their order. The same
 * cases check that sortChain reaches this order from shuffled and already sorted input, and that
 * mergeChains keeps it when joining two chains. Afterwards the chain must pass chainFault's
 * time-order and off-before-on rules and the pool must stay consistent.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "song/chain.h"
#include "song/chain_check.h"
#include "tests/support/chain_fixture.h"
#include "tests/support/pool_checker.h"

namespace {

// A body that spans two records, to show that a multi-record event between notes keeps its place.
const std::vector<uint8_t> kMessage = {1, 2, 3, 4, 5, 0xF7};

struct OrderCase {
    const char* name;
    Events before;
    Events after;
};

const std::vector<OrderCase>& orderCases() {
    // A note-off at the tick of its own note-on, with no earlier note open, stays after it. A
    // note-on on channel 1 is not ended by a note-off on the default channel.
    static const std::vector<OrderCase> cases = {
        {"a note-off behind the next note's note-on", {noteOn(10, 60), noteOn(20, 60), noteOff(20, 60), noteOff(30, 60)},
         {noteOn(10, 60), noteOff(20, 60), noteOn(20, 60), noteOff(30, 60)}},
        {"events of other kinds between stay in their order",
         joined({{noteOn(10, 60), noteOn(20, 60), controller(20, 7, 1)}, sysexRecords(20, kMessage), {noteOff(20, 60), noteOff(30, 60)}}),
         joined({{noteOn(10, 60), noteOff(20, 60), noteOn(20, 60), controller(20, 7, 1)}, sysexRecords(20, kMessage), {noteOff(30, 60)}})},
        {"in front of the first of two note-ons of the key",
         {noteOn(10, 60), controller(20, 7, 1), noteOn(20, 60, 90), noteOn(20, 60, 80), noteOff(20, 60), noteOff(25, 60), noteOff(30, 60)},
         {noteOn(10, 60), controller(20, 7, 1), noteOff(20, 60), noteOn(20, 60, 90), noteOn(20, 60, 80), noteOff(25, 60), noteOff(30, 60)}},
        {"a velocity-0 note-on ending the earlier note", {noteOn(10, 60), noteOn(20, 60), makeRecord(0x90, 20, 60, 0), noteOff(30, 60)},
         {noteOn(10, 60), makeRecord(0x90, 20, 60, 0), noteOn(20, 60), noteOff(30, 60)}},
        {"a note of no length stays", {controller(5, 7, 1), noteOn(10, 60), noteOff(10, 60), noteOn(20, 61), noteOff(30, 61)},
         {controller(5, 7, 1), noteOn(10, 60), noteOff(10, 60), noteOn(20, 61), noteOff(30, 61)}},
        {"other keys and channels stay", {noteOn(10, 60), noteOn(20, 61), noteOn(20, 60, 100, 1), noteOff(20, 60), noteOff(30, 61), noteOff(30, 60, 1)},
         {noteOn(10, 60), noteOn(20, 61), noteOn(20, 60, 100, 1), noteOff(20, 60), noteOff(30, 61), noteOff(30, 60, 1)}},
    };
    return cases;
}

TEST(ChainOrder, ANoteOffEndingAnEarlierNoteGoesBeforeTheNoteOnsOfItsKey) {
    for (const OrderCase& c : orderCases()) {
        SCOPED_TRACE(c.name);
        ChainFixture f;
        EventRecord* first = f.writeTrack(0, 0, c.before);
        orderNoteOffs(f.state, first);
        EXPECT_TRUE(sameRecords(chainRecords(f.state, first), c.after));
        EXPECT_EQ(chainFault(f.state, first, kRuleTimeOrder | kRuleOffBeforeOn), "");
        EXPECT_TRUE(poolConsistent(f.state));
    }
}

TEST(ChainOrder, SortingEndsWithTheSameOrder) {
    for (const OrderCase& c : orderCases()) {
        SCOPED_TRACE(c.name);
        // Out of order, and already in order.
        for (bool shuffled : {true, false}) {
            ChainFixture f;
            Events before = c.before;
            // The first event is alone at its tick: put last, sorting gives it its place back.
            if (shuffled) std::rotate(before.begin(), before.begin() + 1, before.end());
            EventRecord* first = f.writeTrack(0, 0, before);
            // sortChain must both restore tick order and place note-offs the way orderNoteOffs
            // does.
            sortChain(f.state, first);
            EXPECT_TRUE(sameRecords(chainRecords(f.state, first), c.after));
        }
    }
}

TEST(ChainOrder, TheRecordFollowedIsFoundAgain) {
    // The note-off moves in front of the note-on at 20; the records between shift by a slot.
    const Events records = {noteOn(10, 60), controller(20, 7, 1), noteOn(20, 60, 90), noteOff(20, 60), noteOff(30, 60)};
    for (size_t followed = 0; followed < records.size(); ++followed) {
        SCOPED_TRACE(followed);
        ChainFixture f;
        EventRecord* first = f.writeTrack(0, 0, records);
        EventRecord* follow = first;
        for (size_t i = 0; i < followed; ++i) follow = nextEvent(f.state, follow);
        // Given a record to follow, orderNoteOffs returns that record's address after the records
        // have shifted. Each index is followed in turn, including the ones that move.
        EventRecord* found = orderNoteOffs(f.state, first, follow);
        EXPECT_TRUE(sameRecords({*found}, {records[followed]}));
    }
}

TEST(ChainOrder, MergingPutsTheEndOfANoteBeforeTheNextNoteOfItsKey) {
    // The merge takes equal ticks from its first source first.
    ChainFixture f;
    EventRecord* a = f.writeTrack(0, 0, {noteOn(20, 60, 90), noteOff(30, 60)});
    // a is the first source, so its note-on at 20 would come first at equal ticks. The note-off
    // from b still goes before it, because it ends b's note from 10.
    EventRecord* b = f.writeTrack(0, 1, {noteOn(10, 60), noteOff(20, 60)});
    ASSERT_TRUE(mergeChains(f.state, a, b));
    // mergeChains leaves its result to be taken by detachChain; storeChain puts it in slot (0, 2),
    // which is read back below.
    storeChain(f.state, 0, 2, detachChain(f.state));
    EventRecord* merged = f.slot(0, 2).firstEvent;
    EXPECT_TRUE(sameRecords(chainRecords(f.state, merged), {noteOn(10, 60), noteOff(20, 60), noteOn(20, 60, 90), noteOff(30, 60)}));
    EXPECT_TRUE(poolAndPairsConsistent(f.state));
}

}  // namespace

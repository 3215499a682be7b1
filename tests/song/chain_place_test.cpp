#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "song/chain.h"
#include "song/chain_place.h"
#include "history/undo_history.h"
#include "tests/support/chain_fixture.h"

namespace {

struct ChainPlaceTest : ::testing::Test, ChainFixture {
    // Three events at 3100: a note-on, a controller and another note-on.
    EventRecord* write() {
        return writeTrack(0, 0, {noteOn(3072, 60), noteOn(3100, 62), controller(3100, 7, 90), noteOn(3100, 64),
                                 noteOff(3200, 60), noteOff(3200, 62), noteOff(3200, 64)});
    }
    EventRecord* first() { return slot(0, 0).firstEvent; }
    EventRecord* at(int index) {
        EventRecord* p = first();
        while (index-- > 0) p = nextEvent(state, p);
        return p;
    }
};

TEST_F(ChainPlaceTest, APlaceIsItsTickAndItsRankAmongTheEventsAtThatTick) {
    write();
    const ChainPlace controllerPlace = rememberPlace(state, at(2));
    EXPECT_EQ(controllerPlace.tick, 3100u);
    EXPECT_EQ(controllerPlace.rank, 1u);
    EXPECT_EQ(rememberPlace(state, at(0)).rank, 0u);
    EXPECT_EQ(rememberPlace(state, at(3)).rank, 2u);
    EXPECT_TRUE(placeCurrent(state, controllerPlace));
    EXPECT_EQ(findPlace(state, first(), controllerPlace), at(2)) << "while nothing changed: the record itself";
}

// Every change that moves records, replaces a chain or frees blocks counts, so that a place
// taken before it is found again instead of read through its old address.
TEST_F(ChainPlaceTest, EveryChangeOfAChainsShapeMakesPlacesTakenBeforeItStale) {
    struct Change {
        const char* name;
        std::function<void(ChainPlaceTest&)> run;
    };
    const std::vector<Change> changes = {
        {"insertRecords", [](ChainPlaceTest& t) { insertRecords(t.state, t.at(1), std::vector{controller(3100, 1, 1)}); }},
        {"deleteGroup", [](ChainPlaceTest& t) { deleteGroup(t.state, t.at(0)); }},
        {"deleteEvent", [](ChainPlaceTest& t) { deleteEvent(t.state, t.at(0)); }},
        {"removeEvents", [](ChainPlaceTest& t) { removeEvents(t.state, t.first(), [](EventRecord* p) { return p->tick() == 3072; }); }},
        {"insertAfterEach",
         [](ChainPlaceTest& t) {
             EventRecord* after[] = {t.at(0)};
             insertAfterEach(t.state, t.first(), after, std::vector{controller(3072, 1, 1)});
         }},
        {"moveEvent", [](ChainPlaceTest& t) { moveEvent(t.state, t.first(), t.at(0), 200); }},
        {"sortChain",
         [](ChainPlaceTest& t) {
             t.at(0)->setTick(3150);
             sortChain(t.state, t.first());
         }},
        {"sortChain of a sorted chain moving a note-off before a note-on of its key",
         [](ChainPlaceTest& t) {
             // The third note-on becomes key 60 at 3200, where the first note's note-off follows it.
             t.at(3)->setTick(3200);
             t.at(3)->setData1(60);
             sortChain(t.state, t.first());
             ASSERT_TRUE(isNoteOff(t.at(3)));
         }},
        {"clearTrack", [](ChainPlaceTest& t) { clearTrack(t.state, 0, 0); }},
        {"a chain rebuilt", [](ChainPlaceTest& t) { t.writeTrack(0, 0, {controller(3100, 7, 1)}); }},
        {"an undo",
         [](ChainPlaceTest& t) {
             UndoHistory history;
             resetHistory(history, t.state);
             t.at(0)->setData2(1);
             recordChanges(history, t.state, "Edit");
             undoStep(history, t.state);
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        write();
        const ChainPlace place = rememberPlace(state, at(3));
        change.run(*this);
        EXPECT_FALSE(placeCurrent(state, place));
    }
}

TEST_F(ChainPlaceTest, AStalePlaceIsFoundAgainByTickAndRankInTheNewChain) {
    write();
    const ChainPlace place = rememberPlace(state, at(3));  // the note-on 64, third at 3100
    // The chain built anew elsewhere in the pool, one event earlier in front.
    writeTrack(0, 0, {noteOn(3000, 50), noteOn(3072, 60), noteOn(3100, 62), controller(3100, 7, 90),
                      noteOn(3100, 64), noteOff(3200, 60), noteOff(3200, 62), noteOff(3200, 64)});
    EventRecord* found = findPlace(state, first(), place);
    ASSERT_FALSE(isChainEnd(found));
    EXPECT_EQ(found->tick(), 3100u);
    EXPECT_EQ(found->data1(), 64);

    // Gone from its tick: the next event after it.
    const ChainPlace later = rememberPlace(state, found);
    writeTrack(0, 0, {noteOn(3100, 62), noteOff(3300, 62)});
    found = findPlace(state, first(), later);
    EXPECT_EQ(found->tick(), 3300u);
    // The end of the chain stays the end.
    const ChainPlace end = rememberPlace(state, findChainEnd(state, first()));
    writeTrack(0, 0, {noteOn(3100, 62)});
    EXPECT_TRUE(isChainEnd(findPlace(state, first(), end)));
    EXPECT_EQ(findPlace(state, first(), ChainPlace{}), nullptr) << "no place taken";
}

}  // namespace

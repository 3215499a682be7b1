/*
 * Checks chain edits against Model, a plain list of events changed the same way, over 1500 random
 * steps from a fixed seed so that a failure repeats. Each step inserts, deletes, moves, or
 * disorders and re-sorts events, applying the same change to the fixture's chain and to the model.
 * Afterwards the chain's records must equal the model's and the pool must pass poolConsistent. The
 * test updates the track's block count itself from what insertRecords and deleteGroup report.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "song/chain.h"
#include "tests/support/chain_fixture.h"
#include "tests/support/pool_checker.h"

namespace {

// A chain kept as a plain list of events (each with its continuation records), changed the
// way the operations are described: delete, search the new place, insert.
struct Model {
    // Each entry holds one event's records; its first record carries the tick that ordering uses.
    std::vector<Events> events;

    // Index of the first event whose tick is past (or at, when atOrAfter) t.
    size_t findFirst(uint32_t t, bool atOrAfter) const {
        for (size_t i = 0; i < events.size(); ++i)
            if (atOrAfter ? events[i][0].tick() >= t : events[i][0].tick() > t) return i;
        return events.size();
    }
    // Returns the event's new index.
    size_t move(size_t index, int32_t delta) {
        if (delta == 0) return index;
        Events moving = events[index];
        events.erase(events.begin() + long(index));
        moving[0].setTick(uint32_t(std::clamp<int64_t>(int64_t(moving[0].tick()) + delta, 0, kLastTick)));
        const size_t at = findFirst(moving[0].tick(), delta > 0);
        events.insert(events.begin() + long(at), moving);
        return at;
    }
    // A bubble sort that swaps only on a strictly smaller tick, so events with equal ticks keep
    // their order, which sortChain is expected to match.
    void sort() {
        for (bool exchanged = true; exchanged;) {
            exchanged = false;
            for (size_t i = 0; i + 1 < events.size(); ++i)
                if (events[i + 1][0].tick() < events[i][0].tick()) std::swap(events[i], events[i + 1]), exchanged = true;
        }
    }
    Events records() const {
        Events all;
        for (const Events& e : events) all.insert(all.end(), e.begin(), e.end());
        return all;
    }
};

// The label is split into two 7-bit data bytes so every event can be told apart. About a quarter
// of events are messages carrying the label and up to 39 filler bytes.
Events randomEvent(std::mt19937& random, int label) {
    const uint32_t tick = random() % 400;
    if (random() % 4 == 0) {
        std::vector<uint8_t> body(random() % 40, 0x12);
        body.insert(body.begin(), {uint8_t(label >> 7 & 0x7F), uint8_t(label & 0x7F)});
        return sysexRecords(tick, body);
    }
    return {makeRecord(0xB0, tick, uint8_t(label >> 7 & 0x7F), uint8_t(label & 0x7F))};
}

TEST(ChainModel, RandomEditsMatchTheDescribedOperations) {
    std::mt19937 random(99);
    ChainFixture f;
    Model model;
    for (int i = 0; i < 40; ++i) model.events.push_back(randomEvent(random, i));
    model.sort();
    EventRecord* first = f.writeTrack(0, 0, model.records());
    TrackSlot& track = f.slot(0, 0);
    // Steps with nextEvent, so the index counts events rather than records and matches an index
    // into model.events.
    auto eventAt = [&](size_t index) {
        EventRecord* p = first;
        for (size_t i = 0; i < index; ++i) p = nextEvent(f.state, p);
        return p;
    };

    for (int step = 0; step < 1500; ++step) {
        const size_t count = model.events.size();
        const int op = int(random() % 4);
        if (op == 0 || count < 5) {
            // Insert an event where its tick belongs, after the events at the same tick.
            Events e = randomEvent(random, 1000 + step);
            // With atOrAfter false, the new event goes after the events already at its tick.
            const size_t at = model.findFirst(e[0].tick(), false);
            const int taken = insertRecords(f.state, eventAt(at), e);
            ASSERT_GE(taken, 0);
            track.blockCount = uint16_t(track.blockCount + taken);
            model.events.insert(model.events.begin() + long(at), e);
        } else if (op == 1 && count > 20) {
            const size_t at = random() % count;
            track.blockCount = uint16_t(track.blockCount - deleteGroup(f.state, eventAt(at)));
            model.events.erase(model.events.begin() + long(at));
        } else if (op == 2) {
            const size_t at = random() % count;
            const int32_t delta = int32_t(random() % 600) - 300;
            EventRecord* moved = moveEvent(f.state, first, eventAt(at), delta);
            // The returned record must be the one at the model's new index.
            EXPECT_EQ(moved, eventAt(model.move(at, delta))) << "step " << step;
        } else {
            // Disorder a few ticks, then sort.
            for (int k = 0; k < 3; ++k) {
                const size_t at = random() % count;
                const uint32_t tick = random() % 400;
                // Writing ticks directly breaks the order; sortChain must then produce the same
                // stable order as Model::sort.
                eventAt(at)->setTick(tick);
                model.events[at][0].setTick(tick);
            }
            sortChain(f.state, first);
            model.sort();
        }
        ASSERT_TRUE(sameRecords(chainRecords(f.state, first), model.records())) << "step " << step << " op " << op;
        ASSERT_TRUE(poolConsistent(f.state)) << "step " << step << " op " << op;
    }
}

}  // namespace

/*
 * Tests walking chains record by record and event by event, across block links, together with note
 * classification, note-off pairing and tick searches. A block holds a back link in slot 0, records
 * in slots 1 to 32, and a forward link after them. nextSlot and prevSlot step over raw records,
 * while nextEvent and prevEvent skip the continuation records of multi-record messages. Search
 * results are checked against simple scans over the same chains.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "song/block_link.h"
#include "song/chain.h"
#include "tests/support/chain_fixture.h"
#include "tests/support/pool_checker.h"

namespace {

struct ChainWalk : ::testing::Test, ChainFixture {
    // Steps over raw slots, so continuation records count one each.
    EventRecord* slotAt(EventRecord* first, int records) {
        for (int i = 0; i < records; ++i) first = nextSlot(state, first);
        return first;
    }
};

TEST_F(ChainWalk, SlotsCrossBlockLinksAndStopAtNullLinks) {
    // 63 records put the end record in slot 32 of the second block.
    EventRecord* first = writeTrack(0, 0, controllers(63));
    EventBlock* firstBlock = blockOf(state, first);
    EventBlock* second = linkTarget(state, firstBlock->slot[kForwardLinkSlot]);
    ASSERT_NE(second, nullptr);

    // From slot 32, the walk follows the forward link to slot 1 of the next block, and back again.
    EXPECT_EQ(nextSlot(state, &firstBlock->slot[32]), &second->slot[1]);
    EXPECT_EQ(prevSlot(state, &second->slot[1]), &firstBlock->slot[32]);
    EventRecord* end = &second->slot[32];
    EXPECT_EQ(end->status(), kStatusEndOfTrack);
    // The forward link past the end record is null, so the walk stops on it rather than crossing.
    EXPECT_EQ(nextSlot(state, end)->status(), kStatusForwardLink);
    EXPECT_EQ(prevSlot(state, first)->status(), kStatusBackLink);
    // 31 steps reach slot 32 of the first block, one crosses to slot 1 and 31 more reach slot 32.
    EXPECT_EQ(slotAt(first, 63), end);
    EXPECT_EQ(findChainEnd(state, first), end);
    EXPECT_EQ(findChainEnd(state, &firstBlock->slot[20]), end);
    EXPECT_TRUE(poolConsistent(state));
}

TEST_F(ChainWalk, EventsSkipContinuationRecordsBothWays) {
    // A 14-byte message (0xF7 included) fills its first record and two continuation
    // records; placed from slot 31 it spills into the next block.
    const uint8_t body[] = {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0x01, 0x02, 0x03, 0x04, 0xF7};
    Events events = joined({controllers(30), sysexRecords(400, body), {makeRecord(0xF5, 401)},
                            {makeRecord(kStatusEndOfExclusive, 402)}, {noteOn(500, 60)}});
    EventRecord* first = writeTrack(0, 0, events);
    EventRecord* sysex = slotAt(first, 30);
    ASSERT_EQ(sysex->status(), kStatusSysex);
    // The stray 0xF5 and end-of-exclusive records right after the message count as part of it.
    EXPECT_EQ(eventLength(state, sysex), 5);  // three records of the message and two strays

    EventRecord* note = nextEvent(state, sysex);
    EXPECT_EQ(note->status(), 0x90);
    // 30 controllers and the 5 records of the message come before the note.
    EXPECT_EQ(note, slotAt(first, 35));
    EXPECT_EQ(prevEvent(state, note), sysex);
    EXPECT_EQ(nextEvent(state, note)->status(), kStatusEndOfTrack);
    EXPECT_EQ(prevEvent(state, first)->status(), kStatusBackLink);
    // 30 controllers, the message and the note make 32 ticks.
    EXPECT_EQ(chainTicks(state, first).size(), 32u);
}

TEST_F(ChainWalk, BlockStartsNeverLandInsideAMessage) {
    const uint8_t body[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0xF7};
    EventRecord* first = writeTrack(0, 0, joined({controllers(31), sysexRecords(400, body), controllers(40, 500)}));
    // The second block starts with a continuation of the message, so no event begins there; the
    // result is an end-of-track record.
    EventRecord* second = nextBlockStart(state, first);
    EXPECT_EQ(second->status(), kStatusEndOfTrack);
    const auto* raw = reinterpret_cast<const char*>(second);
    const auto* poolStart = reinterpret_cast<const char*>(state.poolMemory);
    // std::less gives a total order over pointers, so comparing with pointers into the pool is
    // defined even for an object outside it.
    EXPECT_TRUE(std::less<>()(raw, poolStart) || !std::less<>()(raw, poolStart + state.poolBlockCount * sizeof(EventBlock)))
        << "the block-skip record lies outside the pool";

    EventRecord* plain = writeTrack(0, 1, controllers(40));
    EventRecord* next = nextBlockStart(state, plain);
    // 41 records fill two blocks, so the next block start is slot 1 of the second block.
    EXPECT_EQ(next, &linkTarget(state, blockOf(state, plain)->slot[kForwardLinkSlot])->slot[1]);
    EventRecord* none = nextBlockStart(state, next);
    // With no further block, the result is the last block's forward link slot.
    EXPECT_EQ(none, &blockOf(state, next)->slot[kForwardLinkSlot]);
    EXPECT_TRUE(poolConsistent(state));
}

TEST(ChainClassify, NoteOnAndNoteOff) {
    const struct {
        uint8_t status, data2;
        bool on, off;
    } cases[] = {
        {0x90, 100, true, false}, {0x9F, 1, true, false}, {0x90, 0, false, true},  {0x80, 64, false, true},
        {0x8F, 0, false, true},   {0xA0, 10, false, false}, {0xB0, 0, false, false}, {kStatusSysex, 5, false, false},
    };
    for (const auto& c : cases) {
        EventRecord r = makeRecord(c.status, 0, 60, c.data2);
        EXPECT_EQ(isNoteOn(&r), c.on) << std::hex << int(c.status) << " " << int(c.data2);
        EXPECT_EQ(isNoteOff(&r), c.off) << std::hex << int(c.status) << " " << int(c.data2);
    }
    // A mark bit set on the velocity is no velocity.
    EventRecord marked = makeRecord(0x90, 0, 60, 0x80);
    EXPECT_FALSE(isNoteOn(&marked));
}

TEST_F(ChainWalk, NoteOffPairsFirstInLastOut) {
    const struct {
        const char* what;
        Events events;
        int noteOn;   // index of the note-on searched from
        int partner;  // index of its partner, -1 = none
    } cases[] = {
        {"overlapping same key", {noteOn(0, 60), noteOn(10, 60), noteOff(20, 60), noteOff(30, 60)}, 0, 3},
        {"inner of overlapping", {noteOn(0, 60), noteOn(10, 60), noteOff(20, 60), noteOff(30, 60)}, 1, 2},
        {"velocity 0 ends it", {noteOn(0, 60), noteOn(5, 60, 0), noteOff(9, 60)}, 0, 1},
        {"other key and channel ignored", {noteOn(0, 60), noteOff(1, 61), noteOff(2, 60, 1), noteOff(3, 60)}, 0, 3},
        {"velocity-0 on another channel", {noteOn(0, 60, 90, 2), noteOn(1, 60, 0, 3), noteOff(2, 60, 2)}, 0, 2},
        {"no partner", {noteOn(0, 60), noteOn(10, 60), noteOff(20, 60)}, 0, -1},
    };
    for (const auto& c : cases) {
        EventRecord* first = writeTrack(0, 0, c.events);
        EventRecord* on = first;
        for (int i = 0; i < c.noteOn; ++i) on = nextEvent(state, on);
        NoteOffSearch result = findNoteOff(state, on);
        EXPECT_EQ(result.found, c.partner >= 0) << c.what;
        // Without a partner the search reports the chain end as its position.
        EventRecord* expected = c.partner >= 0 ? first : findChainEnd(state, first);
        for (int i = 0; i < c.partner; ++i) expected = nextEvent(state, expected);
        EXPECT_EQ(result.position, expected) << c.what;
        // NotePairs computes all pairs of the chain at once and must give the same partner as
        // findNoteOff.
        const NoteOffSearch paired = NotePairs(state, first).find(on);
        EXPECT_EQ(paired.found, result.found) << c.what;
        if (paired.found) EXPECT_EQ(paired.position, result.position) << c.what;
    }
}

TEST_F(ChainWalk, NotePairsAgreeWithTheSearchOnAnyMixOfNotes) {
    std::mt19937 random(7);
    Events events;
    for (uint32_t i = 0; i < 3000; ++i) {
        // Three keys on two channels with note-ons, note-offs and velocity-0 note-ons mixed give
        // many overlapping notes.
        const uint8_t key = uint8_t(60 + random() % 3);
        const uint8_t channel = uint8_t(random() % 2);
        const int kind = int(random() % 3);
        events.push_back(kind == 0 ? noteOn(i, key, 90, channel)
                                   : kind == 1 ? noteOff(i, key, channel) : noteOn(i, key, 0, channel));
    }
    EventRecord* first = writeTrack(0, 0, events);
    const NotePairs pairs(state, first);
    int found = 0;
    for (EventRecord* p = first; !isChainEnd(p); p = nextEvent(state, p)) {
        if (!isNoteOn(p)) continue;
        const NoteOffSearch search = findNoteOff(state, p);
        const NoteOffSearch paired = pairs.find(p);
        ASSERT_EQ(paired.found, search.found) << p->tick();
        if (search.found) ASSERT_EQ(paired.position, search.position) << p->tick();
        found += search.found;
    }
    // Makes sure enough pairs are found for the comparison to mean something.
    EXPECT_GT(found, 100);
}

TEST_F(ChainWalk, SearchesAgreeWithALinearScan) {
    // Ticks repeat in pairs and multi-record events sit across block starts, so block
    // skipping meets equal ticks and continuation records at slot 1.
    Events events;
    const uint8_t body[15] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0xF7};
    for (uint32_t i = 0; i < 600; ++i) {
        // Every 37th event is a 15-byte message, so messages land across block starts at different
        // slots.
        if (i % 37 == 5) {
            Events sysex = sysexRecords(i / 2 * 10, body);
            events.insert(events.end(), sysex.begin(), sysex.end());
        } else {
            // Ticks i / 2 * 10 repeat each value twice and end at 2990.
            events.push_back(controller(i / 2 * 10, 1, 0));
        }
    }
    EventRecord* first = writeTrack(0, 0, events);
    ASSERT_GT(slot(0, 0).blockCount, 20);
    std::vector<EventRecord*> starts;
    // Event starts only, so continuation records are never candidates.
    for (EventRecord* p = first; !isChainEnd(p); p = nextEvent(state, p)) starts.push_back(p);
    EventRecord* end = findChainEnd(state, first);

    // Values before, between, on and beyond the chain's ticks; 2995 to 5000 lie past the last
    // tick, where the forward searches give the end record.
    for (uint32_t t : {0u, 1u, 9u, 10u, 15u, 1000u, 1005u, 2990u, 2995u, 3000u, 5000u}) {
        EventRecord* atOrAfter = end;
        EventRecord* after = end;
        // No event at or before t leaves the first event as the answer.
        EventRecord* lastAtOrBefore = starts.front();
        for (EventRecord* p : starts) {
            if (p->tick() >= t && atOrAfter == end) atOrAfter = p;
            if (p->tick() > t && after == end) after = p;
            if (p->tick() <= t) lastAtOrBefore = p;
        }
        EXPECT_EQ(findFirstAtOrAfter(state, first, t), atOrAfter) << t;
        EXPECT_EQ(findFirstAfter(state, first, t), after) << t;
        EXPECT_EQ(findLastAtOrBefore(state, first, t), lastAtOrBefore) << t;
    }
}

TEST_F(ChainWalk, LastAtOrBeforeFallsBackToTheFirstRecord) {
    EventRecord* first = writeTrack(0, 0, {makeRecord(kStatusSignature, 3072, 4, 4), makeRecord(kStatusSignature, 6144, 3, 4)});
    // Nothing lies at or before 100, so the first record is returned.
    EXPECT_EQ(findLastAtOrBefore(state, first, 100), first);
    EXPECT_EQ(findLastAtOrBefore(state, first, 6144)->tick(), 6144u);
    EventRecord* empty = writeTrack(0, 1, Events{});
    // On an empty chain both searches give the end record itself.
    EXPECT_EQ(findLastAtOrBefore(state, empty, 100), empty);
    EXPECT_EQ(findFirstAtOrAfter(state, empty, 0), empty);
}

TEST_F(ChainWalk, PlayPositionFoldsIntoTheLoop) {
    Events events;
    // Events every 8 ticks up to 19992 give a position for each folded tick.
    for (uint32_t t = 0; t < 20000; t += 8) events.push_back(controller(t, 1, 0));
    EventRecord* first = writeTrack(0, 0, events);
    const struct {
        int32_t t;
        uint32_t loopEnd;
        int32_t folded;
    } cases[] = {
        {-50, kNoLoop, 0},
        {5000, kNoLoop, 5000},
        {3000, 3072 + 768, 3000},               // before bar 1 nothing folds
        {3072 + 768, 3072 + 768, 3072 + 768},   // loop length is loopEnd - 3071
        {3072 + 769, 3072 + 768, 3072},
        {3072 + 2000, 3072 + 768, 3072 + 2000 % 769},
        {9000, 3000, 9000},                     // a loop end before bar 1 has no length
    };
    for (const auto& c : cases) {
        int32_t t = c.t;
        EventRecord* p = findPlayPosition(state, first, t, c.loopEnd);
        EXPECT_EQ(t, c.folded) << c.t << " " << c.loopEnd;
        // The returned record is the first event at or after the folded tick.
        EXPECT_EQ(p, findFirstAtOrAfter(state, first, uint32_t(c.folded))) << c.t;
        EXPECT_GE(p->tick(), uint32_t(c.folded));
    }
}

}  // namespace

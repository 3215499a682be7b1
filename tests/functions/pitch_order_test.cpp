/*
 * Tests mirrorPitches and reversePitches on tracks written through the function fixture. Mirror
 * cases and fixed reverse cases compare whole expected tracks. A double reverse must give the
 * track back. Two hundred random tracks are checked against a model built from the note-off pairs
 * that findNoteOff reports, with records allowed to change order only within one tick. The random
 * tracks are also checked for the time-order and note-off-before-note-on chain rules.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "functions/mirror_pitches/mirror_pitches.h"
#include "functions/reverse_pitches/reverse_pitches.h"
#include "song/chain.h"
#include "song/chain_check.h"
#include "tests/functions/function_fixture.h"

namespace {

// The same records at every tick, in any order within a tick (one-record events only).
bool sameAtEachTick(const Events& a, const Events& b) {
    // byTick works on a copy, so neither argument is reordered. Ties at one tick are broken by the
    // raw bytes, so two lists with the same records at each tick end up in the same order whatever
    // order they arrived in.
    auto byTick = [](Events e) {
        std::stable_sort(e.begin(), e.end(), [](const EventRecord& x, const EventRecord& y) {
            return x.tick() != y.tick() ? x.tick() < y.tick() : std::memcmp(x.bytes, y.bytes, sizeof x.bytes) < 0;
        });
        return e;
    };
    return sameRecords(byTick(a), byTick(b));
}

struct PitchOrderTest : ::testing::Test, FunctionFixture {};

TEST_F(PitchOrderTest, MirrorReflectsNotesAndTheirNoteOffsAroundTheMirrorNote) {
    // Traced around 64: a key k becomes 2 × 64 - k, so 36 becomes 92 and 0 becomes 128, held at
    // 127. Around 0 every key gives 0 - k or less and is held at 0. In every table the pressure
    // event and the controller keep 60.
    const struct {
        int note;
        bool exclude;
        Evs expected;
    } cases[] = {
        // Around E4: 60 to 68, 64 stays, 0 to 127 (128 kept in range), 127 to 1; the drum
        // note, the pressure and the controller of number 60 as well.
        {64, false,
         {{0x90, 3072, 68, 90}, {0x90, 3072, 64, 91}, {0x99, 3080, 92, 92}, {0xA0, 3090, 60, 5}, {0xB0, 3095, 60, 1},
          {0x80, 3100, 68, 64}, {0x80, 3100, 64, 64}, {0x90, 3110, 127, 93}, {0x89, 3120, 92, 64},
          {0x80, 3130, 127, 64}, {0x90, 3140, 1, 94}, {0x80, 3150, 1, 64}}},
        // Channel 10 excluded: the drum note keeps its pitch.
        {64, true,
         {{0x90, 3072, 68, 90}, {0x90, 3072, 64, 91}, {0x99, 3080, 36, 92}, {0xA0, 3090, 60, 5}, {0xB0, 3095, 60, 1},
          {0x80, 3100, 68, 64}, {0x80, 3100, 64, 64}, {0x90, 3110, 127, 93}, {0x89, 3120, 36, 64},
          {0x80, 3130, 127, 64}, {0x90, 3140, 1, 94}, {0x80, 3150, 1, 64}}},
        // Around 0 everything above lands on 0.
        {0, false,
         {{0x90, 3072, 0, 90}, {0x90, 3072, 0, 91}, {0x99, 3080, 0, 92}, {0xA0, 3090, 60, 5}, {0xB0, 3095, 60, 1},
          {0x80, 3100, 0, 64}, {0x80, 3100, 0, 64}, {0x90, 3110, 0, 93}, {0x89, 3120, 0, 64}, {0x80, 3130, 0, 64},
          {0x90, 3140, 0, 94}, {0x80, 3150, 0, 64}}},
    };
    for (const auto& c : cases) {
        writeTrack(0, 2, records({{0x90, 3072, 60, 90}, {0x90, 3072, 64, 91}, {0x99, 3080, 36, 92}, {0xA0, 3090, 60, 5},
                                  {0xB0, 3095, 60, 1}, {0x80, 3100, 60, 64}, {0x80, 3100, 64, 64},
                                  {0x90, 3110, 0, 93}, {0x89, 3120, 36, 64}, {0x80, 3130, 0, 64},
                                  {0x90, 3140, 127, 94}, {0x80, 3150, 127, 64}}));
        // The third field, 9, is the zero-based channel the exclude flag refers to: channel 10 in
        // the case comments, status 0x99 and 0x89.
        mirrorPitches(state, 0, 2, {c.note, c.exclude, 9});
        EXPECT_EQ(events(0, 2), c.expected) << c.note << (c.exclude ? " excluding" : "");
        EXPECT_TRUE(consistent());
    }
}

TEST_F(PitchOrderTest, ReverseExchangesPitchesFromBothEndsWhileEveryNoteKeepsItsPlace) {
    // In the chord case the note-ons in chain order are 60, 64, 67, 72, so they become 72, 67, 64,
    // 60, and the note-offs at 3200 follow their own notes. In the last case the note at 3072 has
    // no note-off, so only the outer note-ons swap and the note-off at 3400 keeps 64.
    const struct {
        const char* what;
        Evs before;
        Evs after;
    } cases[] = {
        {"five notes; velocities and channels travel with the pitches",
         {{0x90, 3072, 60, 10}, {0x80, 3100, 60, 64}, {0x91, 3200, 62, 20}, {0x81, 3300, 62, 64},
          {0x90, 3400, 64, 30}, {0x80, 3410, 64, 64}, {0x90, 3500, 65, 40}, {0x80, 3600, 65, 64},
          {0x92, 3700, 67, 50}, {0x82, 3800, 67, 64}},
         {{0x92, 3072, 67, 50}, {0x82, 3100, 67, 64}, {0x90, 3200, 65, 40}, {0x80, 3300, 65, 64},
          {0x90, 3400, 64, 30}, {0x80, 3410, 64, 64}, {0x91, 3500, 62, 20}, {0x81, 3600, 62, 64},
          {0x90, 3700, 60, 10}, {0x80, 3800, 60, 64}}},
        {"a chord and a note: taken in chain order",
         {{0x90, 3072, 60, 90}, {0x90, 3072, 64, 90}, {0x90, 3072, 67, 90}, {0x80, 3200, 60, 64},
          {0x80, 3200, 64, 64}, {0x80, 3200, 67, 64}, {0x90, 3300, 72, 80}, {0x80, 3400, 72, 64}},
         {{0x90, 3072, 72, 80}, {0x90, 3072, 67, 90}, {0x90, 3072, 64, 90}, {0x80, 3200, 72, 64},
          {0x80, 3200, 67, 64}, {0x80, 3200, 64, 64}, {0x90, 3300, 60, 90}, {0x80, 3400, 60, 64}}},
        {"other events stay where they are",
         {{0xB0, 3000, 7, 100}, {0x90, 3072, 60, 90}, {0xC0, 3080, 5, 0}, {0x80, 3100, 60, 64},
          {0x90, 3200, 48, 70}, {0x80, 3250, 48, 64}},
         {{0xB0, 3000, 7, 100}, {0x90, 3072, 48, 70}, {0xC0, 3080, 5, 0}, {0x80, 3100, 48, 64},
          {0x90, 3200, 60, 90}, {0x80, 3250, 60, 64}}},
        {"one note stays", {{0x90, 3072, 60, 90}, {0x80, 3100, 60, 64}}, {{0x90, 3072, 60, 90}, {0x80, 3100, 60, 64}}},
        {"a first note without a note-off: the note-ons still exchange, once",
         {{0x90, 3072, 60, 90}, {0x90, 3200, 62, 80}, {0x80, 3250, 62, 64}, {0x90, 3300, 64, 70}, {0x80, 3400, 64, 64}},
         {{0x90, 3072, 64, 70}, {0x90, 3200, 62, 80}, {0x80, 3250, 62, 64}, {0x90, 3300, 60, 90}, {0x80, 3400, 64, 64}}},
    };
    for (const auto& c : cases) {
        Events before = records(c.before);
        // Every note-off is marked before the write, so the check after the reverse shows that the
        // marks are cleared.
        for (EventRecord& r : before)
            if ((r.status() & 0xF0) == 0x80) r.bytes[4] |= 0x80;  // selected in the grid editor
        writeTrack(1, 0, before);
        reversePitches(state, 1, 0);
        EXPECT_EQ(events(1, 0), c.after) << c.what;
        // chainRecords walks the whole chain from the slot's first event, so every record is
        // checked, not only the notes.
        for (const EventRecord& r : chainRecords(state, slot(1, 0).firstEvent))
            EXPECT_EQ(r.bytes[4] & 0x80, 0) << c.what << ": no note stays selected";
        EXPECT_TRUE(consistent());
    }
}

TEST_F(PitchOrderTest, ReverseTwiceGivesTheTrackBack) {
    Events notes;
    for (uint32_t k = 0; k < 9; ++k) {
        // Keys 40 + 7k mod 30 give 40, 47, 54, 61, 68, 45, 52, 59, 66: all different. Each note
        // lasts 18 ticks and notes start 50 apart, so none overlap and the first reverse must
        // change the track.
        notes.push_back(noteOn(3072 + k * 50, uint8_t(40 + (k * 7) % 30), uint8_t(10 + k), uint8_t(k % 3)));
        notes.push_back(noteOff(3090 + k * 50, uint8_t(40 + (k * 7) % 30), uint8_t(k % 3)));
    }
    writeTrack(0, 0, notes);
    const Evs before = events(0, 0);
    reversePitches(state, 0, 0);
    // Without this check, a reverse that did nothing would pass.
    EXPECT_NE(events(0, 0), before);
    reversePitches(state, 0, 0);
    EXPECT_EQ(events(0, 0), before);
    EXPECT_TRUE(consistent());
}

// On tracks with overlapping notes of one key and notes without note-offs as well: the k-th
// note-on from each end exchange status, key and velocity, and so do their note-offs, each
// record staying in its place (a note keeps its start and its length); the middle note and
// everything else stay. Notes are paired as the note-off search pairs them.
TEST_F(PitchOrderTest, ReverseExchangesTheKthNotesFromBothEndsOnAnyTrack) {
    // A fixed seed builds the same 200 tracks on every run, so a failing round can be found again
    // by its number.
    std::mt19937 random(20);
    for (int round = 0; round < 200; ++round) {
        Events events;
        const int count = 1 + int(random() % 12);
        for (int i = 0; i < count; ++i) {
            const uint32_t at = 3072 + uint32_t(random() % 400);
            // Only three keys and two channels, so notes of one key often overlap. The note-off
            // offset below may be 0, which ends a note on its own tick.
            const uint8_t key = uint8_t(60 + random() % 3);
            const uint8_t channel = uint8_t(random() % 2);
            events.push_back(noteOn(at, key, uint8_t(1 + random() % 127), channel));
            events.push_back(noteOff(at + uint32_t(random() % 200), key, channel));
            if (random() % 3 == 0) events.push_back(controller(at + 1, 7, 64));
        }
        // stable_sort keeps the push order within a tick, so a zero-length note's note-on stays
        // ahead of its note-off.
        std::stable_sort(events.begin(), events.end(),
                         [](const EventRecord& a, const EventRecord& b) { return a.tick() < b.tick(); });
        // Every note-off a note-on finds, by place in the track.
        writeTrack(0, 0, events);
        std::vector<size_t> ons;
        std::vector<size_t> offs;
        // before is read from the chain, not from events, because the model indexes records by
        // their place in the chain.
        const Events before = chainRecords(state, slot(0, 0).firstEvent);
        {
            std::vector<EventRecord*> at;
            for (EventRecord* p = slot(0, 0).firstEvent; !isChainEnd(p); p = nextEvent(state, p)) at.push_back(p);
            for (size_t i = 0; i < at.size(); ++i) {
                if (!isNoteOn(at[i])) continue;
                ons.push_back(i);
                const NoteOffSearch off = findNoteOff(state, at[i]);
                // A note-on without a note-off stores at.size(), which lies outside before, so the
                // range test below skips it.
                offs.push_back(off.found ? size_t(std::find(at.begin(), at.end(), off.position) - at.begin()) : at.size());
            }
        }
        reversePitches(state, 0, 0);
        const Events after = chainRecords(state, slot(0, 0).firstEvent);
        Events expected = before;
        // take reads only from before, so exchanging in both directions never feeds an already
        // exchanged value back in.
        const auto take = [&](size_t to, size_t from) {
            expected[to].setStatus(before[from].status());
            expected[to].setData1(before[from].data1());
            expected[to].setData2(before[from].data2());
        };
        const size_t n = ons.size();
        // Running k over all n sets each pair from both sides. With n = 5, k = 0 fills ons[0] from
        // ons[4] and k = 4 fills ons[4] from ons[0]. The middle k = 2 takes from itself and stays.
        for (size_t k = 0; k < n; ++k) {
            take(ons[k], ons[n - 1 - k]);
            // Note-offs are exchanged only when both notes of the pair have one, as in the last
            // fixed case above.
            if (offs[k] < before.size() && offs[n - 1 - k] < before.size()) take(offs[k], offs[n - 1 - k]);
        }
        // Where a note now ends at the tick another note of its key begins, its note-off goes
        // first: records may change places within one tick, nowhere else.
        ASSERT_TRUE(sameAtEachTick(after, expected)) << "round " << round;
        // chainFault returns an empty string when the chain keeps both named rules.
        ASSERT_EQ(chainFault(state, slot(0, 0).firstEvent, kRuleTimeOrder | kRuleOffBeforeOn), "") << "round " << round;
    }
    EXPECT_TRUE(consistent());
}

}  // namespace

/*
 * Tests inserting and deleting measures in MIDI tracks, the signature track and the tempo track,
 * plus the note-overlap repair. Each measure call takes a from..to tick range and an insert/delete
 * flag. The expected lists trace the shift of later events by that range and the trimming of notes
 * that cross it. SetUp writes two tracks of pattern 0, and makeChain builds the conductor tracks
 * directly from the pool.
 */
#include <gtest/gtest.h>

#include "functions/measures/measures.h"
#include "functions/note_overlap/note_overlap.h"
#include "tests/functions/function_fixture.h"

namespace {

constexpr uint32_t kBar = 768;  // 4/4
// Bar 1 starts at tick 3072, so bar(3) = 3072 + 2 × 768 = 4608 and bar(5) = 6144; the range
// bar(3)..bar(5) is 1536 ticks.
constexpr uint32_t bar(int n) { return 3072 + uint32_t(n - 1) * kBar; }

// Notes before, across and inside bars 3 and 4, a controller and a text there, a note at
// bar 5 and one that starts in bar 3 and ends after bar 5.
Events firstTrack() {
    // Note 50 starts at 4416 and ends at 4700, across the start of bar 3. Note 52 starts at 4608
    // and ends at 6300, past bar 5.
    return joined({records({{0x90, 3072, 48, 90}, {0x80, 3100, 48, 64}, {0x90, 4416, 50, 90},
                            {0x90, 4608, 52, 90}, {0x80, 4700, 50, 64}, {0xB0, 5000, 7, 100}}),
                   textRecords(5500, "fill"),
                   records({{0x90, 6144, 55, 90}, {0x80, 6200, 55, 64}, {0x80, 6300, 52, 64}})});
}

struct MeasuresTest : ::testing::Test, FunctionFixture {
    void SetUp() override {
        writeTrack(0, 0, firstTrack());
        writeTrack(0, 1, records({{0xB0, 7000, 10, 64}}));
    }
    void makeChain(ConductorHeader& header, const Evs& list) {
        // Frees any earlier chain first, so the repeated calls in one test do not lose blocks.
        if (header.firstEvent) freeChain(state, header);
        EventRecord* w = beginChain(state);
        for (const EventRecord& r : records(list)) w = appendRecord(state, w, r);
        // ASSERT inside this helper returns from the helper only; the test goes on with a header
        // that was not replaced.
        ASSERT_TRUE(endChain(state, w));
        const DetachedChain chain = detachChain(state);
        header = ConductorHeader{};
        header.firstEvent = header.playEvent = chain.first;
        header.blockCount = chain.blockCount;
    }
    void signatures(const Evs& list) {
        makeChain(state.signatureTrack, list);
        // The active signature is a copy of the header, so the signature test checks that its
        // block count stays equal to the track's.
        state.activeSignature = state.signatureTrack;
    }
    Evs signatureEvents() { return eventsOf(state, state.signatureTrack.firstEvent); }
    Evs tempoEvents() { return eventsOf(state, state.tempoTrack.firstEvent); }
};

TEST_F(MeasuresTest, InsertOpensAGapAndEndsNotesSoundingAcrossIt) {
    ASSERT_EQ(trackMeasures(state, bar(3), bar(5), false, 0, kAllMidiTracks), MeasuresResult::done);
    // Inserting 1536 ticks at 4608 moves every later event by 1536 (5000 → 6536, 6300 → 7836,
    // track 1's 7000 → 8536). Note 50 is ended at 4607, one tick before the gap, and its old
    // note-off at 4700 is gone.
    EXPECT_EQ(events(0, 0), (Evs{{0x90, 3072, 48, 90}, {0x80, 3100, 48, 64}, {0x90, 4416, 50, 90},
                                 {0x80, 4607, 50, 64}, {0x90, 6144, 52, 90}, {0xB0, 6536, 7, 100},
                                 {0xF3, 7036, 'f', 'i'}, {0x90, 7680, 55, 90}, {0x80, 7736, 55, 64},
                                 {0x80, 7836, 52, 64}}));
    // Finds the moved text at 6536 and reads it back, checking that its continuation records moved
    // with it.
    EXPECT_EQ(readText(state, nextEvent(state, findFirstAtOrAfter(state, slot(0, 0).firstEvent, 6536))), "fill");
    EXPECT_EQ(events(0, 1), (Evs{{0xB0, 8536, 10, 64}}));
    EXPECT_TRUE(consistent());
}

TEST_F(MeasuresTest, DeleteCutsTheStretchWithTheNotesStartingInIt) {
    ASSERT_EQ(trackMeasures(state, bar(3), bar(5), true, 0, kAllMidiTracks), MeasuresResult::done);
    // Note 52 starts inside the cut, so it goes together with its note-off at 6300, and so do the
    // controller and the text. Note 55 moves from 6144 back to 4608.
    EXPECT_EQ(events(0, 0), (Evs{{0x90, 3072, 48, 90}, {0x80, 3100, 48, 64}, {0x90, 4416, 50, 90},
                                 {0x80, 4607, 50, 64}, {0x90, 4608, 55, 90}, {0x80, 4664, 55, 64}}));
    EXPECT_EQ(events(0, 1), (Evs{{0xB0, 5464, 10, 64}}));
    EXPECT_TRUE(consistent());
}

TEST_F(MeasuresTest, TheCurrentTrackScopeLeavesTheOthers) {
    const Evs first = events(0, 0);
    // The last argument 1 limits the change to track 1: its controller moves one bar, from 7000 to
    // 7768.
    ASSERT_EQ(trackMeasures(state, bar(3), bar(4), false, 0, 1), MeasuresResult::done);
    EXPECT_EQ(events(0, 0), first);
    EXPECT_EQ(events(0, 1), (Evs{{0xB0, 7768, 10, 64}}));
    EXPECT_TRUE(consistent());
}

TEST_F(MeasuresTest, RefusalsChangeNoTrack) {
    // Track 1 now ends one bar before kLastTick, so inserting two bars would push its last
    // controller past the end.
    writeTrack(0, 1, joined({controllers(300, 3072), records({{0xB0, kLastTick - kBar, 10, 64}})}));
    const Evs first = events(0, 0);
    const Evs second = events(0, 1);
    // The refusal is all or nothing: track 0 would fit, but it is left unchanged along with track
    // 1.
    EXPECT_EQ(trackMeasures(state, bar(3), bar(5), false, 0, kAllMidiTracks), MeasuresResult::tooManyMeasures);
    EXPECT_EQ(trackMeasures(state, bar(3), bar(5), false, 0, 0), MeasuresResult::done)
        << "the track alone has room";
    // Restores track 0 after the successful single-track insert, so it matches `first` again.
    writeTrack(0, 0, firstTrack());
    // Room for the small first track but not for the largest.
    occupyAllBut(slot(0, 1).blockCount + 2u);
    // Makes sure the free room fits track 0's rebuild but not track 1's, so the failure comes from
    // the second track.
    ASSERT_GT(slot(0, 1).blockCount, slot(0, 0).blockCount + 1);
    EXPECT_EQ(trackMeasures(state, bar(3), bar(4), true, 0, kAllMidiTracks), MeasuresResult::notEnoughMemory);
    EXPECT_EQ(events(0, 0), first);
    EXPECT_EQ(events(0, 1), second);
    EXPECT_TRUE(poolConsistent(state));
}

struct SignatureCase {
    const char* name;
    Evs before;
    uint32_t from;
    uint32_t to;
    bool remove;
    MeasuresResult result;
    Evs after;
};

TEST_F(MeasuresTest, SignaturesMoveByWholeBars) {
    const Ev common{0xF2, bar(1), 4, 4};
    // Inserting 1152 ticks (bar(4) + 384 − bar(3)) is not a whole bar, so the signatures move by
    // two bars and the result is timeShift. Deleting bar 1 lets the 3/4 at bar 2 take tick 3072
    // and replace the 4/4. The mid-bar cut of 200 ticks around bar 2 gives the same outcome with
    // timeShift.
    const SignatureCase cases[] = {
        {"insert 2 bars: 3/4 at bar 9 goes to bar 11", {common, {0xF2, bar(9), 3, 4}}, bar(3), bar(5), false,
         MeasuresResult::done, {common, {0xF2, bar(11), 3, 4}}},
        {"insert 1.5 bars moves 2 bars", {common, {0xF2, bar(9), 3, 4}}, bar(3), bar(4) + 384, false,
         MeasuresResult::timeShift, {common, {0xF2, bar(11), 3, 4}}},
        {"delete bar 4: 3/4 at bar 5 goes to bar 4", {common, {0xF2, bar(5), 3, 4}}, bar(4), bar(5), true,
         MeasuresResult::done, {common, {0xF2, bar(4), 3, 4}}},
        {"delete bar 1: 3/4 takes the place of 4/4", {common, {0xF2, bar(2), 3, 4}}, bar(1), bar(2), true,
         MeasuresResult::done, {{0xF2, bar(1), 3, 4}}},
        {"delete mid-bar: no signature moves before the one in force", {common, {0xF2, bar(2), 3, 4}},
         bar(2) - 100, bar(2) + 100, true, MeasuresResult::timeShift, {{0xF2, bar(1), 3, 4}}},
        {"insert past the last tick", {common, {0xF2, kLastTick - kBar, 3, 4}}, bar(3), bar(5), false,
         MeasuresResult::tooManyMeasures, {common, {0xF2, kLastTick - kBar, 3, 4}}},
    };
    for (const SignatureCase& c : cases) {
        SCOPED_TRACE(c.name);
        signatures(c.before);
        EXPECT_EQ(signatureMeasures(state, c.from, c.to, c.remove), c.result);
        EXPECT_EQ(signatureEvents(), c.after);
        // Checks that activeSignature was updated along with the track, not left pointing at the
        // freed blocks.
        EXPECT_EQ(state.activeSignature.blockCount, state.signatureTrack.blockCount);
        EXPECT_TRUE(consistent());
    }
}

TEST_F(MeasuresTest, TempoEventsOfTheStretchGoOnDeletion) {
    const Evs tempos{{0xF1, 0, 120, 0}, {0xF1, 4700, 100, 0}, {0xF1, 7000, 90, 0}};
    makeChain(state.tempoTrack, tempos);
    ASSERT_EQ(tempoMeasures(state, bar(3), bar(5), false), MeasuresResult::done);
    // Tempos after 4608 move by 1536 (4700 → 6236, 7000 → 8536); the tempo at tick 0 stays.
    EXPECT_EQ(tempoEvents(), (Evs{{0xF1, 0, 120, 0}, {0xF1, 6236, 100, 0}, {0xF1, 8536, 90, 0}}));
    makeChain(state.tempoTrack, tempos);
    ASSERT_EQ(tempoMeasures(state, bar(3), bar(5), true), MeasuresResult::done);
    // On deletion the tempo at 4700 lies inside 4608..6144 and is dropped, and 7000 moves back to
    // 5464.
    EXPECT_EQ(tempoEvents(), (Evs{{0xF1, 0, 120, 0}, {0xF1, 5464, 90, 0}}));
    EXPECT_TRUE(consistent());
    makeChain(state.tempoTrack, {{0xF1, 0, 120, 0}, {0xF1, kLastTick - 100, 90, 0}});
    // One more bar would push the tempo at kLastTick − 100 past the end, so the call refuses and
    // the chain is left as it was.
    EXPECT_EQ(tempoMeasures(state, bar(3), bar(4), false), MeasuresResult::tooManyMeasures);
    EXPECT_EQ(tempoEvents(), (Evs{{0xF1, 0, 120, 0}, {0xF1, kLastTick - 100, 90, 0}}));
}

TEST_F(MeasuresTest, NoteOverlapEndsEveryNoteBeforeTheNextLaterNoteOn) {
    // A melody each note 20 ticks too long, then a chord held into the next chord.
    writeTrack(0, 2, records({{0x90, 3072, 60, 90}, {0x90, 3264, 62, 90}, {0x80, 3284, 60, 64},
                              {0x90, 3456, 64, 90}, {0x80, 3476, 62, 64}, {0x80, 3600, 64, 64},
                              {0x90, 3840, 48, 90}, {0x90, 3840, 52, 90}, {0x90, 3900, 55, 91},
                              {0x80, 4000, 48, 64}, {0x80, 4000, 52, 64}, {0x80, 4000, 55, 64},
                              {0x90, 3990, 57, 90}, {0x80, 4100, 57, 64}}));
    // The records were written out of tick order (3990 after the 4000 note-offs), so the chain is
    // sorted before the overlap check.
    sortChain(state, slot(0, 2).firstEvent);
    checkNoteOverlap(state, 0, 2);
    // Each note now ends one tick before the next later note-on: 60 at 3263, 62 at 3455, and the
    // chord's 48 and 52 at 3899. Note 64 keeps its note-off at 3600, since no note-on falls before
    // it. The two notes that both start at 3840 do not cut each other.
    EXPECT_EQ(events(0, 2), (Evs{{0x90, 3072, 60, 90}, {0x80, 3263, 60, 64}, {0x90, 3264, 62, 90},
                                 {0x80, 3455, 62, 64}, {0x90, 3456, 64, 90}, {0x80, 3600, 64, 64},
                                 {0x90, 3840, 48, 90}, {0x90, 3840, 52, 90}, {0x80, 3899, 48, 64},
                                 {0x80, 3899, 52, 64}, {0x90, 3900, 55, 91}, {0x80, 3989, 55, 64},
                                 {0x90, 3990, 57, 90}, {0x80, 4100, 57, 64}}));
    EXPECT_TRUE(consistent());
}

}  // namespace

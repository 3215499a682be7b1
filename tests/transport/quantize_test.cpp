/*
 * Tests quantizeChain on one track chain: each case writes events into track 0 of pattern 0
 * through ChainFixture, quantizes them to a grid value with settings, checks the pool, and
 * compares tick, status and key of every record in chain order. Later tests check that quantizing
 * again or with 0 starts from the played positions, that marks survive, that values outside the
 * grid list move nothing, and that bars follow the signature and the song entry in force. The last
 * two tests check clearQuantizeMemory and writeTrackParameters, which write the present positions
 * and the track's parameters into the events themselves.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "song/chain.h"
#include "song/conductor_chains.h"
#include "song/song_structure.h"
#include "tests/support/chain_fixture.h"
#include "tests/support/pool_checker.h"
#include "transport/quantize.h"

namespace {

// 3072 is 4 × 768, the 4/4 bar length the cases imply, so it lies on every step tested (48, 64,
// 96, 192); cases give ticks as offsets from it.
constexpr uint32_t kBar = 3072;  // bar 1, on every grid

// The three fields every comparison checks; the defaulted == lets EXPECT_EQ compare whole vectors.
struct Seen {
    uint32_t tick;
    uint8_t status;
    uint8_t key;
    bool operator==(const Seen&) const = default;
};

// Lets gtest print failing vectors, status in hex, switching back to decimal so the key and later
// output stay readable.
std::ostream& operator<<(std::ostream& out, const Seen& s) {
    return out << "{" << s.tick << ", 0x" << std::hex << int(s.status) << std::dec << ", " << int(s.key) << "}";
}

// state, slot and writeTrack come from ChainFixture; the test base only adds gtest's setup.
struct Quantize : ::testing::Test, ChainFixture {
    // Walks the chain from firstEvent with nextEvent until isChainEnd, so the order is the stored
    // order, which the cases check as the sort order after moving.
    std::vector<Seen> seen(int track = 0) {
        std::vector<Seen> events;
        const TrackSlot& s = slot(0, track);
        for (EventRecord* p = s.firstEvent; !isChainEnd(p); p = nextEvent(state, p))
            events.push_back({p->tick(), p->status(), p->data1()});
        return events;
    }
    // Always acts on pattern 0 track 0, and checks pool consistency after every call, so each case
    // also checks the block bookkeeping.
    void quantize(int q, const QuantizeSettings& settings = {}) {
        quantizeChain(state, slot(0, 0).firstEvent, q, settings);
        EXPECT_TRUE(poolConsistent(state));
    }
};

// Fields in order: method, strength in percent, swing; the default is tight at full strength with
// no swing.
constexpr QuantizeSettings kTight{};
constexpr QuantizeSettings kSmart{QuantizeMethod::smart, 100, 0};
constexpr QuantizeSettings kHalfStrength{QuantizeMethod::tight, 50, 0};

Seen on(uint32_t tick, uint8_t key = 60) { return {tick, 0x90, key}; }
Seen off(uint32_t tick, uint8_t key = 60) { return {tick, 0x80, key}; }

TEST_F(Quantize, NotesMoveToTheGridWithTheirNoteOffs) {
    struct Case {
        const char* name;
        int q;
        QuantizeSettings settings;
        Events played;
        std::vector<Seen> expected;
    };
    // Traces for the tight 16 grid (48 ticks): +30 is 18 from 48 and 30 from 0, so it goes to +48
    // and the note-off moves the same 18, 100 to 118. At 50 % strength +30 moves 9 to 39; +21
    // would move 10.5 back and moves 10, to 11. In the help-page case +222 is nearer 240 yet goes
    // to 192 after three notes 20 late; in the carry case +212 is nearer 192 yet goes to 240. On
    // the 8 grid (96) +420 goes to the nearer 384, carrying nothing from the first note.
    const Case cases[] = {
        {"16 tight: beat + 30 to the next sixteenth", 16, kTight,
         {noteOn(kBar + 30, 60), noteOff(kBar + 100, 60)}, {on(kBar + 48), off(kBar + 118)}},
        {"16 tight: beat + 20 back to the beat", 16, kTight,
         {noteOn(kBar + 20, 60), noteOff(kBar + 100, 60)}, {on(kBar), off(kBar + 80)}},
        {"16 smart keeps the triplet at beat + 64", 16, kSmart,
         {noteOn(kBar + 66, 60), noteOff(kBar + 100, 60)}, {on(kBar + 64), off(kBar + 98)}},
        {"16 tight takes beat + 66 to beat + 48", 16, kTight,
         {noteOn(kBar + 66, 60), noteOff(kBar + 100, 60)}, {on(kBar + 48), off(kBar + 82)}},
        {"already on the grid", 16, kTight,
         {noteOn(kBar + 48, 60), noteOff(kBar + 96, 60)}, {on(kBar + 48), off(kBar + 96)}},
        {"10 ticks before the bar line to the next bar", 16, kTight,
         {noteOn(kBar + 758, 60), noteOff(kBar + 800, 60)}, {on(kBar + 768), off(kBar + 810)}},
        {"8 tight: nearer the next quarter", 8, kTight,
         {noteOn(kBar + 150, 60), noteOff(kBar + 160, 60)}, {on(kBar + 192), off(kBar + 202)}},
        {"4 tight: the half note", 4, kTight,
         {noteOn(kBar + 300, 60), noteOff(kBar + 310, 60)}, {on(kBar + 384), off(kBar + 394)}},
        {"strength 50 % moves half-way", 16, kHalfStrength,
         {noteOn(kBar + 30, 60), noteOff(kBar + 100, 60)}, {on(kBar + 39), off(kBar + 109)}},
        {"strength 50 % rounds towards the played tick", 16, kHalfStrength,
         {noteOn(kBar + 21, 60), noteOff(kBar + 100, 60)}, {on(kBar + 11), off(kBar + 90)}},
        {"swing 50 % delays the off-beat sixteenth", 16, {QuantizeMethod::tight, 100, 5},
         {noteOn(kBar + 50, 60), noteOff(kBar + 60, 60)}, {on(kBar + 58), off(kBar + 68)}},
        {"swing leaves the beat alone", 16, {QuantizeMethod::tight, 100, 5},
         {noteOn(kBar + 100, 60), noteOff(kBar + 110, 60)}, {on(kBar + 96), off(kBar + 106)}},
        {"swing on a triplet grid", 12, {QuantizeMethod::tight, 100, 3},
         {noteOn(kBar + 130, 60), noteOff(kBar + 140, 60)}, {on(kBar + 136), off(kBar + 146)}},
        {"a shift beyond a signed byte stops at 127", 4, {QuantizeMethod::tight, 100, 10},
         {noteOn(kBar + 96, 60), noteOff(kBar + 110, 60)}, {on(kBar + 223), off(kBar + 237)}},
        {"a chord stays together", 16, kTight,
         {noteOn(kBar + 30, 60), noteOn(kBar + 30, 64), noteOn(kBar + 30, 67), noteOff(kBar + 90, 60),
          noteOff(kBar + 90, 64), noteOff(kBar + 90, 67)},
         {on(kBar + 48, 60), on(kBar + 48, 64), on(kBar + 48, 67), off(kBar + 108, 60), off(kBar + 108, 64),
          off(kBar + 108, 67)}},
        {"the groove carry of an early note pulls the next one later", 16, kTight,
         {noteOn(kBar + 30, 60), noteOff(kBar + 40, 60), noteOn(kBar + 212, 62), noteOff(kBar + 220, 62)},
         {on(kBar + 48, 60), off(kBar + 58, 60), on(kBar + 240, 62), off(kBar + 248, 62)}},
        // The example of the help page: the line a note goes to follows a late or early player.
        {"after three notes 20 ticks late, beat + 30 goes back to the beat", 16, kTight,
         {noteOn(kBar + 20, 60), noteOff(kBar + 25, 60), noteOn(kBar + 68, 62), noteOff(kBar + 73, 62),
          noteOn(kBar + 116, 64), noteOff(kBar + 121, 64), noteOn(kBar + 222, 65), noteOff(kBar + 227, 65)},
         {on(kBar, 60), off(kBar + 5, 60), on(kBar + 48, 62), off(kBar + 53, 62), on(kBar + 96, 64),
          off(kBar + 101, 64), on(kBar + 192, 65), off(kBar + 197, 65)}},
        {"after three notes 20 ticks early, beat + 18 goes on to beat + 48", 16, kSmart,
         {noteOn(kBar + 28, 60), noteOff(kBar + 33, 60), noteOn(kBar + 76, 62), noteOff(kBar + 81, 62),
          noteOn(kBar + 124, 64), noteOff(kBar + 129, 64), noteOn(kBar + 210, 65), noteOff(kBar + 215, 65)},
         {on(kBar + 48, 60), off(kBar + 53, 60), on(kBar + 96, 62), off(kBar + 101, 62), on(kBar + 144, 64),
          off(kBar + 149, 64), on(kBar + 240, 65), off(kBar + 245, 65)}},
        {"coarse grids carry nothing", 8, kTight,
         {noteOn(kBar + 150, 60), noteOff(kBar + 160, 60), noteOn(kBar + 420, 62), noteOff(kBar + 430, 62)},
         {on(kBar + 192, 60), off(kBar + 202, 60), on(kBar + 384, 62), off(kBar + 394, 62)}},
        {"other events stay and the moved notes are sorted in", 16, kTight,
         {noteOn(kBar + 10, 60), noteOn(kBar + 30, 62), controller(kBar + 45, 7, 100), noteOff(kBar + 50, 60),
          noteOff(kBar + 60, 62)},
         {on(kBar, 60), off(kBar + 40, 60), {kBar + 45, 0xB0, 7}, on(kBar + 48, 62), off(kBar + 78, 62)}},
        {"a note-on without note-off moves alone; a lone note-off stays", 16, kTight,
         {noteOff(kBar + 29, 50), noteOn(kBar + 29, 60)}, {off(kBar + 29, 50), on(kBar + 48, 60)}},
        {"velocity 0 counts as the note-off", 16, kTight,
         {noteOn(kBar + 30, 60), noteOn(kBar + 90, 60, 0)}, {on(kBar + 48), {kBar + 108, 0x90, 60}}},
        {"nothing passes the last tick", 16, kTight,
         {noteOn(kLastTick - 5, 60), noteOff(kLastTick - 1, 60)}, {on(kLastTick - 4), off(kLastTick)}},
    };
    // Each case rewrites track 0 first, so no case starts from another's result; SCOPED_TRACE
    // names the case that fails.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeTrack(0, 0, c.played);
        quantize(c.q, c.settings);
        EXPECT_EQ(seen(), c.expected);
    }
}

// Quantizing to 16 and then to 8 must give the same as quantizing the played notes to 8 at once,
// which shows each value works from the played positions rather than from the last result.
TEST_F(Quantize, AnotherValueOrNoneStartsFromThePlayedPositions) {
    const Events played = {noteOn(kBar + 30, 60), noteOn(kBar + 150, 62), noteOff(kBar + 170, 62),
                           controller(kBar + 180, 10, 64), noteOff(kBar + 200, 60)};
    writeTrack(0, 0, played);
    quantize(8);
    const std::vector<Seen> eighths = seen();
    writeTrack(0, 0, played);
    const std::vector<Seen> asPlayed = seen();
    quantize(16);
    // Guards the test: if 16 changed nothing, the later equalities would prove nothing.
    ASSERT_NE(seen(), asPlayed);
    quantize(8);
    EXPECT_EQ(seen(), eighths);
    quantize(0);
    EXPECT_EQ(seen(), asPlayed);
    // Compares the whole records, not just tick, status and key, after undoing.
    EXPECT_TRUE(sameRecords(chainRecords(state, slot(0, 0).firstEvent), played)) << "no quantize bits left";
}

// The mark 0x8 on the note-off must survive both the move of 18 ticks and the move back.
TEST_F(Quantize, TheSelectionOfANoteSurvivesQuantizeAndItsUndoing) {
    EventRecord selectedOff = noteOff(kBar + 100, 60);
    selectedOff.setMarkHigh(0x8);
    writeTrack(0, 0, {noteOn(kBar + 30, 60), selectedOff});
    quantize(16);
    quantize(0);
    const Events after = chainRecords(state, slot(0, 0).firstEvent);
    // The record at index 1 is the note-off, since undoing restores the played order.
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[1].markHigh(), 0x8);
    EXPECT_EQ(after[1].tick(), kBar + 100);
}

// Each invalid value is tried on a fresh track; the notes must keep their played ticks.
TEST_F(Quantize, NoQuantizeValueMovesNothing) {
    for (int q : {0, 3, 7, 20, 96, 255}) {
        SCOPED_TRACE(q);
        writeTrack(0, 0, {noteOn(kBar + 30, 60), noteOff(kBar + 100, 60)});
        EXPECT_EQ(isQuantizeValue(q), false);
        quantize(q);
        EXPECT_EQ(seen(), (std::vector<Seen>{on(kBar + 30), off(kBar + 100)}));
    }
    // Grid values the tests accept, including the triplet values 6, 12, 24 and 48.
    for (int q : {4, 6, 8, 12, 16, 24, 32, 48}) EXPECT_TRUE(isQuantizeValue(q)) << q;
}

// Bars count from the signature in force, here 3/4 from bar 1: beat + 520 of bar 2 is on
// the smart half-note grid's triplet at 512 in 3/4; counted in 4/4 it would go to 4224.
TEST_F(Quantize, BarsComeFromTheSignatureInForce) {
    // Creates the conductor chains so a signature event exists; data1 of the first one set to 3
    // gives the 3/4 of the comment.
    ASSERT_TRUE(makeConductorChains(state));
    state.activeSignature.firstEvent->setData1(3);
    // 576 is one 3/4 bar (3 × 192), so kBar + 576 is bar 2 and the note lies 520 ticks into it.
    writeTrack(0, 0, {noteOn(kBar + 576 + 520, 60), noteOff(kBar + 576 + 540, 60)});
    quantize(4, kSmart);
    EXPECT_EQ(seen(), (std::vector<Seen>{on(kBar + 576 + 512), off(kBar + 576 + 532)}));
}

// In song mode the pattern sounds from the current entry on, so its bars are those of the
// song there; the parallel pattern keeps the pattern's own.
TEST_F(Quantize, SongModeCountsFromTheCurrentEntry) {
    // arrangementTable points one entry into the vector so index -1 is valid; entry -1 ends at
    // kBar and entry 0 at kBar + 6244.
    std::vector<ArrangementEntry> entries(kArrangementEntries);
    state.arrangementTable = entries.data() + 1;
    state.arrangementTable[-1].end = kBar;
    state.arrangementTable[0].end = kBar + 6144 + 100;
    state.songMode = 1;
    state.songEntry.store(1);
    struct Case {
        int16_t editParallel;
        uint32_t expected;
    };
    // With editParallel 0 the song's bars apply and the test expects the note to stay at +92; with
    // 1 it goes to the pattern's own line at +96.
    for (const Case c : {Case{0, kBar + 92}, Case{1, kBar + 96}}) {
        SCOPED_TRACE(c.editParallel);
        state.editParallel = c.editParallel;
        writeTrack(0, 0, {noteOn(kBar + 92, 60), noteOff(kBar + 100, 60)});
        quantize(16);
        EXPECT_EQ(seen().front(), on(c.expected));
    }
}

}  // namespace

namespace {

// After clearing the memory the quantized ticks stand as played ticks, so the note now sorts after
// the controller at +40, and quantize 0 has no earlier position to return to.
TEST_F(Quantize, FreezingKeepsThePresentPositionsAndForgetsTheShifts) {
    EventRecord selectedOff = noteOff(kBar + 100, 60);
    selectedOff.setMarkHigh(0x8);
    writeTrack(0, 0, {noteOn(kBar + 30, 60), controller(kBar + 40, 1, 2), selectedOff});
    quantize(16);
    clearQuantizeMemory(state, slot(0, 0).firstEvent);
    // The expected records rebuild the quantized note, +30 → +48 and +100 → +118, with the mark of
    // the played note-off.
    EventRecord frozenOn = noteOn(kBar + 48, 60);
    EventRecord frozenOff = noteOff(kBar + 118, 60);
    frozenOff.setMarkHigh(0x8);
    const Events frozen = {controller(kBar + 40, 1, 2), frozenOn, frozenOff};
    EXPECT_TRUE(sameRecords(chainRecords(state, slot(0, 0).firstEvent), frozen));
    quantize(0);
    EXPECT_TRUE(sameRecords(chainRecords(state, slot(0, 0).firstEvent), frozen)) << "nothing left to undo";
}

TEST_F(Quantize, FrozenTrackParametersAreWrittenIntoTheEvents) {
    struct Case {
        const char* name;
        void (*set)(TrackSlot&);
        Events expected;
    };
    // A note, a polyphonic pressure, a controller, a system-exclusive message on channel 3.
    const std::vector<uint8_t> body = {0x41, 0x10, 0xF7};
    // The channel byte 2 of each status is the channel 3 the comment names; the sysex message is
    // split into records by sysexRecords.
    const Events played = joined({{noteOn(kBar + 10, 60, 100, 2), makeRecord(0xA2, kBar + 20, 60, 30),
                                   controller(kBar + 30, 60, 20, 2)},
                                  sysexRecords(kBar + 40, body),
                                  {noteOff(kBar + 50, 60, 2), noteOn(kBar + 60, 61, 20, 2), noteOff(kBar + 70, 61, 2)}});
    // Builds an expected list by copying the played records and applying one change to each.
    const auto with = [&](auto change) {
        Events e = played;
        for (EventRecord& r : e) change(r);
        return e;
    };
    const Case cases[] = {
        {"transpose +12 raises the notes an octave, not the controller", [](TrackSlot& s) { s.transpose = 12; },
         with([](EventRecord& r) {
             // 0x80–0xAF covers note-off, note-on and polyphonic pressure, so the controller at
             // 0xB2 keeps its data1.
             if (r.status() >= 0x80 && r.status() <= 0xAF) r.setData1(uint8_t(r.data1() + 12));
         })},
        {"transpose stops at 0", [](TrackSlot& s) { s.transpose = -61; },
         with([](EventRecord& r) {
             // Keys 60 and 61 minus 61 would reach -1 and 0; both end at 0.
             if (r.status() >= 0x80 && r.status() <= 0xAF) r.setData1(0);
         })},
        {"channel 5 on every channel event", [](TrackSlot& s) { s.channel = 5; },
         with([](EventRecord& r) {
             // Only channel messages, below 0xF0, get the new channel in their low nibble.
             if (r.status() >= 0x80 && r.status() < 0xF0) r.setStatus(uint8_t((r.status() & 0xF0) | 5));
         })},
        {"compression, then the velocity offset, clamped", [](TrackSlot& s) { s.compress = 1, s.velocity = 50; },
         with([](EventRecord& r) {
             // Only the note-ons at 0x92 change; their note-offs keep velocity data.
             if (r.status() == 0x92 && r.data2() == 100) r.setData2(127);  // 82 + 50
             if (r.status() == 0x92 && r.data2() == 20) r.setData2(92);    // 42 + 50
         })},
        {"a velocity offset stops at 1", [](TrackSlot& s) { s.velocity = -99; },
         with([](EventRecord& r) {
             // 100 − 99 gives 1 and 20 − 99 would go below, so both note-ons end at 1.
             if (r.status() == 0x92) r.setData2(1);
         })},
        {"delay moves every event", [](TrackSlot& s) { s.delay = -30; },
         with([](EventRecord& r) {
             // Every record with a status byte moves, the sysex records included.
             if (r.status() >= 0x80) r.setTick(r.tick() - 30);
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeTrack(0, 0, played);
        TrackSlot& s = slot(0, 0);
        // Each case starts at channel 16, which the other cases' expected lists treat as leaving
        // the status bytes unchanged.
        s.channel = 16;
        c.set(s);
        // The parameters must come back as 0 once written, so they are not applied a second time
        // on playback.
        writeTrackParameters(state, s);
        EXPECT_TRUE(sameRecords(chainRecords(state, s.firstEvent), c.expected));
        EXPECT_EQ(s.transpose, 0);
        EXPECT_EQ(s.velocity, 0);
        EXPECT_EQ(s.compress, 0);
        EXPECT_EQ(s.delay, 0);
        EXPECT_TRUE(poolConsistent(state));
    }
}

}  // namespace

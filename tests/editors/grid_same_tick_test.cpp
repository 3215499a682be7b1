// Notes of one key that meet at a tick in the grid: a note ending where the next begins
// keeps both notes whole, however it got there.
#include <gtest/gtest.h>

#include "editors/grid/grid_group.h"
#include "editors/grid/grid_notes.h"
#include "song/chain_check.h"
#include "song/note_selection.h"
#include "tests/support/chain_fixture.h"
#include "tests/support/pool_checker.h"

namespace {

// Builds a note-off with the selected flag set; in every case below it marks the note the group
// change acts on.
EventRecord selectedOff(uint32_t tick, uint8_t key) {
    EventRecord off = noteOff(tick, key);
    setNoteSelected(off, true);
    return off;
}

// Start and end tick of one note; an end of 0 means findNoteOff found no off.
struct Span {
    uint32_t start, end;
    bool operator==(const Span&) const = default;
};

// The notes of key 60 as findNoteOff pairs them.
std::vector<Span> spans(const SequencerState& state, EventRecord* first) {
    std::vector<Span> found;
    // Every note-on up to the chain end is paired by findNoteOff, so a note that lost its off, or
    // got the wrong one, shows as a wrong span.
    for (EventRecord* p = first; !isChainEnd(p); p = nextEvent(state, p)) {
        if (!isNoteOn(p)) continue;
        const NoteOffSearch off = findNoteOff(state, p);
        found.push_back({p->tick(), off.found ? off.position->tick() : 0});
    }
    return found;
}

// In the first case the note 3072 to 3168 moved 96 ticks later becomes 3168 to 3264 and ends
// exactly where the next note starts at 3264; both spans must stay whole.
TEST(GridSameTick, AMoveOrCopyEndingWhereTheNextNoteBeginsKeepsBothNotes) {
    const struct {
        const char* name;
        Events track;
        GroupChange change;
        std::vector<Span> after;
    } cases[] = {
        {"moved later onto the next note's start", {noteOn(3072, 60), selectedOff(3168, 60), noteOn(3264, 60), noteOff(3360, 60)},
         {96, 0, 0, false}, {{3168, 3264}, {3264, 3360}}},
        {"copied later onto the next note's start", {noteOn(3072, 60), selectedOff(3168, 60), noteOn(3264, 60), noteOff(3360, 60)},
         {96, 0, 0, true}, {{3072, 3168}, {3168, 3264}, {3264, 3360}}},
        {"moved earlier onto the previous note's end", {noteOn(3072, 60), noteOff(3168, 60), noteOn(3264, 60), selectedOff(3360, 60)},
         {-96, 0, 0, false}, {{3072, 3168}, {3168, 3264}}},
        {"lengthened onto the next note's start", {noteOn(3072, 60), selectedOff(3100, 60), noteOn(3264, 60), noteOff(3360, 60)},
         {0, 0, 192, false}, {{3072, 3264}, {3264, 3360}}},
        {"transposed onto a key that starts where it ends", {noteOn(3072, 62), selectedOff(3264, 62), noteOn(3264, 60), noteOff(3360, 60)},
         {0, -2, 0, false}, {{3072, 3264}, {3264, 3360}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChainFixture f;
        f.writeTrack(0, 0, c.track);
        // Each change is applied to track 0 of slot 0 and must report that something changed.
        ASSERT_EQ(applyGroupChange(f.state, 0, 0, c.change), GroupResult::changed);
        EventRecord* first = f.slot(0, 0).firstEvent;
        EXPECT_EQ(spans(f.state, first), c.after);
        // The pool and the note pairs are checked after every case as well as the spans.
        EXPECT_TRUE(poolAndPairsConsistent(f.state));
    }
}

TEST(GridSameTick, APencilNoteEndingWhereTheNextNoteBeginsKeepsBothNotes) {
    ChainFixture f;
    EventRecord* first = f.writeTrack(0, 0, {controller(3264, 7, 100), noteOn(3264, 60), noteOff(3360, 60)});
    int blocks = 0;
    // Inserts a note at 3168 lasting 96 ticks, ending at 3264 where a controller and the next note
    // already sit; blocks receives how many pool blocks the insert used.
    ASSERT_NE(insertGridNote(f.state, first, 0x90, 60, 100, 3168, 96, true, blocks), nullptr);
    // The slot's block count is raised here by the blocks the insert reported.
    f.slot(0, 0).blockCount = uint16_t(f.slot(0, 0).blockCount + blocks);
    EXPECT_EQ(spans(f.state, first), (std::vector<Span>{{3168, 3264}, {3264, 3360}}));
    EXPECT_EQ(chainFault(f.state, first), "");
    EXPECT_TRUE(poolConsistent(f.state));
}

}  // namespace

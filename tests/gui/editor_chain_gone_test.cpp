// Every command, key and click the grid and the event list take, met right after another room
// emptied, rebuilt or removed the track they show: a function or a load. Before the next timer
// tick the editor still stands open over a chain that is gone or rebuilt; the input closes an
// editor whose track is gone (as the timer tick would) or acts on the chain as it is now, and
// never reads the old one. The pool and every chain stay whole. (No recording runs while an
// editor is open: recording starts only from the home view or the mixer, and an editor does
// not open while it runs.) A grid drag that a function interrupts ends without effect.
#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "state/engine_lock.h"
#include "drawing/main_layout.h"
#include "editors/event_list/event_list.h"
#include "editors/grid/grid_geometry.h"
#include "editors/home/home_view.h"
#include "files/song_file.h"
#include "functions/delete_events/delete_events.h"
#include "functions/remix/remix.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "resources/command_ids.h"
#include "song/chain.h"
#include "song/chain_place.h"
#include "song/note_selection.h"
#include "song/song_structure.h"
#include "tests/gui/program_window_fixture.h"
#include "tests/gui/track_checks.h"
#include "tests/support/chain_fixture.h"

namespace {

// Two notes of channel 1, the second one selected, a volume between them.
Events shownTrack() {
    Events track{noteOn(3072, 60, 100), noteOn(3072, 58, 50), controller(3100, 7, 100), noteOff(3168, 58),
                 noteOff(3264, 60)};
    setNoteSelected(track[3], true);
    return track;
}

class EditorChainGoneTest;

// What another room does to the shown track while the editor stays open.
struct ChainChange {
    const char* name;
    bool empties;  // the track is left without data (else its chain is rebuilt, maybe empty)
    void (*run)(EditorChainGoneTest& test);
};
void PrintTo(const ChainChange& change, std::ostream* out) { *out << change.name; }

// One input the editor takes, in the grid or in the list.
struct EditorInput {
    const char* name;
    bool grid;
    void (*send)(EditorChainGoneTest& test);
};

class EditorChainGoneTest : public ProgramWindowFixture, public ::testing::WithParamInterface<ChainChange> {
public:
    using ProgramWindowFixture::state;

    void beforeStart() override { writeLoopbackSettings(false); }

    void command(int id) { sendMessage(window, Message::Command, id); }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(client(), k, modifiers); }

    static QPoint middle(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    static QPoint editorField(int number) {
        Rect r{};
        findFieldRect(&eventListEditor().fields[0], number, r);
        return middle(r);
    }
    static GridGeometry geometry() { return gridGeometry(homeView().panels.units, gridState()); }
    // The middle of the key of the pitch at the tick, in the note area.
    static QPoint noteAt(int pitch, uint32_t tick) {
        const GridGeometry g = geometry();
        return {noteLeftX(g, gridState(), pitch) + g.keyWidth / 2, yOfTick(g, gridState(), tick)};
    }
    static QPoint laneAt(uint32_t tick) {
        const GridGeometry g = geometry();
        return {(g.laneLeft + g.laneRight) / 2, yOfTick(g, gridState(), tick)};
    }
    static QPoint listCell(int column, int row) {
        Rect r{};
        findFieldRect(&eventListEditor().fields[0], column, r);
        const int V = homeView().panels.units.V;
        return {(r.left + r.right) / 2, 3 * V + row * V + V / 2};
    }
    void clickAt(QPoint at, int buttons, Qt::KeyboardModifiers modifiers = {}) { click(at, buttons, modifiers); }
    void doubleClickAt(QPoint at) {
        typed = "8";
        QTest::mouseDClick(client(), Qt::LeftButton, {}, at);
        QTest::qWait(20);
    }
    void drag(QPoint from, QPoint to, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {}) {
        dragAfterStart(from, to, button, modifiers, modifiers != Qt::NoModifier);
    }

    // The editor opened by its key on the current track, the grid's window over its notes.
    void openEditor(bool grid) {
        key(grid ? Qt::Key_G : Qt::Key_E);
        ASSERT_TRUE(QTest::qWaitFor([] { return eventListEditor().open; }, 2000));
        ASSERT_EQ(eventListEditor().grid, grid);
        GridState& shown = gridState();
        shown.zoom = 4;
        shown.lowestPitch = 48;
        shown.windowStart = 3000;
        shown.noteAreaWidth = 52 * homeView().panels.units.H * 3 / 4;
        invalidate(window);
        QTest::qWait(30);
    }

    void loadEmptySong() {
        ProgramValues& shared = programValues();
        EngineHalt halt(state());
        ASSERT_TRUE(loadSongFile(state(), shared.timebase, shared.values, emptySong.c_str()).done);
    }

    std::string emptySong;
};

// The function halts the engine itself; the track's one channel goes to a free track.
void emptiedByRemix(EditorChainGoneTest&) {
    SequencerState& state = EditorChainGoneTest::state();
    EXPECT_EQ(remixByChannel(state, 0, 0), RemixOutcome::sourceDeleted);
}

const ChainChange kChanges[] = {
    {"RemixByChannelEmptiedIt", true, emptiedByRemix},
    {"ALoadEmptiedIt", true, [](EditorChainGoneTest& t) { t.loadEmptySong(); }},
    {"DeleteEventsLeftNothing", false,
     [](EditorChainGoneTest&) {
         ASSERT_TRUE(deleteOrKeep(EditorChainGoneTest::state(), EventCondition{}, false, 0, kLastTick, 0, 0));
         ASSERT_TRUE(isChainEnd(trackSlot(EditorChainGoneTest::state(), 0, 0).firstEvent));
     }},
    {"KeepEventsRebuiltIt", false,
     [](EditorChainGoneTest&) {
         EventCondition notes;
         notes.type = kTypeNote;
         ASSERT_TRUE(deleteOrKeep(EditorChainGoneTest::state(), notes, true, 0, kLastTick, 0, 0));
     }},
};

const EditorInput kInputs[] = {
    {"Select Notes All", true, [](EditorChainGoneTest& t) { t.command(kFirstSelectNotes); }},
    {"Select Notes Toggle", true, [](EditorChainGoneTest& t) { t.command(kFirstSelectNotes + 1); }},
    {"Select Notes Following", true, [](EditorChainGoneTest& t) { t.command(kFirstSelectNotes + 2); }},
    {"Select Notes Equal Pitch", true, [](EditorChainGoneTest& t) { t.command(kFirstSelectNotes + 3); }},
    {"Select Notes Lower/Same Pitch", true, [](EditorChainGoneTest& t) { t.command(kLastSelectNotes); }},
    {"Delete (grid)", true, [](EditorChainGoneTest& t) { t.command(kDeleteButton); }},
    {"Qua (grid)", true, [](EditorChainGoneTest& t) { t.command(kQuantizeButton); }},
    {"Deq (grid)", true, [](EditorChainGoneTest& t) { t.command(kDequantizeButton); }},
    {"Snap", true, [](EditorChainGoneTest& t) { t.command(kSnapButton); }},
    {"Hide Groove", true, [](EditorChainGoneTest& t) { t.command(kHideGrooveButton); }},
    {"Step Input (grid)", true, [](EditorChainGoneTest& t) { t.command(kStepInputButton); }},
    {"Cue (grid)", true, [](EditorChainGoneTest& t) { t.command(kCueButton); }},
    {"Down key (grid)", true, [](EditorChainGoneTest& t) { t.key(Qt::Key_Down); }},
    {"Shift+Up key (grid)", true, [](EditorChainGoneTest& t) { t.key(Qt::Key_Up, Qt::ShiftModifier); }},
    {"Left key (octave)", true, [](EditorChainGoneTest& t) { t.key(Qt::Key_Left); }},
    {"zoom field", true, [](EditorChainGoneTest& t) { t.clickAt(t.editorField(kGridZoomField), 1); }},
    {"key width field", true, [](EditorChainGoneTest& t) { t.clickAt(t.editorField(kGridKeyWidthField), 2); }},
    {"zoom typed", true, [](EditorChainGoneTest& t) { t.doubleClickAt(t.editorField(kGridZoomField)); }},
    {"arrow down (grid)", true, [](EditorChainGoneTest& t) { t.clickAt(t.editorField(kArrowDownField), 1); }},
    {"click on a note", true, [](EditorChainGoneTest& t) { t.clickAt(t.noteAt(60, 3120), 1); }},
    {"pencil in the note area", true, [](EditorChainGoneTest& t) { t.clickAt(t.noteAt(70, 3120), 2); }},
    {"eraser", true, [](EditorChainGoneTest& t) { t.clickAt(t.noteAt(60, 3120), 2, Qt::ShiftModifier); }},
    {"selection rectangle", true, [](EditorChainGoneTest& t) { t.drag(t.noteAt(50, 3050), t.noteAt(62, 3200), Qt::LeftButton); }},
    {"note dragged", true, [](EditorChainGoneTest& t) { t.drag(t.noteAt(60, 3100), t.noteAt(64, 3100), Qt::LeftButton); }},
    {"note lengthened", true, [](EditorChainGoneTest& t) { t.drag(t.noteAt(60, 3100), t.noteAt(60, 3300), Qt::RightButton); }},
    {"scrolled past the window's end", true, [](EditorChainGoneTest& t) {
         const GridGeometry g = EditorChainGoneTest::geometry();
         t.drag(t.noteAt(50, 3050), {g.left + 10, g.noteBottom + 3 * g.V}, Qt::LeftButton);
     }},
    {"lane pencil", true, [](EditorChainGoneTest& t) { t.drag(t.laneAt(3080), t.laneAt(3200), Qt::RightButton); }},
    {"lane finger", true, [](EditorChainGoneTest& t) { t.drag(t.laneAt(3080), t.laneAt(3200), Qt::LeftButton, Qt::ShiftModifier); }},
    {"lane kind", true, [](EditorChainGoneTest& t) {
         const GridGeometry g = EditorChainGoneTest::geometry();
         t.clickAt({(g.laneLeft + g.laneRight) / 2, g.top + 2 * g.V}, 1);
     }},
    {"a step-input chord", true, [](EditorChainGoneTest& t) {
         SequencerState& state = EditorChainGoneTest::state();
         t.command(kStepInputButton);
         state.stepChord[0] = noteOn(0, 64, 90);
         state.stepChordSize = 1;
         state.stepChordPosition = 3072;
         state.stepChordReady.store(int16_t(1));
         QTest::qWait(40);
     }},
    {"Delete (list)", false, [](EditorChainGoneTest& t) { t.command(kDeleteButton); }},
    {"Qua (list)", false, [](EditorChainGoneTest& t) { t.command(kQuantizeButton); }},
    {"Insert Note", false, [](EditorChainGoneTest& t) { t.command(kInsertNoteButton); }},
    {"Insert Other", false, [](EditorChainGoneTest& t) { t.command(kInsertOtherButton); }},
    {"Change Event", false, [](EditorChainGoneTest& t) { t.command(kChangeEventButton); }},
    {"Cue (list)", false, [](EditorChainGoneTest& t) { t.command(kCueButton); }},
    {"Unlock", false, [](EditorChainGoneTest& t) { t.command(kUnlockButton); }},
    {"filter on", false, [](EditorChainGoneTest& t) { t.command(kFirstFilterButton); }},
    {"Up key (list)", false, [](EditorChainGoneTest& t) { t.key(Qt::Key_Up); }},
    {"row clicked", false, [](EditorChainGoneTest& t) { t.clickAt(t.listCell(kEventKindColumn, 3), 1); }},
    {"cursor row's pitch stepped", false, [](EditorChainGoneTest& t) {
         t.clickAt(t.listCell(kEventFirstDataColumn, eventListEditor().cursorRow), 1);
     }},
    {"cursor row's pitch typed", false, [](EditorChainGoneTest& t) {
         t.doubleClickAt(t.listCell(kEventFirstDataColumn, eventListEditor().cursorRow));
     }},
    {"editor position stepped", false, [](EditorChainGoneTest& t) { t.clickAt(t.editorField(kEditorPositionField), 1); }},
};

TEST_P(EditorChainGoneTest, EveryInputOfTheEditorsMeetsTheChangedTrackHarmlessly) {
    const ChainChange& change = GetParam();
    programValues().preferences.allowDoubleClicks = true;
    state().currentTrack = 0;
    emptySong = folder.filePath("EMPTY.SNG").toStdString();
    ASSERT_TRUE(saveSongFile(state(), programValues().timebase, programValues().values, emptySong.c_str()).done);
    for (const EditorInput& input : kInputs) {
        SCOPED_TRACE(input.name);
        if (eventListEditor().open) command(kOkButton);
        state().currentPattern = 0;
        state().currentTrack = 0;
        {
            EngineHalt halt(state());
            for (int track = 1; track < kTracksPerPattern; ++track) clearTrack(state(), 0, track);
            ASSERT_NE(storeRecords(state(), 0, 0, shownTrack()), nullptr);
        }
        ASSERT_NO_FATAL_FAILURE(openEditor(input.grid));
        // The cursor walks off the follow flag, so the list's editing buttons act.
        key(Qt::Key_Down);

        ASSERT_NO_FATAL_FAILURE(change.run(*this));
        input.send(*this);

        const TrackSlot& slot = trackSlot(state(), 0, 0);
        if (change.empties) {
            EXPECT_FALSE(eventListEditor().open) << "the editor of a track without data closes";
            EXPECT_FALSE(slot.hasData) << "nothing was written into the emptied track";
        }
        EXPECT_TRUE(poolConsistentBesideUndo(state()));
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, EditorChainGoneTest, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<ChainChange>& info) { return info.param.name; });

}  // namespace

namespace {

// A function's key pressed while a note is dragged: the drag serves the window's messages
// between its steps, so Check Track runs in the middle of it and moves the records the drag
// took at the press. The drag ends without effect; the function's change stays.
TEST_F(EditorChainGoneTest, AFunctionRunDuringANoteDragEndsTheDragWithoutEffect) {
    state().currentTrack = 0;
    Events track = shownTrack();
    track.push_back(noteOn(3500, 72));  // no note-off: Check Track adds one
    {
        EngineHalt halt(state());
        ASSERT_NE(storeRecords(state(), 0, 0, track), nullptr);
    }
    ASSERT_NO_FATAL_FAILURE(openEditor(true));
    const uint32_t changes = chainChangeCount(state());
    bool checked = false;
    dragAfterStart(noteAt(60, 3100), noteAt(64, 3100), Qt::LeftButton, {}, false, [&] {
        if (!checked) command(kCheckTrackCommand);
        checked = true;
        return true;
    });
    ASSERT_TRUE(checked) << "the drag was under way";
    ASSERT_NE(chainChangeCount(state()), changes) << "Check Track changed the chain";
    std::vector<int> on, off;
    for (const EventRecord& r : chainRecords(state(), trackSlot(state(), 0, 0).firstEvent)) {
        if (isNoteOn(&r)) on.push_back(r.data1());
        if (isNoteOff(&r)) off.push_back(r.data1());
    }
    std::sort(on.begin(), on.end());
    std::sort(off.begin(), off.end());
    EXPECT_EQ(on, (std::vector<int>{58, 60, 72})) << "the dragged note stays where it was";
    EXPECT_EQ(off, (std::vector<int>{58, 60, 72})) << "Check Track's note-off stays";
    EXPECT_TRUE(poolConsistentBesideUndo(state()));
}

}  // namespace

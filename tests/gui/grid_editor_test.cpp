// The grid editor in the upper area of the real main window: its mapping of pitches and
// ticks to pixels, the drawing of notes and lane bars, the octave keys and the zoom fields.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTest>

#include "app/shell_state.h"
#include "dialogs/click_rule.h"
#include "editors/event_list/event_list.h"
#include "editors/grid/grid_geometry.h"
#include "editors/grid/grid_notes.h"
#include "editors/grid/grid_outlines.h"
#include "editors/home/home_view.h"
#include "drawing/main_layout.h"
#include "platform/midi/loopback/loopback.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "resources/command_ids.h"
#include "song/chain.h"
#include "song/note_selection.h"
#include "song/song_structure.h"
#include "tests/gui/program_window_fixture.h"
#include "tests/gui/track_checks.h"
#include "tests/support/chain_fixture.h"

namespace {

EventRecord selectedNoteOff(uint32_t tick, uint8_t key) {
    EventRecord off = noteOff(tick, key);
    setNoteSelected(off, true);
    return off;
}

// Pitch 60 unselected over a beat, pitch 58 selected over half a beat, a volume of 100.
const Events kGridTrack = {noteOn(3072, 60, 100), noteOn(3072, 58, 50), controller(3100, 7, 100),
                           selectedNoteOff(3168, 58), noteOff(3264, 60)};

class GridEditorTest : public ProgramWindowFixture {
protected:
    void writeTrack(const Events& records) {
        state().currentTrack = 0;
        ASSERT_TRUE(storeRecords(state(), state().currentPattern, 0, records));
    }

    void openGrid() {
        QTest::keyClick(client(), Qt::Key_G);
        ASSERT_TRUE(QTest::qWaitFor([] { return programValues().view == View::editor; }, 2000));
        QTest::qWait(50);
    }

    QImage grab() {
        invalidate(window);
        QTest::qWait(100);
        return client()->grab().toImage();
    }

    void screenshot(const char* name) {
        invalidate(window);
        QTest::qWait(100);
        saveScreenshot(client(), name);
    }

    static EventListEditor& editor() { return eventListEditor(); }
    static EventRecord* first() { return trackSlot(state(), 0, 0).firstEvent; }

    // Puts a known window on screen: zoom 4, pitches from 48, ticks from 3000.
    static void placeWindow() {
        GridState& grid = gridState();
        grid.zoom = 4;
        grid.keyWidthSetting = 8;
        grid.lowestPitch = 48;
        grid.windowStart = 3000;
    }

    // A lane exactly 128 pixels wide: the pixel column k from its left edge is the value 128 - k.
    static void lane128() {
        const int gridWidth = 52 * homeView().panels.units.H;
        ASSERT_GE(gridWidth - 128, gridWidth / 2) << "the note area keeps at least half of the grid";
        gridState().noteAreaWidth = gridWidth - 128;
        const GridGeometry g = gridGeometry(homeView().panels.units, gridState());
        ASSERT_EQ(g.laneRight - g.laneLeft, 128);
        ASSERT_EQ(g.laneRight, 55 * homeView().panels.units.H);
    }

    static QPoint pointAt(int pitch, uint32_t tick) {
        const GridGeometry g = gridGeometry(homeView().panels.units, gridState());
        return {noteLeftX(g, gridState(), pitch) + g.keyWidth / 2, yOfTick(g, gridState(), tick)};
    }

    static std::vector<Note> notes() { return notesOf(state(), 0, 0); }
    static std::vector<int> selectedPitches() {
        std::vector<int> pitches;
        for (const Note& n : notes()) {
            if (n.selected) pitches.push_back(n.pitch);
        }
        return pitches;
    }
    static PushButton* button(int command) { return editor().buttons[command - kFirstEditorButton]; }
};

TEST_F(GridEditorTest, GOpensTheGridModeAndClosingClearsTheSelection) {
    writeTrack(kGridTrack);
    EXPECT_FALSE(menuItemEnabled(window, kFirstSelectNotes));
    openGrid();
    EXPECT_TRUE(editor().grid);
    EXPECT_TRUE(buttonHighlighted(homeView().buttons[kGridSlot]));
    EXPECT_FALSE(buttonHighlighted(homeView().buttons[kEventSlot]));
    for (int id = kFirstSelectNotes; id <= kLastSelectNotes; ++id) EXPECT_TRUE(menuItemEnabled(window, id)) << id;
    // The grid's own buttons instead of the list's insert buttons.
    EXPECT_NE(button(5266), nullptr);
    EXPECT_NE(button(5267), nullptr);
    EXPECT_EQ(button(5263), nullptr);
    EXPECT_EQ(button(5264), nullptr);
    EXPECT_EQ(button(5265), nullptr);
    clickButton(button(5267));
    EXPECT_TRUE(gridState().snap);
    EXPECT_TRUE(buttonHighlighted(button(5267)));
    clickButton(button(5267));
    EXPECT_FALSE(gridState().snap);

    clickButton(button(5250));
    EXPECT_EQ(programValues().view, View::home);
    EXPECT_FALSE(buttonHighlighted(homeView().buttons[kGridSlot]));
    for (int id = kFirstSelectNotes; id <= kLastSelectNotes; ++id) EXPECT_FALSE(menuItemEnabled(window, id)) << id;
    for (EventRecord& record : chainRecords(state(), trackSlot(state(), 0, 0).firstEvent)) {
        if (isNoteOff(&record)) EXPECT_FALSE(noteSelected(record)) << record.tick();
    }
    // The list mode has no grid buttons.
    QTest::keyClick(client(), Qt::Key_E);
    ASSERT_TRUE(QTest::qWaitFor([] { return programValues().view == View::editor; }, 2000));
    EXPECT_FALSE(editor().grid);
    EXPECT_EQ(button(5267), nullptr);
    EXPECT_FALSE(menuItemEnabled(window, kFirstSelectNotes));
}

struct MappingCase {
    int zoom;
    int keyWidthSetting;
};

// Each note is found on screen where the pitch and tick formulas put it, unselected notes
// mid grey, selected ones black, and the volume bar red at the lane's right edge.
TEST_F(GridEditorTest, NotesAndLaneBarsAreDrawnWhereTheMappingPutsThem) {
    writeTrack(kGridTrack);
    openGrid();
    const int H = homeView().panels.units.H, V = homeView().panels.units.V;
    for (const MappingCase c : {MappingCase{1, 4}, MappingCase{4, 8}, MappingCase{12, 16}, MappingCase{32, 32}}) {
        GridState& grid = gridState();
        grid.zoom = c.zoom;
        grid.keyWidthSetting = c.keyWidthSetting;
        grid.lowestPitch = 56;
        grid.windowStart = 3072;
        grid.laneKind = 7;
        const QImage image = grab();
        int k = (H * c.keyWidthSetting + 7) / 8;
        if (k % 2) ++k;
        const GridGeometry g = gridGeometry(homeView().panels.units, grid);
        ASSERT_EQ(g.keyWidth, k);
        EXPECT_EQ(windowEnd(g, grid) - grid.windowStart, uint32_t(c.zoom * 13 * V)) << c.zoom;
        const auto x = [&](int pitch) { return (pitch - 56) * k + 3 * H + 1; };
        const auto y = [&](uint32_t t) { return int(t - 3072) / c.zoom + 6 * V; };
        for (int pitch : {56, 60, 63}) EXPECT_EQ(pitchAtX(g, grid, x(pitch) + k / 2), pitch) << c.zoom;
        EXPECT_EQ(tickAtY(g, grid, y(3072 + 10 * c.zoom)), 3072 + 10 * c.zoom);

        const int rowOfBeat = std::min(y(3072) + 2, 19 * V - 2);
        EXPECT_EQ(image.pixelColor(x(60), rowOfBeat), QColor(128, 128, 128)) << c.zoom << " " << c.keyWidthSetting;
        EXPECT_EQ(image.pixelColor(x(58), rowOfBeat), QColor(0, 0, 0)) << c.zoom;
        EXPECT_EQ(image.pixelColor(x(59), rowOfBeat), QColor(255, 255, 255)) << c.zoom;
        if (y(3168) + 2 < 19 * V) EXPECT_NE(image.pixelColor(x(58), y(3168) + 2), QColor(0, 0, 0)) << c.zoom;
        const int laneRight = 55 * H;
        if (y(3100) < 19 * V) EXPECT_EQ(image.pixelColor(laneRight - 2, y(3100)), QColor(255, 0, 0)) << c.zoom;
    }
}

TEST_F(GridEditorTest, OctaveKeysAndZoomFieldsStepThroughTheirRanges) {
    writeTrack(kGridTrack);
    openGrid();
    GridState& grid = gridState();
    grid.keyWidthSetting = 8;
    const GridGeometry g = gridGeometry(homeView().panels.units, grid);
    struct Step {
        int from;
        Qt::Key key;
        int to;
    };
    const int top = 128 - g.visiblePitches;
    for (const Step s : {Step{60, Qt::Key_Left, 48}, Step{50, Qt::Key_Left, 48}, Step{5, Qt::Key_Left, 0},
                         Step{48, Qt::Key_Right, 60}, Step{50, Qt::Key_Right, 60}, Step{top, Qt::Key_Right, top}}) {
        grid.lowestPitch = s.from;
        QTest::keyClick(client(), s.key);
        EXPECT_EQ(grid.lowestPitch, s.to) << s.from;
    }
    // Zoom field: the left button one step up the sequence, the right one down, held at the ends.
    const Rect zoom = rectOf(kGridZoomField);
    const QPoint at{(zoom.left + zoom.right) / 2, (zoom.top + zoom.bottom) / 2};
    doubleClicksOff();
    struct Click {
        int from;
        int buttons;
        int to;
    };
    for (const Click c : {Click{4, 1, 6}, Click{6, 2, 4}, Click{32, 1, 32}, Click{1, 2, 1}, Click{12, 1, 16}}) {
        grid.zoom = c.from;
        click(at, c.buttons);
        EXPECT_EQ(grid.zoom, c.to) << c.from;
    }
}

// With the right button set to increase, the grid's fields step the other way round.
TEST_F(GridEditorTest, TheFieldsFollowTheIncreasingButton) {
    writeTrack(kGridTrack);
    openGrid();
    doubleClicksOff();
    GridState& grid = gridState();
    const GridGeometry g = gridGeometry(homeView().panels.units, grid);
    const Rect zoom = rectOf(kGridZoomField), keys = rectOf(kGridKeyWidthField);
    const QPoint header{(g.laneLeft + g.laneRight) / 2, g.top + g.V + g.V / 2};
    increaseButton = kRightButton;
    const struct {
        const char* what;
        QPoint at;
        int* value;
        int from;
        int buttons;
        int to;
    } cases[] = {
        {"zoom up with the right button", {(zoom.left + zoom.right) / 2, (zoom.top + zoom.bottom) / 2}, &grid.zoom, 4, 2, 6},
        {"zoom down with the left button", {(zoom.left + zoom.right) / 2, (zoom.top + zoom.bottom) / 2}, &grid.zoom, 4, 1, 3},
        {"key width up with the right button", {(keys.left + keys.right) / 2, (keys.top + keys.bottom) / 2}, &grid.keyWidthSetting, 8, 2, 12},
        {"lane kind up with the right button", header, &grid.laneKind, 7, 2, 8},
        {"lane kind down with the left button", header, &grid.laneKind, 7, 1, 6},
    };
    for (const auto& c : cases) {
        *c.value = c.from;
        click(c.at, c.buttons);
        EXPECT_EQ(*c.value, c.to) << c.what;
    }
    increaseButton = kLeftButton;
}

// While the grid follows the playing song, Delete, Qua and Deq change nothing.
TEST_F(GridEditorTest, EditingButtonsAreInertWhileFollowing) {
    state().songMode = 0;
    writeTrack({noteOn(3080, 60), selectedNoteOff(3170, 60), noteOn(3130, 62), noteOff(3220, 62)});
    openGrid();
    const Rect play = rectOf(kPlayButton);
    click(QPoint(play.left + 8, (play.top + play.bottom) / 2), 1);
    ASSERT_TRUE(QTest::qWaitFor([] { return state().stopped.load() == 0 && editor().follow; }, 2000));
    const std::vector<Note> before = notes();
    for (int command : {5252, 5260, 5261}) {
        clickButton(button(command));
        EXPECT_EQ(notes(), before) << command;
    }
    sendMessage(window, Message::Command, kOkButton);
}

// A note without note-off cannot be selected: a left drag on it leaves the selected notes.
TEST_F(GridEditorTest, ADragOnANoteWithoutNoteOffMovesNothing) {
    writeTrack({noteOn(3072, 60), noteOn(3072, 64), selectedNoteOff(3264, 60)});
    openGrid();
    placeWindow();
    dragAfterStart(pointAt(64, 3100), pointAt(64, 3200), Qt::LeftButton);
    EXPECT_EQ(notes(), (std::vector<Note>{{3072, 60, 3264, false}, {3072, 64, 0, false}}));
    EXPECT_TRUE(poolConsistentBesideUndo(state()));
}

TEST_F(GridEditorTest, ThePencilInsertsAtThePointerWithAndWithoutSnapAndRefusesOverlaps) {
    writeTrack(kGridTrack);
    openGrid();
    placeWindow();
    gridState().lastNoteLength = 47;
    struct Insert {
        bool snap;
        int pitch;
        uint32_t tick;
        uint32_t start;
    };
    // Groove step 48: the nearest grid point, 3168 for 3172 and 3216 for 3200.
    for (const Insert c : {Insert{false, 62, 3172, 3172}, Insert{true, 64, 3172, 3168}, Insert{true, 66, 3200, 3216}}) {
        gridState().snap = c.snap;
        click(pointAt(c.pitch, c.tick), 2);
        const std::vector<Note> now = notes();
        const auto made = std::find_if(now.begin(), now.end(), [&](const Note& n) { return n.pitch == c.pitch; });
        ASSERT_NE(made, now.end()) << c.pitch;
        EXPECT_EQ(made->start, c.start) << c.pitch;
        EXPECT_EQ(made->end, c.start + 47) << c.pitch;
        // The new note alone is selected.
        EXPECT_EQ(selectedPitches(), std::vector<int>{c.pitch});
        EXPECT_TRUE(poolConsistentBesideUndo(state()));
    }
    // A note of pitch 60 from 3040 would reach into the one at 3072.
    gridState().snap = false;
    const size_t before = notes().size();
    click(pointAt(60, 3040), 2);
    EXPECT_EQ(count("Note Overlaps!"), 1);
    EXPECT_EQ(notes().size(), before);
    EXPECT_TRUE(poolConsistentBesideUndo(state()));
}

TEST_F(GridEditorTest, ClicksSelectANoteAndShiftTogglesIt) {
    writeTrack(kGridTrack);
    openGrid();
    placeWindow();
    EXPECT_EQ(selectedPitches(), std::vector<int>{58});
    click(pointAt(60, 3100), 1);
    EXPECT_EQ(selectedPitches(), std::vector<int>{60});
    EXPECT_EQ(editor().current->data1(), 60);
    click(pointAt(58, 3100), 1, Qt::ShiftModifier);
    EXPECT_EQ(selectedPitches(), (std::vector<int>{60, 58}));
    click(pointAt(60, 3100), 1, Qt::ShiftModifier);
    EXPECT_EQ(selectedPitches(), std::vector<int>{58});
    // A left click on empty space clears the selection, with Shift it keeps it.
    click(pointAt(70, 3100), 1, Qt::ShiftModifier);
    EXPECT_EQ(selectedPitches(), std::vector<int>{58});
    click(pointAt(70, 3100), 1);
    EXPECT_TRUE(selectedPitches().empty());
}

TEST_F(GridEditorTest, SelectNotesCommandsAndDeleteActOnTheSelection) {
    const Events track = {noteOn(3072, 50), noteOff(3100, 50), noteOn(3200, 60), noteOff(3250, 60),
                          noteOn(3300, 70), noteOff(3350, 70), noteOn(3400, 60), noteOff(3450, 60)};
    writeTrack(track);
    openGrid();
    struct Case {
        int command;
        std::vector<int> selectedBefore;  // by note index
        std::vector<int> pitchesAfter;
    };
    const Case cases[] = {
        {kFirstSelectNotes, {}, {50, 60, 70, 60}},
        {kFirstSelectNotes + 1, {0}, {60, 70, 60}},
        {kFirstSelectNotes + 2, {0}, {50, 70, 60}},  // following the current event, the note at 3200
        {kFirstSelectNotes + 3, {1}, {60, 60}},
        {kLastSelectNotes, {1}, {50, 60, 60}},
    };
    for (const Case& c : cases) {
        clearNoteSelection(state(), first());
        int index = 0;
        for (EventRecord* p = first(); !isChainEnd(p); p = nextEvent(state(), p)) {
            if (!isNoteOn(p)) continue;
            if (p->tick() == 3200) editor().current = p;
            if (std::find(c.selectedBefore.begin(), c.selectedBefore.end(), index++) != c.selectedBefore.end()) {
                setNoteSelected(*findNoteOff(state(), p).position, true);
            }
        }
        sendMessage(window, Message::Command, c.command);
        EXPECT_EQ(selectedPitches(), c.pitchesAfter) << c.command;
    }
    clearNoteSelection(state(), first());
    sendMessage(window, Message::Command, kLastSelectNotes);
    EXPECT_EQ(count("At least one note must be selected!"), 1);
    EXPECT_TRUE(selectedPitches().empty());

    sendMessage(window, Message::Command, kFirstSelectNotes + 3);
    EXPECT_TRUE(selectedPitches().empty());
    setNoteSelected(*findNoteOff(state(), findFirstAtOrAfter(state(), first(), 3200)).position, true);
    sendMessage(window, Message::Command, kFirstSelectNotes + 3);
    clickButton(button(5252));
    // The cursor lands on the note at 3300, which is then selected.
    EXPECT_EQ(notes(), (std::vector<Note>{{3072, 50, 3100, false}, {3300, 70, 3350, true}}));
    EXPECT_TRUE(poolConsistentBesideUndo(state()));
}

// Pitch 60 from 3072 to 3264 and pitch 120 from 3072 to 3200, both selected.
const Events kTwoSelected = {noteOn(3072, 60), noteOn(3072, 120), selectedNoteOff(3200, 120), selectedNoteOff(3264, 60)};

TEST_F(GridEditorTest, DraggingMovesTheGroupClampedByItsHighestNoteAndAltCopies) {
    writeTrack(kTwoSelected);
    openGrid();
    placeWindow();
    // Ten keys up: the note at 120 allows only seven, and the whole group moves by seven.
    dragAfterStart(pointAt(60, 3100), pointAt(70, 3100), Qt::LeftButton);
    EXPECT_EQ(notes(), (std::vector<Note>{{3072, 67, 3264, true}, {3072, 127, 3200, true}}));
    EXPECT_TRUE(poolConsistentBesideUndo(state()));
    // Down by 240 ticks with Alt: copies, the originals stay unselected.
    dragAfterStart(pointAt(67, 3100), pointAt(67, 3340), Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(notes(), (std::vector<Note>{{3072, 67, 3264, false}, {3072, 127, 3200, false}, {3312, 67, 3504, true},
                                          {3312, 127, 3440, true}}));
    EXPECT_TRUE(poolConsistentBesideUndo(state()));
    // Up past the song's start: the group stops at tick 0.
    gridState().windowStart = 0;
    gridState().zoom = 32;
    dragAfterStart(pointAt(67, 3130), pointAt(67, 0), Qt::LeftButton);
    const std::vector<Note> moved = notes();
    ASSERT_EQ(moved.size(), 4u);
    EXPECT_EQ(moved[0].start, 0u);
    EXPECT_TRUE(moved[0].selected);
    EXPECT_TRUE(poolConsistentBesideUndo(state()));
}

// With the pool nearly full the move is refused before anything changes.
TEST_F(GridEditorTest, AMoveThatMayNotFitIsRefusedAndChangesNothing) {
    writeTrack(kTwoSelected);
    // Another track takes all but five blocks.
    const uint32_t spare = 5;
    ASSERT_GT(state().freeBlocks, spare + 1);
    ASSERT_NE(storeRecords(state(), 0, 1, controllers(int((state().freeBlocks - spare) * 32 - 40), 0, 0)), nullptr);
    ASSERT_LT(state().freeBlocks, trackSlot(state(), 0, 0).blockCount + 2 * (4 / 32 + 1) + 5);
    openGrid();
    placeWindow();
    const std::vector<Note> before = notes();
    dragAfterStart(pointAt(60, 3100), pointAt(62, 3100), Qt::LeftButton);
    EXPECT_EQ(count("Not enough memory for this operation!\nIncrease the requested memory\namount with MIDI/Memory Setup."), 1);
    EXPECT_EQ(notes(), before);
    EXPECT_TRUE(poolConsistentBesideUndo(state()));
}

// While a drag holds the button the grid shows inverted frames where the notes would go;
// nothing in the chain changes until the release.
TEST_F(GridEditorTest, OutlinesFollowTheDragAndTheDraggedNoteStaysCurrent) {
    writeTrack({noteOn(3072, 60), noteOn(3072, 62), selectedNoteOff(3200, 62), selectedNoteOff(3264, 60)});
    openGrid();
    placeWindow();
    const QImage before = grab();
    const GridGeometry g = gridGeometry(homeView().panels.units, gridState());
    const Rect line = eventRowRect(homeView().panels, 0);
    auto inverted = [&](const QImage& during, int x, int y) {
        return (during.pixel(x, y) & 0xFFFFFF) == (~before.pixel(x, y) & 0xFFFFFF);
    };
    auto lineShown = [&](const QImage& image) { return image.copy(line.left, line.top, line.right - line.left, line.bottom - line.top); };
    bool checked = false;
    // Four keys up: both notes' frames four keys over, the line showing the move.
    dragAfterStart(pointAt(60, 3100), pointAt(64, 3100), Qt::LeftButton, {}, false, [&] {
        const QImage during = client()->grab().toImage();
        for (const Rect& r : {noteRect(g, gridState(), 64, 3072, 3264), noteRect(g, gridState(), 66, 3072, 3200)}) {
            const int mid = (r.top + r.bottom) / 2;
            EXPECT_TRUE(inverted(during, r.left, mid)) << "left edge at " << r.left;
            EXPECT_TRUE(inverted(during, r.right - 1, mid)) << "right edge";
            EXPECT_TRUE(inverted(during, r.left + 2, r.bottom - 1)) << "bottom edge";
            EXPECT_EQ(during.pixel(r.left + 2, mid), before.pixel(r.left + 2, mid)) << "inside";
        }
        EXPECT_NE(lineShown(during), lineShown(before));
        EXPECT_EQ(notes(), (std::vector<Note>{{3072, 60, 3264, true}, {3072, 62, 3200, true}}));
        checked = true;
        return true;
    });
    EXPECT_TRUE(checked);
    EXPECT_EQ(notes(), (std::vector<Note>{{3072, 64, 3264, true}, {3072, 66, 3200, true}}));
    ASSERT_TRUE(isNoteOn(editor().current));
    EXPECT_EQ(editor().current->data1(), 64);
    const QImage after = grab();
    const Rect placed = noteRect(g, gridState(), 64, 3072, 3264);
    EXPECT_EQ(after.pixel(placed.left, (placed.top + placed.bottom) / 2), after.pixel(placed.left + 2, (placed.top + placed.bottom) / 2))
        << "no frame left over the moved note";
    EXPECT_TRUE(poolConsistentBesideUndo(state()));

    // The length drag: one frame from the note's start to the new end.
    const QImage moved = grab();
    checked = false;
    dragAfterStart(pointAt(66, 3100), pointAt(66, 3300), Qt::RightButton, {}, false, [&] {
        const QImage during = client()->grab().toImage();
        const uint32_t length = lengthRule(uint32_t((3300 - 3072) / 4 * 4), programValues().timebase.grooveStep, false);
        const Rect r = noteRect(g, gridState(), 66, 3072, 3072 + length);
        EXPECT_EQ(during.pixel(r.left + 2, r.bottom - 1) & 0xFFFFFF, ~moved.pixel(r.left + 2, r.bottom - 1) & 0xFFFFFF);
        EXPECT_EQ(during.pixel(r.left + 2, r.bottom + 1), moved.pixel(r.left + 2, r.bottom + 1));
        checked = true;
        return true;
    });
    EXPECT_TRUE(checked);
    EXPECT_EQ(editor().current->data1(), 66);
}

TEST_F(GridEditorTest, ADragHeldBeyondTheNoteAreaScrollsAndGoesOn) {
    // A selected note at 60 in sight; one at 40 below the keys in sight.
    writeTrack({noteOn(3072, 40), noteOn(3072, 60), noteOff(3120, 40), selectedNoteOff(3264, 60)});
    openGrid();
    placeWindow();
    const GridGeometry g = gridGeometry(homeView().panels.units, gridState());
    const uint32_t shownEnd = windowEnd(g, gridState());
    // Held below the note area: the window runs on, and the note goes where the pointer is.
    const QPoint from = pointAt(60, 3100);
    dragAfterStart(from, QPoint(from.x(), g.noteBottom + g.V), Qt::LeftButton, {}, false,
                   [&] { return gridState().windowStart > shownEnd; });
    EXPECT_GT(gridState().windowStart, shownEnd);
    const std::vector<Note> afterMove = notes();
    ASSERT_EQ(afterMove.size(), 2u);
    EXPECT_EQ(afterMove[0], (Note{3072, 40, 3120, false}));
    EXPECT_GT(afterMove[1].start, shownEnd);
    EXPECT_EQ(afterMove[1].pitch, 60);
    EXPECT_EQ(afterMove[1].end - afterMove[1].start, 192u);
    EXPECT_TRUE(afterMove[1].selected);
    EXPECT_EQ(editor().current->tick(), afterMove[1].start);
    EXPECT_TRUE(poolConsistentBesideUndo(state()));

    // A rectangle held left of the note area takes the pitch range down with it.
    placeWindow();
    dragAfterStart(pointAt(50, 3010), QPoint(g.left - 3 * g.H, pointAt(50, 3100).y()), Qt::LeftButton, {}, false,
                   [] { return gridState().lowestPitch <= 36; });
    EXPECT_LE(gridState().lowestPitch, 36);
    EXPECT_EQ(selectedPitches(), std::vector<int>{40});
}

TEST_F(GridEditorTest, TheLengthDragFollowsTheLengthRuleAndAltChangesEverySelectedNote) {
    writeTrack(kTwoSelected);
    openGrid();
    placeWindow();
    gridState().snap = true;
    // Groove step 48: a dragged length of 100 ticks becomes 95.
    dragAfterStart(pointAt(60, 3100), pointAt(60, 3172), Qt::RightButton);
    EXPECT_EQ(notes(), (std::vector<Note>{{3072, 60, 3167, true}, {3072, 120, 3200, true}}));
    EXPECT_EQ(gridState().lastNoteLength, 95u);
    gridState().snap = false;
    dragAfterStart(pointAt(60, 3100), pointAt(60, 3140), Qt::RightButton, Qt::AltModifier);
    EXPECT_EQ(notes(), (std::vector<Note>{{3072, 60, 3139, true}, {3072, 120, 3139, true}}));
    EXPECT_TRUE(poolConsistentBesideUndo(state()));
    // Into the next note of the same pitch: refused, nothing changes.
    writeTrack({noteOn(3072, 60), noteOff(3100, 60), noteOn(3150, 60), noteOff(3200, 60)});
    invalidate(window);
    dragAfterStart(pointAt(60, 3090), pointAt(60, 3172), Qt::RightButton);
    EXPECT_EQ(count("Note Overlaps!"), 1);
    EXPECT_EQ(notes(), (std::vector<Note>{{3072, 60, 3100, true}, {3150, 60, 3200, false}}));
}

TEST_F(GridEditorTest, TheEraserDeletesTheNotesUnderThePointer) {
    writeTrack({noteOn(3072, 60), noteOn(3072, 62), noteOn(3072, 64), noteOn(3072, 66), noteOff(3200, 60), noteOff(3200, 62),
                selectedNoteOff(3200, 64), selectedNoteOff(3200, 66)});
    openGrid();
    placeWindow();
    // Over an unselected note: that one alone; the selection is cleared first.
    click(pointAt(60, 3100), 2, Qt::ShiftModifier);
    EXPECT_EQ(notes(), (std::vector<Note>{{3072, 62, 3200, false}, {3072, 64, 3200, false}, {3072, 66, 3200, false}}));
    EXPECT_TRUE(poolConsistentBesideUndo(state()));
    // Over a selected note: the whole selection.
    for (EventRecord* p = first(); !isChainEnd(p); p = nextEvent(state(), p)) {
        if (isNoteOff(p) && p->data1() != 62) setNoteSelected(*p, true);
    }
    click(pointAt(64, 3100), 2, Qt::ShiftModifier);
    EXPECT_EQ(notes(), (std::vector<Note>{{3072, 62, 3200, false}}));
    EXPECT_TRUE(poolConsistentBesideUndo(state()));
}

struct LaneCase {
    int kind;
    EventRecord event;  // at 3120, a groove point
    bool firstByte;     // program and channel pressure keep the value there
};

// Each lane kind: the pencil sets the value, the eraser deletes, the pencil on empty space
// inserts an event of the kind; the velocity lane takes only the finger.
TEST_F(GridEditorTest, TheLaneToolsOnEachKind) {
    const LaneCase cases[] = {
        {7, controller(3120, 7, 100), false},
        {-1, makeRecord(0xE0, 3120, 0, 100), false},
        {-2, makeRecord(0xD0, 3120, 100), true},
        {-3, makeRecord(0xC0, 3120, 100), true},
        {-4, makeRecord(0xA0, 3120, 60, 100), false},
    };
    writeTrack({noteOn(3072, 60, 100), noteOff(3300, 60)});
    openGrid();
    placeWindow();
    lane128();
    const GridGeometry g = gridGeometry(homeView().panels.units, gridState());
    // 96 pixels into the lane of 128: the value 32.
    const int x = g.laneLeft + 96;
    const int value = 32;
    const auto laneEvents = [](int kind) {
        Events found;
        for (EventRecord* p = trackSlot(state(), 0, 0).firstEvent; !isChainEnd(p); p = nextEvent(state(), p)) {
            const uint8_t type = p->status() & 0xF0;
            const bool of = kind >= 0 ? type == 0xB0 && p->data1() == kind
                                      : type == (kind == -1 ? 0xE0 : kind == -2 ? 0xD0 : kind == -3 ? 0xC0 : 0xA0);
            if (of) found.push_back(*p);
        }
        return found;
    };
    for (const LaneCase& c : cases) {
        writeTrack({noteOn(3072, 60, 100), c.event, noteOff(3300, 60)});
        gridState().laneKind = c.kind;
        invalidate(window);
        const int y = yOfTick(g, gridState(), 3120);
        click({x, y}, 2);
        Events now = laneEvents(c.kind);
        ASSERT_EQ(now.size(), 1u) << c.kind;
        EXPECT_EQ(c.firstByte ? now[0].data1() : now[0].data2(), value) << c.kind;
        click({x, y}, 2, Qt::ShiftModifier);
        EXPECT_TRUE(laneEvents(c.kind).empty()) << c.kind;
        click({x, yOfTick(g, gridState(), 3216)}, 2);
        now = laneEvents(c.kind);
        ASSERT_EQ(now.size(), 1u) << c.kind;
        EXPECT_EQ(now[0].tick(), 3216u) << c.kind;
        EXPECT_EQ(c.firstByte ? now[0].data1() : now[0].data2(), value) << c.kind;
        EXPECT_TRUE(poolConsistentBesideUndo(state())) << c.kind;
    }
    // The velocity lane: the pencil and the eraser do nothing, the finger sets the velocity.
    writeTrack({noteOn(3120, 60, 100), noteOff(3300, 60)});
    gridState().laneKind = kVelocityLane;
    const int y = yOfTick(g, gridState(), 3120);
    click({x, y}, 2);
    click({x, y}, 2, Qt::ShiftModifier);
    EXPECT_EQ(notes().size(), 1u);
    EXPECT_EQ(chainRecords(state(), first())[0].data2(), 100);
    click({x, y}, 1, Qt::ShiftModifier);
    EXPECT_EQ(chainRecords(state(), first())[0].data2(), value);
    // The header steps the kind within its range.
    gridState().laneKind = 127;
    click({(g.laneLeft + g.laneRight) / 2, g.top + 2 * g.V}, 1);
    EXPECT_EQ(gridState().laneKind, 127);
    click({(g.laneLeft + g.laneRight) / 2, g.top + 2 * g.V}, 2);
    EXPECT_EQ(gridState().laneKind, 126);
}

TEST_F(GridEditorTest, QuaAndDeqActOnTheSelectedNotesOnly) {
    // Groove step 48: 3080 and 3130 are off the grid; only 3080 is selected.
    writeTrack({noteOn(3080, 60), noteOn(3130, 62), selectedNoteOff(3170, 60), noteOff(3220, 62)});
    openGrid();
    clickButton(button(5260));
    EXPECT_EQ(notes(), (std::vector<Note>{{3072, 60, 3162, true}, {3130, 62, 3220, false}}));
    clickButton(button(5261));
    EXPECT_EQ(notes(), (std::vector<Note>{{3080, 60, 3170, true}, {3130, 62, 3220, false}}));
    clearNoteSelection(state(), first());
    clickButton(button(5260));
    EXPECT_EQ(count("No events selected!"), 1);
    EXPECT_TRUE(poolConsistentBesideUndo(state()));
}

TEST_F(GridEditorTest, TheSelectionRectangleSelectsAndWithShiftDeselects) {
    // Pitches 60 to 64 at 3072..3120; 66 is outside the keys, the one at 3400 outside the time.
    writeTrack({noteOn(3072, 60), noteOn(3072, 62), noteOn(3072, 64), noteOn(3072, 66), noteOff(3120, 60),
                noteOff(3120, 62), noteOff(3120, 64), noteOff(3120, 66), noteOn(3400, 62), noteOff(3450, 62)});
    openGrid();
    placeWindow();
    dragAfterStart(pointAt(60, 3010), pointAt(64, 3100), Qt::LeftButton);
    EXPECT_EQ(selectedPitches(), (std::vector<int>{60, 62, 64}));
    EXPECT_EQ(editor().current->data1(), 60);
    // With Shift: the selected notes inside are deselected, the rest stays.
    dragAfterStart(pointAt(62, 3010), pointAt(66, 3100), Qt::LeftButton, Qt::ShiftModifier, true);
    EXPECT_EQ(selectedPitches(), (std::vector<int>{60, 66}));
}

TEST_F(GridEditorTest, ThePlayingSongMovesTheWindowOn) {
    // The library's block outlives a program started earlier in this process.
    state().songMode = 0;
    writeTrack(kGridTrack);
    openGrid();
    gridState().zoom = 1;
    gridState().windowStart = 3072;
    const uint32_t end = 3072 + 13 * uint32_t(homeView().panels.units.V);
    const Rect play = rectOf(kPlayButton);
    click(QPoint(play.left + 8, (play.top + play.bottom) / 2), 1);
    ASSERT_TRUE(QTest::qWaitFor([] { return state().stopped.load() == 0; }, 2000));
    // At zoom 1 the window is 13 rows of ticks: the song leaves it within a second.
    EXPECT_TRUE(QTest::qWaitFor([&] { return gridState().windowStart >= end; }, 4000));
    EXPECT_LE(gridState().windowStart, state().position.load());
    sendMessage(window, Message::Command, kOkButton);
}

TEST_F(GridEditorTest, TheBorderDragKeepsTheNoteAreaBetweenHalfAndAllOfTheGrid) {
    writeTrack(kGridTrack);
    openGrid();
    const int H = homeView().panels.units.H;
    GridState& grid = gridState();
    grid.noteAreaWidth = 40 * H;
    const int y = gridGeometry(homeView().panels.units, grid).noteTop + 20;
    const int border = 3 * H + 40 * H - 1;
    dragAfterStart({border + 2, y}, {border + 2 - 5 * H, y}, Qt::LeftButton);
    EXPECT_EQ(grid.noteAreaWidth, 35 * H);
    dragAfterStart({border + 2 - 5 * H, y}, {2 * H, y}, Qt::LeftButton);
    EXPECT_EQ(grid.noteAreaWidth, 26 * H);
    dragAfterStart({3 * H + 26 * H + 1, y}, {70 * H, y}, Qt::LeftButton);
    EXPECT_EQ(grid.noteAreaWidth, 52 * H);
}

TEST_F(GridEditorTest, TheKeyUnderThePointerIsMarkedInTheKeyboard) {
    writeTrack(kGridTrack);
    openGrid();
    placeWindow();
    grab();
    const GridGeometry g = gridGeometry(homeView().panels.units, gridState());
    // Low in the strip, where C is a white key.
    const QPoint key(noteLeftX(g, gridState(), 60) + 1, g.noteTop - 3);
    EXPECT_EQ(client()->grab().toImage().pixelColor(key), QColor(255, 255, 255));
    QTest::mouseMove(client(), pointAt(60, 3100));
    EXPECT_TRUE(QTest::qWaitFor([&] { return client()->grab().toImage().pixelColor(key) == QColor(0, 0, 0); }, 2000));
    QTest::mouseMove(client(), pointAt(64, 3100));
    EXPECT_TRUE(QTest::qWaitFor([&] { return client()->grab().toImage().pixelColor(key) == QColor(255, 255, 255); }, 2000));
}

TEST_F(GridEditorTest, ScreenshotsOfAnImportedSong) {
    if (!importPackagedSong()) GTEST_SKIP() << "planetblupi-music-midi is not installed";
    openGrid();
    // Every other note selected.
    bool pick = false;
    EventRecord* firstNote = nullptr;
    EventRecord* first = trackSlot(state(), state().currentPattern, state().currentTrack).firstEvent;
    for (EventRecord* p = first; !isChainEnd(p); p = nextEvent(state(), p)) {
        if (!isNoteOn(p)) continue;
        if (!firstNote) firstNote = p;
        const NoteOffSearch off = findNoteOff(state(), p);
        if (off.found && (pick = !pick)) setNoteSelected(*off.position, true);
    }
    ASSERT_NE(firstNote, nullptr);
    GridState& grid = gridState();
    grid.lowestPitch = std::max(0, firstNote->data1() - 18);
    grid.windowStart = firstNote->tick() - firstNote->tick() % 192;
    grid.noteAreaWidth = 0;
    const int H = homeView().panels.units.H, V = homeView().panels.units.V;
    // Each note of the track inside the window shows at its key's column from the grid's left
    // edge (3 H) and its tick's row from the note area's top (6 V): mid grey, or black when
    // selected; the pixel beside a note's key on the left, between keys, stays white.
    const auto expectNotesOnScreen = [&](const char* picture, int zoom, int keyWidthSetting, int keyWidth) {
        grid.zoom = zoom;
        grid.keyWidthSetting = keyWidthSetting;
        screenshot(picture);
        const QImage image = client()->grab().toImage();
        const int keys = (52 * H * 3 / 4) / keyWidth;
        const uint32_t end = grid.windowStart + uint32_t(zoom * 13 * V);
        int shown = 0;
        for (const Note& note : notes()) {
            if (note.pitch < grid.lowestPitch || note.pitch >= grid.lowestPitch + keys) continue;
            if (note.start < grid.windowStart || note.start >= end || (note.end - note.start) / zoom < 4) continue;
            const int x = (note.pitch - grid.lowestPitch) * keyWidth + 3 * H + 1;
            const int y = int(note.start - grid.windowStart) / zoom + 6 * V + 2;
            if (y >= 19 * V - 2) continue;
            const QColor colour = image.pixelColor(x + 1, y);
            EXPECT_TRUE(colour == QColor(128, 128, 128) || colour == QColor(0, 0, 0))
                << picture << ": pitch " << note.pitch << " at " << note.start << " is " << colour.name().toStdString();
            if (colour == (note.selected ? QColor(128, 128, 128) : QColor(0, 0, 0))) {
                // Another note may cover it; only one of the other kind at the same key can.
                bool covered = false;
                for (const Note& other : notes()) {
                    covered = covered || (other.pitch == note.pitch && other.selected != note.selected &&
                                          other.start <= note.start && other.end > note.start);
                }
                EXPECT_TRUE(covered) << picture << ": pitch " << note.pitch << " at " << note.start;
            }
            ++shown;
        }
        EXPECT_GE(shown, 3) << picture << ": the window shows the song's notes";
    };
    grid.laneKind = -5;
    expectNotesOnScreen("grid_imported_zoom4.png", 4, 8, (H * 8 + 7) / 8 + ((H * 8 + 7) / 8 & 1));
    grid.laneKind = 7;
    expectNotesOnScreen("grid_imported_zoom16.png", 16, 6, (H * 6 + 7) / 8 + ((H * 6 + 7) / 8 & 1));
}

// Port A on a loopback device, so the previews of a lane drag are heard.
class GridLaneTest : public GridEditorTest {
protected:
    void beforeStart() override { writeLoopbackSettings(false); }

    // The known window with a lane of 128 pixels, whatever an earlier test left.
    static void placeWindowAndLane(int kind) {
        placeWindow();
        lane128();
        gridState().laneKind = kind;
    }
    // The length and colour of the bar growing leftwards from the lane's right edge in row y.
    struct Bar {
        int length;
        QColor colour;
    };
    static Bar barAt(const QImage& image, const GridGeometry& g, int y) {
        const QColor colour = image.pixelColor(g.laneRight - 1, y);
        int x = g.laneRight - 1;
        while (x > g.laneLeft && image.pixelColor(x - 1, y) == colour) --x;
        return {g.laneRight - x, colour};
    }
    // The last message of that kind sent to port A, as (kind, first data byte, second) or empty.
    static std::vector<int> lastHeard(uint8_t kind) {
        std::vector<int> heard;
        for (const auto& sent : midi::loopback::sentMessages()) {
            if (sent.device != "Loop A" || sent.bytes.size() != 3 || (sent.bytes[0] & 0xF0) != kind) continue;
            if (kind == 0x90 && sent.bytes[2] == 0) continue;
            heard = {kind, sent.bytes[1], sent.bytes[2]};
        }
        return heard;
    }
};

// A pencil drag down the volume lane through three rows: each row the pointer passes takes
// the value of the pointer's x there, the event between them keeps its own, the last one
// touched is current and heard, and the lane shows the new bars (the longer old ones cleared)
// without the rest of the window being drawn again.
TEST_F(GridLaneTest, APencilDragSetsTheRowsItPassesAndRedrawsThemAlone) {
    writeTrack({noteOn(3000, 60), controller(3072, 7, 110), controller(3120, 7, 20), controller(3168, 7, 120),
                controller(3264, 7, 126), noteOff(3700, 60)});
    openGrid();
    placeWindowAndLane(7);
    const GridGeometry g = gridGeometry(homeView().panels.units, gridState());
    const auto y = [&](uint32_t t) { return yOfTick(g, gridState(), t); };
    // From high on the left to low on the right (16, 48 and 80 pixels into the lane of 128);
    // the fixture's drag passes the row of 3168 half-way.
    const QPoint from{g.laneLeft + 16, y(3072)}, to{g.laneLeft + 80, y(3264)};
    const QPoint half{(from.x() + to.x()) / 2, (from.y() + to.y()) / 2};
    ASSERT_EQ(half.y(), y(3168));
    // The bars in the lane of 128 are 125 × value / 128 pixels long, rounded down.
    struct Row {
        uint32_t tick;
        int value;
        int length;
        QColor colour;
    };
    const Row rows[] = {
        {3072, 112, 109, QColor(255, 0, 0)},
        {3120, 20, 19, QColor(255, 128, 0)},
        {3168, 80, 78, QColor(255, 0, 0)},
        {3264, 48, 46, QColor(255, 128, 0)},
    };
    // Red above 64, orange below; the old bars of 3168 (120) and 3264 (126) were longer.
    grab();
    // A mark in the lane far below the drag: drawing the whole grid again would wipe it.
    const Rect mark{g.laneLeft + 2, y(3600), g.laneLeft + 6, y(3600) + 2};
    Canvas* canvas = windowCanvas(window);
    fillRect(canvas, mark, Color{0, 0, 255});
    releaseCanvas(canvas);
    midi::loopback::clearSent();

    dragAfterStart(from, to, Qt::RightButton);

    Events volumes;
    for (const EventRecord& record : chainRecords(state(), first())) {
        if ((record.status() & 0xF0) == 0xB0) volumes.push_back(record);
    }
    ASSERT_EQ(volumes.size(), std::size(rows));
    for (size_t i = 0; i < volumes.size(); ++i) {
        EXPECT_EQ(volumes[i].tick(), rows[i].tick);
        EXPECT_EQ(volumes[i].data2(), rows[i].value) << rows[i].tick;
    }
    ASSERT_NE(editor().current, nullptr);
    EXPECT_EQ(editor().current->tick(), 3264u);
    EXPECT_EQ(editor().current->status() & 0xF0, 0xB0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return lastHeard(0xB0) == std::vector<int>{0xB0, 7, rows[3].value}; }, 2000));
    EXPECT_TRUE(poolConsistentBesideUndo(state()));

    const QImage image = client()->grab().toImage();
    for (const Row& row : rows) {
        const Bar bar = barAt(image, g, y(row.tick));
        EXPECT_EQ(bar.colour, row.colour) << row.tick;
        EXPECT_EQ(bar.length, row.length) << row.tick;
    }
    EXPECT_EQ(image.pixelColor(mark.left, mark.top), QColor(0, 0, 255));
}

// A finger drag in the velocity lane: the notes' velocities follow the pointer, the note last
// touched sounds with its new velocity, and the velocity line inside the first note shrinks.
TEST_F(GridLaneTest, AFingerDragInTheVelocityLaneSoundsTheNoteLastTouched) {
    writeTrack({noteOn(3072, 60, 100), noteOn(3264, 64, 100), noteOff(3300, 60), noteOff(3400, 64)});
    openGrid();
    placeWindowAndLane(kVelocityLane);
    const GridGeometry g = gridGeometry(homeView().panels.units, gridState());
    // 96 and 32 pixels into the lane of 128: velocities 32 and 96.
    const QPoint from{g.laneLeft + 96, yOfTick(g, gridState(), 3072)};
    const QPoint to{g.laneLeft + 32, yOfTick(g, gridState(), 3264)};
    ASSERT_GE(g.keyWidth, 5);
    // The velocity line runs down the middle of the note from its top, velocity/128 of its height.
    const int lineX = noteLeftX(g, gridState(), 60) + (g.keyWidth - 2) / 2;
    const int top = from.y(), height = yOfTick(g, gridState(), 3300) - top;
    const int newLine = height * 32 / 128;
    ASSERT_LT(newLine + 2, height * 100 / 128);
    grab();
    midi::loopback::clearSent();
    dragAfterStart(from, to, Qt::LeftButton, Qt::ShiftModifier, true);
    const Events records = chainRecords(state(), first());
    ASSERT_TRUE(isNoteOn(&records[0]) && isNoteOn(&records[1]));
    EXPECT_EQ(records[0].data2(), 32);
    EXPECT_EQ(records[1].data2(), 96);
    EXPECT_EQ(editor().current->data1(), 64);
    EXPECT_TRUE(QTest::qWaitFor([&] { return lastHeard(0x90) == std::vector<int>{0x90, 64, 96}; }, 2000));
    EXPECT_TRUE(poolConsistentBesideUndo(state()));
    const QImage image = client()->grab().toImage();
    EXPECT_EQ(image.pixelColor(lineX, top + 1), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(lineX, top + newLine + 2), QColor(128, 128, 128));
}

// While recording a lane drag that would change the track is refused once, however many rows
// it passes, and changes nothing; the magnifying glass still makes an event current.
TEST_F(GridLaneTest, WhileRecordingALaneDragIsRefusedOnceAndChangesNothing) {
    const Events track = {noteOn(3072, 60, 100), controller(3072, 7, 100), controller(3168, 7, 100), noteOff(3300, 60)};
    writeTrack(track);
    openGrid();
    placeWindowAndLane(7);
    const GridGeometry g = gridGeometry(homeView().panels.units, gridState());
    const int x = (g.laneLeft + g.laneRight) / 2;
    // The drag passes the row of 3120 half-way.
    const QPoint top{x, yOfTick(g, gridState(), 3072)}, bottom{x, yOfTick(g, gridState(), 3168)};
    state().recording.store(1);
    struct Refused {
        int kind;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        int boxes;
    };
    // The pencil in the volume lane and the finger in the velocity lane; the eraser does
    // nothing there, so it asks nothing.
    const Refused cases[] = {{7, Qt::RightButton, {}, 1},
                             {kVelocityLane, Qt::LeftButton, Qt::ShiftModifier, 1},
                             {kVelocityLane, Qt::RightButton, Qt::ShiftModifier, 0}};
    for (const Refused& c : cases) {
        asked.clear();
        gridState().laneKind = c.kind;
        dragAfterStart(top, bottom, c.button, c.modifiers, true);
        EXPECT_EQ(count("Can't do this while recording!"), c.boxes) << c.kind << " " << c.button;
        EXPECT_TRUE(sameRecords(chainRecords(state(), first()), track)) << c.kind << " " << c.button;
    }
    gridState().laneKind = 7;
    dragAfterStart(top, bottom, Qt::LeftButton);
    ASSERT_NE(editor().current, nullptr);
    EXPECT_EQ(editor().current->tick(), 3168u);
    EXPECT_EQ(editor().current->data1(), 7);
    state().recording.store(0);
}

// The header steps the lane kind up with the left button and down with the right one, and the
// lane then shows the bars of its new kind only.
TEST_F(GridLaneTest, TheHeaderStepsTheKindAndTheLaneShowsItsBars) {
    writeTrack({noteOn(3000, 60), controller(3100, 7, 100), controller(3200, 8, 100), noteOff(3700, 60)});
    openGrid();
    placeWindowAndLane(7);
    const GridGeometry g = gridGeometry(homeView().panels.units, gridState());
    const QPoint header{(g.laneLeft + g.laneRight) / 2, g.top + 2 * g.V};
    const auto bar = [&](const QImage& image, uint32_t tick) {
        return image.pixelColor(g.laneRight - 2, yOfTick(g, gridState(), tick)) == QColor(255, 0, 0);
    };
    grab();
    struct Step {
        int buttons;
        int kind;
        bool bar3100;
        bool bar3200;
    };
    for (const Step s : {Step{1, 8, false, true}, Step{2, 7, true, false}}) {
        click(header, s.buttons);
        EXPECT_EQ(gridState().laneKind, s.kind);
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar(client()->grab().toImage(), 3200) == s.bar3200; }, 2000)) << s.kind;
        EXPECT_EQ(bar(client()->grab().toImage(), 3100), s.bar3100) << s.kind;
    }
}

struct CursorStep {
    int move;  // Qt key, or 0 / 1 for a click on the up / down arrow field
    bool shift;
    uint32_t currentTick;
    std::vector<int> selected;
    int lowestPitch;
};

// A one-row move selects the new current note (Shift adds it to the selection) and moves the
// pitch range by octaves until the note shows; other events only clear the selection.
TEST_F(GridEditorTest, UpAndDownSelectTheCurrentNoteAndBringItsPitchIntoSight) {
    // Pitch 100 is far above the thirteen keys from 48, pitch 20 far below.
    writeTrack({noteOn(3072, 60), noteOn(3100, 100), noteOn(3130, 20), controller(3140, 7, 100), noteOff(3200, 60),
                noteOff(3210, 100), noteOff(3220, 20), noteOn(9000, 64), noteOff(9100, 64)});
    openGrid();
    placeWindow();
    GridState& grid = gridState();
    const int H = homeView().panels.units.H;
    grid.keyWidthSetting = 16;
    grid.noteAreaWidth = 26 * H;
    ASSERT_EQ(gridGeometry(homeView().panels.units, grid).visiblePitches, 13);
    click(pointAt(60, 3080), 1);
    ASSERT_EQ(editor().current->tick(), 3072u);
    const Rect up = rectOf(kArrowUpField), down = rectOf(kArrowDownField);
    const CursorStep steps[] = {
        {Qt::Key_Up, false, 3072, {60}, 48},  // nothing before the first event
        {Qt::Key_Down, false, 3100, {100}, 96},
        {Qt::Key_Down, true, 3130, {100, 20}, 12},
        {Qt::Key_Down, true, 3140, {100, 20}, 12},  // a controller adds nothing
        {1, false, 3200, {}, 12},                   // a note off only clears
        {0, false, 3140, {}, 12},
        {0, true, 3130, {20}, 12},
        {0, true, 3100, {100, 20}, 96},
        {Qt::Key_Up, false, 3072, {60}, 60},
    };
    for (const CursorStep& s : steps) {
        const int painted = shell().paintCount;
        const Qt::KeyboardModifiers modifiers = s.shift ? Qt::ShiftModifier : Qt::NoModifier;
        if (s.move > 1) {
            QTest::keyClick(client(), Qt::Key(s.move), modifiers);
        } else {
            const Rect arrow = s.move == 0 ? up : down;
            click({(arrow.left + arrow.right) / 2, (arrow.top + arrow.bottom) / 2}, 1, modifiers);
        }
        // The repaint the move asks for keeps the cursor where the move put it.
        if (&s != &steps[0]) ASSERT_TRUE(QTest::qWaitFor([&] { return shell().paintCount > painted; }, 2000));
        EXPECT_EQ(editor().current->tick(), s.currentTick) << s.currentTick;
        EXPECT_EQ(selectedPitches(), s.selected) << s.currentTick;
        EXPECT_EQ(grid.lowestPitch, s.lowestPitch) << s.currentTick;
        EXPECT_EQ(grid.windowStart, 3000u) << s.currentTick;
    }
    // Out of the window in time: the window goes to the note and back.
    const GridGeometry g = gridGeometry(homeView().panels.units, grid);
    editor().current = findFirstAtOrAfter(state(), first(), 3220);
    for (const uint32_t t : {9000u, 3220u}) {
        QTest::keyClick(client(), t == 9000 ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(editor().current->tick(), t);
        EXPECT_LE(grid.windowStart, t);
        EXPECT_GT(windowEnd(g, grid), t);
    }
    EXPECT_TRUE(selectedPitches().empty());
}

// "Delete" removes the selected notes, or the current event when none is selected, then
// selects the note the cursor lands on.
TEST_F(GridEditorTest, DeleteSelectsTheNoteAtTheNewCurrentEvent) {
    const Events track = {noteOn(3072, 60), noteOff(3100, 60), noteOn(3200, 62), noteOff(3250, 62), noteOn(3300, 64),
                          noteOff(3350, 64)};
    struct DeleteCase {
        std::vector<int> selectedBefore;  // by note index
        std::vector<Note> after;
    };
    const DeleteCase cases[] = {
        {{}, {{3200, 62, 3250, true}, {3300, 64, 3350, false}}},
        {{1}, {{3072, 60, 3100, false}, {3300, 64, 3350, true}}},
    };
    for (const DeleteCase& c : cases) {
        writeTrack(track);
        if (programValues().view != View::editor) openGrid();
        int index = 0;
        for (EventRecord* p = first(); !isChainEnd(p); p = nextEvent(state(), p)) {
            if (!isNoteOn(p)) continue;
            if (index == 0) editor().current = p;
            if (std::find(c.selectedBefore.begin(), c.selectedBefore.end(), index++) != c.selectedBefore.end()) {
                setNoteSelected(*findNoteOff(state(), p).position, true);
            }
        }
        editor().keepCurrent = true;
        const int painted = shell().paintCount;
        clickButton(button(5252));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shell().paintCount > painted; }, 2000));
        EXPECT_EQ(notes(), c.after);
        ASSERT_TRUE(isNoteOn(editor().current));
        EXPECT_EQ(editor().current->tick(), c.after[0].selected ? c.after[0].start : c.after[1].start);
        EXPECT_TRUE(poolConsistentBesideUndo(state()));
    }
}

struct TypedZoom {
    int field;
    const char* typed;  // "" cancels the box
    int to;
};

// A double click on the zoom or key width field opens a two-digit box; the value typed is
// clamped and snapped down to the sequence, and the single click of the pair steps nothing.
TEST_F(GridEditorTest, TheZoomFieldsTakeATypedValueClampedAndSnappedToTheirSequence) {
    writeTrack(kGridTrack);
    openGrid();
    ASSERT_TRUE(programValues().preferences.allowDoubleClicks);
    GridState& grid = gridState();
    const auto middle = [](int field) {
        const Rect r = rectOf(field);
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    const TypedZoom cases[] = {
        {kGridZoomField, "5", 4},       {kGridZoomField, "40", 32},      {kGridZoomField, "0", 1},
        {kGridZoomField, "", 8},        {kGridKeyWidthField, "2", 4},    {kGridKeyWidthField, "13", 12},
        {kGridKeyWidthField, "", 8},
    };
    for (const TypedZoom& c : cases) {
        grid.zoom = 8;
        grid.keyWidthSetting = 8;
        const int boxes = count("DOUBLECLICKBOX");
        typed = c.typed;
        // The second press comes a while after the first, as a hand makes it.
        QTest::mouseMove(client(), middle(c.field));
        QTest::mouseClick(client(), Qt::LeftButton, {}, middle(c.field));
        QTest::qWait(60);
        QTest::mouseDClick(client(), Qt::LeftButton, {}, middle(c.field));
        QTest::qWait(doubleClickTime() + 100);
        EXPECT_EQ(count("DOUBLECLICKBOX"), boxes + 1) << c.typed;
        EXPECT_EQ(c.field == kGridZoomField ? grid.zoom : grid.keyWidthSetting, c.to) << c.field << " " << c.typed;
        EXPECT_EQ(c.field == kGridZoomField ? grid.keyWidthSetting : grid.zoom, 8) << c.field << " " << c.typed;
    }
    // A single click still steps, once the time for a second click has passed. The button is
    // let go at once: held past the wait, it would go on stepping at every tick.
    QTest::mouseMove(client(), middle(kGridZoomField));
    QTest::mouseClick(client(), Qt::LeftButton, {}, middle(kGridZoomField));
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid.zoom != 8; }, 2000));
    QTest::qWait(doubleClickTime() + 100);
    EXPECT_EQ(grid.zoom, 12);
}

struct Hover {
    QPoint at;
    CursorKind cursor;
};

// Without the left button the move cursor shows over the note area and the border zone beside
// it, the arrow elsewhere and once the grid is closed; with the left button down it stays.
TEST_F(GridEditorTest, TheMoveCursorShowsOverTheNoteAreaAndTheBorder) {
    writeTrack(kGridTrack);
    openGrid();
    placeWindow();
    const int H = homeView().panels.units.H;
    gridState().noteAreaWidth = 40 * H;
    const GridGeometry g = gridGeometry(homeView().panels.units, gridState());
    const int border = g.laneLeft - 1;
    const int inside = g.noteTop + 20;
    const Hover hovers[] = {
        {pointAt(60, 3100), CursorKind::Move},
        {{(g.laneLeft + g.laneRight) / 2, inside}, CursorKind::Arrow},  // the lane
        {{border + kBorderZone, g.noteTop - g.V}, CursorKind::Move},     // the border zone, beside the strip
        {{border + kBorderZone + 1, inside}, CursorKind::Arrow},
        {{noteLeftX(g, gridState(), 60), g.noteTop - 3}, CursorKind::Arrow},  // the keyboard strip
        {{border - 1, g.noteBottom - 1}, CursorKind::Move},
        {{border - 1, g.noteBottom + 1}, CursorKind::Arrow},
    };
    for (const Hover& h : hovers) {
        QTest::mouseMove(client(), h.at);
        EXPECT_TRUE(QTest::qWaitFor([&] { return windowCursor(window) == h.cursor; }, 2000)) << h.at.x() << "," << h.at.y();
    }
    // Pressed on the editor's frame left of the grid, then moved over the note area held.
    const QPoint frame(2 * H + H / 2, inside);
    QTest::mouseMove(client(), frame);
    QTest::mousePress(client(), Qt::LeftButton, {}, frame);
    QTest::mouseMove(client(), pointAt(60, 3100));
    EXPECT_EQ(windowCursor(window), CursorKind::Arrow);
    QTest::mouseRelease(client(), Qt::LeftButton, {}, pointAt(60, 3100));
    QTest::mouseMove(client(), pointAt(62, 3100));
    EXPECT_TRUE(QTest::qWaitFor([&] { return windowCursor(window) == CursorKind::Move; }, 2000));
    clickButton(button(5250));
    ASSERT_EQ(programValues().view, View::home);
    QTest::mouseMove(client(), pointAt(60, 3100));
    EXPECT_TRUE(QTest::qWaitFor([&] { return windowCursor(window) == CursorKind::Arrow; }, 2000));
}

}  // namespace

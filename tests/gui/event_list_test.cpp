// The event list editor and the tempo and signature editors in the upper area of the real
// main window: the row of every event kind, the cursor, filters and the greyed commands.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <string>
#include <vector>

#include "editors/event_list/event_list.h"
#include "editors/home/home_view.h"
#include "drawing/main_layout.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/window.h"
#include "platform/ui/dialog.h"
#include "program/program_values.h"
#include "resources/command_ids.h"
#include "resources/value_dialog_templates.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "tests/gui/program_window_fixture.h"
#include "tests/gui/setup_dialog_driving.h"
#include "tests/gui/track_checks.h"
#include "tests/gui/typing.h"
#include "tests/support/chain_fixture.h"
#include "tests/support/pool_checker.h"
#include "transport/engine_control.h"

namespace {

constexpr uint8_t kYamahaSysex[] = {0x43, 0x10, 0x4C, 0x00, 0xF7};

// One of each kind, with the row the list shows for it (4/4, groove step 48).
struct KindRow {
    // Each kind's events; most kinds need one record, while sysex and text events are built by
    // helpers that may return several records.
    Events records;
    // The exact text shownRows must give for the kind, compared whole, so each column's padding
    // counts.
    const char* row;
};

// Returns a fresh list on each call, in rising tick order, so writeKinds can join the records into
// one sorted track. Bar one starts at 3072, so the first note reads 1 1 1 1. Bars are 768 ticks,
// beats 192 and groove units 48, and positions count from 1. For example, 3200 is 128 ticks in:
// two units of 48 plus 32 ticks gives unit 3, tick 33. The first note's note off lies 192 ticks
// on, shown as length 1 0 0. A note on with velocity 0 reads Off, and a note with no note off
// reads Missing.
std::vector<KindRow> kindRows() {
    return {
        {{noteOn(3072, 60, 100)}, "   1  1  1  1 Note      1   C4 100        1  0  0   "},
        {{makeRecord(0xA1, 3100, 0, 50)}, "   1  1  1 29 P-Press   2  C-1  50                  "},
        {{controller(3200, 7, 100)}, "   1  1  3 33 Control   1    7 100     Volume       "},
        {{noteOff(3264, 60)}, "   1  2  1  1 Note Off  1   C4  64                  "},
        {{makeRecord(0xC4, 3264, 5)}, "   1  2  1  1 Program   5    5                      "},
        {{makeRecord(0xD0, 3400, 33)}, "   1  2  3 41 C-Press   1   33                      "},
        {{makeRecord(0xE2, 3456, 0, 64)}, "   1  3  1  1 PitchWh   3    0  64                  "},
        {sysexRecords(3552, kYamahaSysex), "   1  3  3  1 Sys Ex        67  16    Yamaha        "},
        {textRecords(3648, "Hello world"), "   1  4  1  1 Text     Hello world                  "},
        {{noteOn(3840, 61, 0)}, "   2  1  1  1 Note      1  C#4 Off                  "},
        {{noteOn(4032, 72, 90)}, "   2  2  1  1 Note      1   C5  90     Missing      "},
    };
}

// Runs the real main window with a song loaded by ProgramWindowFixture. The helpers below write
// track 0, open the list with a key, click its cells and read back the shown rows and the stored
// chain. Modal boxes are answered by answer(), using the members set by each test.
class EventListTest : public ProgramWindowFixture {
protected:
    // Sends boxes this test cares about to its own answers and passes every other box on to the
    // fixture's default handling.
    ModalAnswer answer(const ModalRequest& request) override {
        // The single note off question is answered with yesNoAnswer, which is No unless a test
        // changes it, so by default such a record stays.
        if (request.text == "Delete single note off?") return {yesNoAnswer, {}, {}};
        // The sysex edit box, which also edits text events, is driven by answerSysEditBox.
        if (request.kind == ModalKind::Dialog && request.text == "SysEditBox") return answerSysEditBox(request.dialog);
        return ProgramWindowFixture::answer(request);
    }

    // Shows what the box held, then types the next text and presses OK, or Cancel when no
    // text is left.
    ModalAnswer answerSysEditBox(Dialog* dialog) {
        // Records the heading, the field text and its selection each time the box appears,
        // including each reopening after a refused entry, so tests can index the appearances in
        // order.
        boxHeadings.push_back(itemText(dialog, kSysEditHeading));
        boxTexts.push_back(itemText(dialog, kSysEditField));
        boxSelections.push_back(itemSelection(dialog, kSysEditField));
        // A one-character selection at position 2 is where a refused blank-separated entry is
        // marked, so this appearance is also saved as a picture.
        if (boxSelections.back().start == 2 && boxSelections.back().length == 1) {
            saveDialogScreenshot("Tavelo", "sysex_box_fault.png");
        }
        // With nothing queued the box is cancelled, so tests end a reopening loop simply by
        // queueing one text fewer than the box asks for.
        if (boxTyped.empty()) {
            pressDialogButton(dialog, 2);
            return {2, {}, {}};
        }
        // Tests that set boxTypedByKeys have the text typed into the shown edit field, not set on
        // the item directly.
        if (boxTypedByKeys) return typeIntoBox(dialog);
        // Takes the oldest queued text first; a refused entry makes the program open the box
        // again, and the next text answers that appearance.
        setItemText(dialog, kSysEditField, boxTyped.front());
        boxTyped.erase(boxTyped.begin());
        pressDialogButton(dialog, 1);
        return {1, {}, {}};
    }
    // Types the texts key by key, as a person does, OK after each; a text the box refuses
    // while it stays open is followed by the next one, and Cancel when none is left.
    ModalAnswer typeIntoBox(Dialog* dialog) {
        // Finds the visible dialog window and its line edit; without one the box is cancelled at
        // once.
        QDialog* shown = showDialogWindow("Tavelo");
        auto* edit = shown ? shown->findChild<QLineEdit*>() : nullptr;
        if (!edit) return {2, {}, {}};
        // Keeps typing while texts remain and the box stays open, because a refused text leaves
        // this same dialog open instead of ending it.
        while (!boxTyped.empty() && !dialogEnded(dialog)) {
            typeOver(edit, QString::fromUtf8(boxTyped.front().c_str()));
            boxTyped.erase(boxTyped.begin());
            pressDialogButton(dialog, 1);
            // An accepted text ends the dialog, and nothing more is recorded.
            if (dialogEnded(dialog)) break;
            // Still open means the text was refused, so the selection now marking the first
            // character that can't be held is recorded.
            boxSelections.push_back(itemSelection(dialog, kSysEditField));
            saveDialogScreenshot("Tavelo", "text_event_refused.png");
        }
        // Closes a box that refused every queued text.
        if (!dialogEnded(dialog)) pressDialogButton(dialog, 2);
        return {1, {}, {}};
    }
    // Texts to give the box, used front first; each test sets it before the double click that
    // opens the box.
    std::vector<std::string> boxTyped;
    bool boxTypedByKeys = false;
    std::vector<std::string> boxHeadings;
    std::vector<std::string> boxTexts;
    std::vector<TextSelection> boxSelections;
    // The default No keeps a lone note off; the delete test switches it to Yes for its second
    // part.
    int yesNoAnswer = kIdNo;

    // Puts every kind from kindRows on track 0 as one chain.
    void writeKinds() {
        Events all;
        for (const KindRow& kind : kindRows()) all.insert(all.end(), kind.records.begin(), kind.records.end());
        writeTrack(0, all);
    }

    // Makes the track current before storing, so the E key opens this track; a failed store ends
    // only this helper, and the calling test goes on.
    void writeTrack(int track, const Events& records) {
        state().currentTrack = int16_t(track);
        ASSERT_TRUE(storeRecords(state(), state().currentPattern, track, records));
    }

    // Waits up to two seconds for the editor view, then lets drawing settle. The same key opens
    // the list on each pass of the case loops, after press(5250) closed it.
    void openWithKey(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(client(), key, modifiers);
        ASSERT_TRUE(QTest::qWaitFor([] { return programValues().view == View::editor; }, 2000));
        QTest::qWait(50);
    }

    static EventListEditor& editor() { return eventListEditor(); }
    // Buttons are indexed from kFirstEditorButton; a null entry means the current editor kind has
    // no such button, as the tempo and signature tests check.
    static PushButton* button(int command) { return editor().buttons[command - kFirstEditorButton]; }
    // Asserts first so a missing button names its command instead of crashing on the click.
    void press(int command) {
        ASSERT_NE(button(command), nullptr) << command;
        clickButton(button(command));
        QTest::qWait(20);
    }

    // Only the rows of real events are returned: empty slots and the end marker are skipped, and
    // the offset 0 shows positions without any song offset.
    static std::vector<std::string> shownRows() {
        std::vector<std::string> rows;
        for (EventRecord* event : editor().rows) {
            if (event && !isChainEnd(event)) rows.push_back(eventRowText(state(), programValues().timebase, event, 0));
        }
        return rows;
    }

    // Returns a screen point inside a column of a list row. The info column is measured to 52 H
    // units, not to its field rectangle. With fromRight at zero or above, the point sits fromRight
    // character widths left of the right edge, at the middle of that character; for example, 0 is
    // the last digit (ticks) and 4 is the groove unit digit. Rows start below three V units of
    // heading, and y is the middle of the row.
    static QPoint cell(int column, int row, int fromRight = -1) {
        Rect rect{};
        findFieldRect(&editor().fields[0], column, rect);
        const int H = homeView().panels.units.H, V = homeView().panels.units.V;
        const int right = column == kEventInfoColumn ? 52 * H : rect.right;
        const int x = fromRight < 0 ? (rect.left + rect.right) / 2 : right - fromRight * H - H / 2;
        return {x, 3 * V + row * V + V / 2};
    }

    // Puts the cursor on a row by clicking it.
    void cursorTo(int row) {
        click(cell(kEventKindColumn, row), 1);
        ASSERT_EQ(editor().cursorRow, row);
    }

    // Moves the pointer first so the window sees it over the cell, then waits for the value box
    // that the fixture answers with typed.
    void doubleClick(QPoint at) {
        QTest::mouseMove(client(), at);
        QTest::mouseDClick(client(), Qt::LeftButton, {}, at);
        QTest::qWait(300);
    }

    // Reads the stored chain of track 0 in the current pattern, not what the list shows, so edits
    // are checked where they are kept.
    Events records() { return chainRecords(state(), trackSlot(state(), state().currentPattern, 0).firstEvent); }

    // Forces a repaint and waits for it, so the picture shows the current state.
    void screenshot(const char* name) {
        invalidate(window);
        QTest::qWait(100);
        saveScreenshot(client(), name);
    }
};

// Checks the list's rows, cursor and highlighted slot button, and which menu commands are greyed
// while it is open. It then checks that closing with 5250 restores the home view, the menus and
// the scroll bar, and leaves the record pool consistent.
TEST_F(EventListTest, EveryKindHasItsRowAndTheListClosesAsItOpened) {
    writeKinds();
    openWithKey(Qt::Key_E);
    std::vector<std::string> expected;
    for (const KindRow& kind : kindRows()) expected.push_back(kind.row);
    EXPECT_EQ(shownRows(), expected);
    EXPECT_EQ(editor().cursorRow, 0);
    EXPECT_TRUE(buttonHighlighted(homeView().buttons[kEventSlot]));
    EXPECT_FALSE(scrollBarVisible(window));
    for (int greyed : {kLoadSongCommand, kSaveSongCommand, kClearSongCommand, kCopyTrackCommand, kCopyPatternCommand,
                       kMixdownCommand})
        EXPECT_FALSE(menuItemEnabled(window, greyed)) << greyed;
    // Track functions stay available on a track.
    EXPECT_TRUE(menuItemEnabled(window, kDeleteEventsCommand));
    // Commands 5254 to 5259 are the filter buttons; all start highlighted, meaning every kind is
    // listed.
    for (int filter = 5254; filter <= 5259; ++filter) EXPECT_TRUE(buttonHighlighted(button(filter))) << filter;
    EXPECT_EQ(buttonText(button(5264)), "Insert Other");
    // The event list has no button 5268; only the tempo editor shows one.
    EXPECT_EQ(button(5268), nullptr);
    screenshot("event_list.png");

    press(5250);
    EXPECT_EQ(programValues().view, View::home);
    EXPECT_TRUE(menuItemEnabled(window, kLoadSongCommand));
    EXPECT_TRUE(menuItemEnabled(window, kCopyTrackCommand));
    EXPECT_FALSE(buttonHighlighted(homeView().buttons[kEventSlot]));
    EXPECT_TRUE(scrollBarVisible(window));
    EXPECT_TRUE(poolConsistent(state()));
}

// Track 5 holds no data, so E shows a message and the home view stays, with its menus still
// enabled.
TEST_F(EventListTest, AnEmptyTrackDoesNotOpen) {
    state().currentTrack = 5;
    QTest::keyClick(client(), Qt::Key_E);
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("No data on this track!") == 1; }, 2000));
    EXPECT_EQ(programValues().view, View::home);
    EXPECT_TRUE(menuItemEnabled(window, kLoadSongCommand));
}

// After all six filters are off, only sysex and text rows remain, the cursor sits on one of them,
// and switching a filter back on keeps the cursor's event.
TEST_F(EventListTest, FiltersHideTheirKindsAndTheCursorStaysOnAListedEvent) {
    writeKinds();
    openWithKey(Qt::Key_E);
    for (int filter = 5254; filter <= 5259; ++filter) press(filter);
    for (int filter = 5254; filter <= 5259; ++filter) EXPECT_FALSE(buttonHighlighted(button(filter))) << filter;
    // Only what no filter governs is left.
    std::vector<std::string> rows = shownRows();
    ASSERT_EQ(rows.size(), 2u);
    // Characters 14 to 21 of a row hold the kind name.
    EXPECT_EQ(rows[0].substr(14, 8), "Sys Ex  ");
    EXPECT_EQ(rows[1].substr(14, 8), "Text    ");
    ASSERT_NE(editor().current, nullptr);
    EXPECT_TRUE(eventListed(editor().filters, *editor().current));
    // The cursor keeps its event and row; the controller shows up above it.
    EventRecord* kept = editor().current;
    // Turning 5259 back on lists the controller again, which lies before the cursor's event, so Up
    // reaches it.
    press(5259);
    EXPECT_EQ(editor().current, kept);
    QTest::keyClick(client(), Qt::Key_Up);
    EXPECT_EQ(editor().current->status(), 0xB0);
    EXPECT_EQ(shownRows()[0].substr(14, 8), "Control ");
}

// Twenty controllers with values 0 to 19 make the value the same as the event's index.
TEST_F(EventListTest, ArrowKeysWalkTheListPreviewAndScrollAtTheEdges) {
    Events notes;
    for (int i = 0; i < 20; ++i) notes.push_back(controller(3072 + uint32_t(i) * 10, 7, uint8_t(i)));
    writeTrack(0, notes);
    // Channel 3 on the track slot is what the preview status checked below carries.
    trackSlot(state(), state().currentPattern, 0).channel = 3;
    openWithKey(Qt::Key_E);
    ASSERT_EQ(editor().cursorRow, 0);
    // Up on the first row stays put and does not wrap.
    QTest::keyClick(client(), Qt::Key_Up);
    EXPECT_EQ(editor().cursorRow, 0);
    EXPECT_EQ(editor().current->data2(), 0);
    QTest::keyClick(client(), Qt::Key_Down);
    EXPECT_EQ(editor().cursorRow, 1);
    EXPECT_EQ(editor().current->data2(), 1);
    // The preview goes out on the track's channel.
    EXPECT_EQ(state().previewStatus, 0xB3);
    EXPECT_EQ(state().previewVelocity, 1);
    // After 17 more steps the cursor is on value 18 at the last row, and the top row holds value
    // 3, so the window shows 16 rows from 3 to 18.
    for (int i = 0; i < 17; ++i) QTest::keyClick(client(), Qt::Key_Down);
    EXPECT_EQ(editor().cursorRow, kEventRows - 1);
    EXPECT_EQ(editor().current->data2(), 18);
    EXPECT_EQ(editor().rows[0]->data2(), 3);
    // The end marker is the last place the cursor reaches.
    QTest::keyClick(client(), Qt::Key_Down);
    QTest::keyClick(client(), Qt::Key_Down);
    QTest::keyClick(client(), Qt::Key_Down);
    EXPECT_TRUE(isChainEnd(editor().current));
    EXPECT_EQ(editor().rows[0]->data2(), 5);
}

// With double clicks off a single click acts at once. Row 4 of the kindRows list is the program
// change on channel 5, so its status is 0xC4.
TEST_F(EventListTest, ARowClickMovesTheCursorThere) {
    writeKinds();
    openWithKey(Qt::Key_E);
    doubleClicksOff();
    const int V = homeView().panels.units.V, H = homeView().panels.units.H;
    click(QPoint(10 * H, 3 * V + 4 * V + V / 2), 1);
    EXPECT_EQ(editor().cursorRow, 4);
    EXPECT_EQ(editor().current->status(), 0xC4);
}

// The list and the mixer share the upper area: each button closes the other first.
TEST_F(EventListTest, TheMixerAndTheListTakeTheUpperAreaFromEachOther) {
    // Opening the mixer closes the list and gives back the file commands greyed while it was open;
    // the event slot button then opens the list again.
    writeKinds();
    openWithKey(Qt::Key_E);
    clickButton(homeView().buttons[kMixerSlot]);
    EXPECT_EQ(programValues().view, View::mixer);
    EXPECT_FALSE(editor().open);
    for (int file : {kLoadSongCommand, kSaveSongCommand})
        EXPECT_TRUE(menuItemEnabled(window, file)) << "the list gave back " << file;
    clickButton(homeView().buttons[kEventSlot]);
    EXPECT_EQ(programValues().view, View::editor);
    EXPECT_TRUE(editor().open);
    press(5250);
    EXPECT_EQ(programValues().view, View::home);
}

// Shift+T opens the tempo chain and Shift+W the signature chain. Each gets its own insert label
// and no filter buttons. Only the tempo editor has the Process button 5268. The track commands are
// greyed while either chain is shown and come back after closing.
TEST_F(EventListTest, TheTempoAndSignatureEditorsShowTheirChains) {
    openWithKey(Qt::Key_T, Qt::ShiftModifier);
    EXPECT_EQ(editor().kind, EditorKind::tempo);
    ASSERT_FALSE(shownRows().empty());
    for (const std::string& row : shownRows()) EXPECT_EQ(row.substr(14, 8), "Tempo   ");
    EXPECT_EQ(buttonText(button(5264)), "Insert Tempo");
    ASSERT_NE(button(5268), nullptr);
    EXPECT_TRUE(buttonEnabled(button(5268))) << "Process... opens the tempo processing";
    EXPECT_EQ(button(5254), nullptr);
    for (int greyed : {kDeleteEventsCommand, kCheckTrackCommand, kFreezeParametersCommand, kCopyTrackSegmentCommand})
        EXPECT_FALSE(menuItemEnabled(window, greyed)) << greyed;
    screenshot("tempo_editor.png");

    openWithKey(Qt::Key_W, Qt::ShiftModifier);
    EXPECT_EQ(editor().kind, EditorKind::signature);
    // Signature is nine characters, one more than the other kind names, so nine are compared.
    for (const std::string& row : shownRows()) EXPECT_EQ(row.substr(14, 9), "Signature");
    EXPECT_EQ(buttonText(button(5264)), "Insert Sign");
    EXPECT_EQ(button(5268), nullptr);
    screenshot("signature_editor.png");
    press(5250);
    for (int enabled : {kDeleteEventsCommand, kCopyTrackSegmentCommand, kCheckTrackCommand, kLoadSongCommand})
        EXPECT_TRUE(menuItemEnabled(window, enabled)) << enabled;
    // "Select Notes" belongs to the grid: greyed in every list mode and after closing.
    EXPECT_FALSE(menuItemEnabled(window, kFirstSelectNotes));
}

// A note (rows 0 and 1 with its note off), a controller (row 2) and a program (row 3).
const Events kEditTrack = {noteOn(3072, 60, 100), noteOff(3264, 60), controller(3300, 7, 100),
                           makeRecord(0xC0, 3400, 5)};

// Each case rewrites the track, opens the list, puts the cursor on the row and clicks one column.
// Button 1 steps up and button 2 down. A fromRight value picks the digit that changes: 0 is ticks,
// 4 is groove units and 7 is beats. For example, the program at 3400 one beat earlier is 3208,
// which puts it before the note off at 3264 and the controller at 3300.
TEST_F(EventListTest, ColumnClicksChangeTheCursorRowWithinTheirLimits) {
    struct Case {
        const char* what;
        int row;
        int column;
        int fromRight;
        int buttons;
        Events expected;
    } cases[] = {
        {"channel up moves the note off too", 0, kEventChannelColumn, -1, 1,
         {noteOn(3072, 60, 100, 1), noteOff(3264, 60, 1), controller(3300, 7, 100), makeRecord(0xC0, 3400, 5)}},
        {"channel 1 is the lowest", 0, kEventChannelColumn, -1, 2, kEditTrack},
        {"pitch up moves the note off too", 0, kEventFirstDataColumn, -1, 1,
         {noteOn(3072, 61, 100), noteOff(3264, 61), controller(3300, 7, 100), makeRecord(0xC0, 3400, 5)}},
        {"velocity down", 0, kEventSecondDataColumn, -1, 2,
         {noteOn(3072, 60, 99), noteOff(3264, 60), controller(3300, 7, 100), makeRecord(0xC0, 3400, 5)}},
        {"length a tick longer", 0, kEventInfoColumn, 0, 1,
         {noteOn(3072, 60, 100), noteOff(3265, 60), controller(3300, 7, 100), makeRecord(0xC0, 3400, 5)}},
        {"length a groove unit shorter", 0, kEventInfoColumn, 4, 2,
         {noteOn(3072, 60, 100), noteOff(3216, 60), controller(3300, 7, 100), makeRecord(0xC0, 3400, 5)}},
        {"note a tick later with its note off", 0, kEventPositionColumn, 0, 1,
         {noteOn(3073, 60, 100), noteOff(3265, 60), controller(3300, 7, 100), makeRecord(0xC0, 3400, 5)}},
        {"a note off does not move alone", 1, kEventPositionColumn, 0, 1, kEditTrack},
        {"controller value one up, then ten", 2, kEventSecondDataColumn, -1, 3,
         {noteOn(3072, 60, 100), noteOff(3264, 60), controller(3300, 7, 111), makeRecord(0xC0, 3400, 5)}},
        {"controller number in the info column", 2, kEventInfoColumn, -1, 1,
         {noteOn(3072, 60, 100), noteOff(3264, 60), controller(3300, 8, 100), makeRecord(0xC0, 3400, 5)}},
        {"program a beat earlier, past the controller and the note off", 3, kEventPositionColumn, 7, 2,
         {noteOn(3072, 60, 100), makeRecord(0xC0, 3208, 5), noteOff(3264, 60), controller(3300, 7, 100)}},
    };
    // The track is rewritten at the start of each case, so no case depends on an earlier one.
    for (const Case& c : cases) {
        writeTrack(0, kEditTrack);
        openWithKey(Qt::Key_E);
        doubleClicksOff();
        cursorTo(c.row);
        // Buttons 3 means ten steps up; a plain click first adds one, so 100 becomes 101, then
        // 111.
        if (c.buttons == 3) click(cell(c.column, c.row, c.fromRight), 1);  // ten steps go up
        click(cell(c.column, c.row, c.fromRight), c.buttons);
        // Checks the undo-aware pool as well, since each edit keeps an undo copy.
        EXPECT_TRUE(sameRecords(records(), c.expected)) << c.what;
        EXPECT_TRUE(poolConsistentBesideUndo(state())) << c.what;
        press(5250);
        sendMessage(window, Message::Command, kDoubleClicksCommand);  // double clicks back on for the next opening
    }
}

// Moved two beats earlier, a note ends where the next note of its key begins: the next
// note keeps its length.
TEST_F(EventListTest, ANoteMovedToEndWhereTheNextNoteOfItsKeyBeginsKeepsBothNotes) {
    // Notes at 3456 to 3648 and 3648 to 3840 on the same key. Row 2 is the second note on, because
    // its note off at 3648 comes first at that tick.
    writeTrack(0, {noteOn(3456, 60, 100), noteOff(3648, 60), noteOn(3648, 60, 90), noteOff(3840, 60)});
    openWithKey(Qt::Key_E);
    doubleClicksOff();
    cursorTo(2);
    // The cursor row is read again before the second click, because the first move sorts the note
    // to a new row. Two beats back move it from 3648 to 3264 and its note off from 3840 to 3456.
    for (int beat = 0; beat < 2; ++beat) click(cell(kEventPositionColumn, editor().cursorRow, 7), 2);
    EXPECT_EQ(notesOf(state(), 0, 0), (std::vector<Note>{{3264, 60, 3456}, {3456, 60, 3648}}));
    EXPECT_TRUE(poolConsistentBesideUndo(state()));
}

// The blank row after the last event stands at the last event's position.
TEST_F(EventListTest, InsertingOnTheEndRowPutsTheEventAtTheEndInOrder) {
    // Cursor row 4 is the end marker after kEditTrack's four records, so new events take the last
    // event's tick, 3400. The note template is pitch 64, velocity 64 and one tick long.
    const struct {
        const char* what;
        int command;
        Events added;
    } cases[] = {
        {"a note from the template", 5263, {noteOn(3400, 64, 64), noteOff(3401, 64)}},
        {"the channel event template", 5264, {makeRecord(0xA0, 3400, 64, 64)}},
    };
    for (const auto& c : cases) {
        writeTrack(0, kEditTrack);
        openWithKey(Qt::Key_E);
        doubleClicksOff();
        cursorTo(int(kEditTrack.size()));
        press(c.command);
        EXPECT_TRUE(sameRecords(records(), joined({kEditTrack, c.added}))) << c.what;
        EXPECT_TRUE(poolConsistentBesideUndo(state())) << c.what;
        press(5250);
        sendMessage(window, Message::Command, kDoubleClicksCommand);
    }
}

// The value box answers with typed on each double click. Velocity 200 is clamped to 127, and 0 is
// raised to 1. D#5 is key 75 and moves the note off too. Two beats of length put the note off at
// 3456, after the program at 3400, which makes it record 3. Channel 17 is clamped to 16, so the
// status is 0x9F.
TEST_F(EventListTest, TypedValuesAreClampedAndUndoBringsBackTheTrack) {
    writeTrack(0, kEditTrack);
    openWithKey(Qt::Key_E);
    typed = "200";
    doubleClick(cell(kEventSecondDataColumn, 0));
    EXPECT_EQ(records()[0].data2(), 127);
    typed = "0";
    doubleClick(cell(kEventSecondDataColumn, 0));
    EXPECT_EQ(records()[0].data2(), 1) << "a note on keeps a velocity";
    typed = "D#5";
    doubleClick(cell(kEventFirstDataColumn, 0));
    EXPECT_EQ(records()[0].data1(), 75);
    EXPECT_EQ(records()[1].data1(), 75) << "the note off follows";
    typed = "0 2 0 0";
    doubleClick(cell(kEventInfoColumn, 0));
    // Two beats: the note off goes past the controller and the program.
    EXPECT_EQ(records()[3].tick(), 3072u + 384u);
    EXPECT_TRUE(isNoteOff(&records()[3]));
    typed = "0";
    doubleClick(cell(kEventInfoColumn, 0));
    EXPECT_EQ(records()[3].tick(), 3072u + 384u) << "a length of 0 is ignored";
    typed = "17";
    doubleClick(cell(kEventChannelColumn, 0));
    EXPECT_EQ(records()[0].status(), 0x9F);
    EXPECT_TRUE(poolConsistentBesideUndo(state()));

    // Five edits changed the track (a length of 0 did not): five steps back.
    for (int step = 0; step < 5; ++step) sendMessage(window, Message::Command, kUndoCommand);
    EXPECT_TRUE(sameRecords(records(), kEditTrack));
    EXPECT_EQ(programValues().view, View::editor);
    ASSERT_NE(editor().current, nullptr);
    // The cursor returns to the note at 3072 after undo, and the list stays open.
    EXPECT_EQ(editor().current->tick(), 3072u);
    EXPECT_TRUE(poolConsistentBesideUndo(state()));
}

// An edit, Ctrl+Z, the same row edited again: Ctrl+Z and Alt+Backspace take back each edit,
// Ctrl+Y brings it again, and the menu names the step.
TEST_F(EventListTest, EveryEditIsAStepTheUndoKeysTakeBackOneByOne) {
    // Covers both undo keys, redo, and the step name shown in the Edit menu after an edit.
    writeTrack(0, kEditTrack);
    openWithKey(Qt::Key_E);
    typed = "D#5";
    doubleClick(cell(kEventFirstDataColumn, 0));
    ASSERT_EQ(records()[0].data1(), 75);
    EXPECT_EQ(menuItemText(window, kUndoCommand), "&Undo: Event list, pattern 1 track 1\tCtrl+Z");
    QTest::keyClick(client(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(sameRecords(records(), kEditTrack));
    typed = "E5";
    doubleClick(cell(kEventFirstDataColumn, 0));
    ASSERT_EQ(records()[0].data1(), 76) << "the row still selected, edited again";
    QTest::keyClick(client(), Qt::Key_Backspace, Qt::AltModifier);
    // Alt+Backspace undoes the E5 edit made after the Ctrl+Z, which leaves the track as written.
    EXPECT_TRUE(sameRecords(records(), kEditTrack)) << "the second edit is taken back too";
    EXPECT_EQ(programValues().view, View::editor);
    QTest::keyClick(client(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(records()[0].data1(), 76);
    ASSERT_NE(editor().current, nullptr);
    EXPECT_EQ(editor().current->tick(), 3072u) << "the list stays at its row";
    EXPECT_TRUE(poolConsistentBesideUndo(state()));
}

// Tempo values are clamped to the range 25 to 250. A signature denominator falls to the power of
// two below it, so 12 gives 8, and a numerator is capped at 32.
TEST_F(EventListTest, TempoAndSignatureColumnsKeepTheirRanges) {
    openWithKey(Qt::Key_T, Qt::ShiftModifier);
    EventRecord* tempo = editor().current;
    ASSERT_EQ(tempo->status(), kStatusTempo);
    typed = "300";
    doubleClick(cell(kEventFirstDataColumn, editor().cursorRow));
    EXPECT_EQ(editor().current->bytes[0], 250);
    typed = "10";
    doubleClick(cell(kEventFirstDataColumn, editor().cursorRow));
    EXPECT_EQ(editor().current->bytes[0], 25);

    openWithKey(Qt::Key_W, Qt::ShiftModifier);
    ASSERT_EQ(editor().current->status(), kStatusSignature);
    typed = "12";
    doubleClick(cell(kEventSecondDataColumn, editor().cursorRow));
    EXPECT_EQ(editor().current->bytes[1], 8) << "rounded down to a power of two";
    typed = "40";
    doubleClick(cell(kEventFirstDataColumn, editor().cursorRow));
    EXPECT_EQ(editor().current->bytes[0], 32);
    EXPECT_TRUE(poolConsistent(state()));
}

// The note template goes in at the controller's tick with a one-tick note off. The channel
// template goes right after the cursor's event, at its tick. Insert on a channel event copies it,
// and the copy then becomes the template for later Insert Other presses. The fourth case therefore
// depends on the third running first, even though the track is rewritten between cases.
TEST_F(EventListTest, InsertButtonsPlaceTheirEventsAndCountTheBlocks) {
    struct Case {
        const char* what;
        int row;
        int command;
        Events expected;
    } cases[] = {
        {"a note from the template where the controller is", 2, 5263,
         {noteOn(3072, 60, 100), noteOff(3264, 60), noteOn(3300, 64, 64), controller(3300, 7, 100), noteOff(3301, 64),
          makeRecord(0xC0, 3400, 5)}},
        {"the channel template after a note", 0, 5264,
         {noteOn(3072, 60, 100), makeRecord(0xA0, 3072, 64, 64), noteOff(3264, 60), controller(3300, 7, 100),
          makeRecord(0xC0, 3400, 5)}},
        {"a copy of a channel event after it", 3, 5264,
         {noteOn(3072, 60, 100), noteOff(3264, 60), controller(3300, 7, 100), makeRecord(0xC0, 3400, 5),
          makeRecord(0xC0, 3400, 5)}},
        {"then the copied program is the template", 0, 5264,
         {noteOn(3072, 60, 100), makeRecord(0xC0, 3072, 5), noteOff(3264, 60), controller(3300, 7, 100),
          makeRecord(0xC0, 3400, 5)}},
    };
    for (const Case& c : cases) {
        writeTrack(0, kEditTrack);
        openWithKey(Qt::Key_E);
        doubleClicksOff();
        cursorTo(c.row);
        press(c.command);
        EXPECT_TRUE(sameRecords(records(), c.expected)) << c.what;
        EXPECT_TRUE(poolConsistentBesideUndo(state())) << c.what;
        press(5250);
        sendMessage(window, Message::Command, kDoubleClicksCommand);
    }
    // A pool that can spare fewer than four blocks takes nothing.
    writeTrack(0, kEditTrack);
    openWithKey(Qt::Key_E);
    const uint32_t free = state().freeBlocks;
    state().freeBlocks = 3;
    press(5263);
    press(5264);
    state().freeBlocks = free;
    EXPECT_TRUE(sameRecords(records(), kEditTrack));
}

// Row 1 is the lone note off: the question comes up and the default No keeps it. Row 0, the note
// on, takes its note off with it without asking, and the cursor moves on to the controller.
TEST_F(EventListTest, DeleteTakesANoteWithItsNoteOffAndAsksForANoteOffAlone) {
    writeTrack(0, kEditTrack);
    openWithKey(Qt::Key_E);
    doubleClicksOff();
    cursorTo(1);
    press(5252);
    EXPECT_EQ(count("Delete single note off?"), 1);
    EXPECT_TRUE(sameRecords(records(), kEditTrack)) << "No keeps it";
    cursorTo(0);
    press(5252);
    EXPECT_TRUE(sameRecords(records(), {controller(3300, 7, 100), makeRecord(0xC0, 3400, 5)}));
    EXPECT_EQ(editor().current->status(), 0xB0) << "the cursor goes on to the next event";
    EXPECT_TRUE(poolConsistentBesideUndo(state()));

    // The cursor starts on row 0, which is here a note off with no note on; answering Yes deletes
    // it.
    writeTrack(0, {noteOff(3100, 50), controller(3300, 7, 100)});
    openWithKey(Qt::Key_E);
    yesNoAnswer = kIdYes;
    press(5252);
    EXPECT_TRUE(sameRecords(records(), {controller(3300, 7, 100)}));
}

// Each press of 5265 changes the pitch wheel on channel 3 to the next kind: sysex, text, then
// polyphonic pressure on the same channel, and onward through controller, program and channel
// pressure back to pitch wheel. Its data bytes return unchanged. A note off becomes a note on with
// velocity 0, then a note off with velocity 64. The longer sysex and the text with content are
// refused with a message and stay as they were.
TEST_F(EventListTest, ChangeEventRunsItsCycleAndRefusesWhatItCannotConvert) {
    const uint8_t longSysex[] = {0x43, 0x10, 0xF7};
    writeTrack(0, joined({{makeRecord(0xE2, 3072, 5, 70), noteOff(3100, 60)}, sysexRecords(3200, longSysex),
                          textRecords(3300, "Verse")}));
    openWithKey(Qt::Key_E);
    const uint8_t statuses[] = {kStatusSysex, kStatusText, 0xA2};
    for (uint8_t status : statuses) {
        press(5265);
        EXPECT_EQ(records()[0].status(), status);
    }
    EXPECT_EQ(records()[0].data1(), 5) << "the pitch wheel's data come back";
    EXPECT_EQ(records()[0].data2(), 70);
    for (uint8_t status : {0xB2, 0xC2, 0xD2, 0xE2}) {
        press(5265);
        EXPECT_EQ(records()[0].status(), status);
    }
    QTest::keyClick(client(), Qt::Key_Down);
    press(5265);
    EXPECT_EQ(records()[1].status(), 0x90);
    EXPECT_EQ(records()[1].data2(), 0);
    press(5265);
    EXPECT_EQ(records()[1].status(), 0x80);
    EXPECT_EQ(records()[1].data2(), 64);
    QTest::keyClick(client(), Qt::Key_Down);
    // The cursor is now on the long sysex; every record from here on must stay as it is.
    const Events before = records();
    press(5265);
    EXPECT_EQ(count("Can't change that long sysex messages!"), 1);
    QTest::keyClick(client(), Qt::Key_Down);
    press(5265);
    EXPECT_EQ(count(" Can't convert text event containing text!"), 1);
    EXPECT_TRUE(sameRecords(records(), before));
    EXPECT_TRUE(poolConsistentBesideUndo(state()));
}

// Insert Sign places a new signature one 4/4 bar (768 ticks) after the cursor's signature and
// moves the cursor to it, so the second press places the third a bar after the second.
TEST_F(EventListTest, SignaturesKeepTheirBarsAndTheFirstStays) {
    openWithKey(Qt::Key_W, Qt::ShiftModifier);
    ASSERT_EQ(editor().current->status(), kStatusSignature);
    EventRecord* first = editor().current;
    press(5264);
    ASSERT_TRUE(isChainEnd(nextEvent(state(), nextEvent(state(), first))));
    EventRecord* second = nextEvent(state(), first);
    EXPECT_EQ(second->tick(), first->tick() + 768);
    press(5264);  // Insert Sign on the second, a bar later again
    EventRecord* third = nextEvent(state(), nextEvent(state(), first));
    ASSERT_FALSE(isChainEnd(third));
    EXPECT_EQ(third->tick(), first->tick() + 2 * 768);
    // 4/4 to 3/4 on the second: the third keeps one bar after it.
    QTest::keyClick(client(), Qt::Key_Up);
    ASSERT_EQ(editor().current, nextEvent(state(), first));
    doubleClicksOff();
    // A right click lowers the second's numerator from 4 to 3, which makes its bar 3 × 192 = 576
    // ticks; the third moves so it stays one bar after, at 768 + 576.
    click(cell(kEventFirstDataColumn, editor().cursorRow), 2);
    EXPECT_EQ(nextEvent(state(), first)->bytes[0], 3);
    EXPECT_EQ(nextEvent(state(), nextEvent(state(), first))->tick(), first->tick() + 768 + 576);
    QTest::keyClick(client(), Qt::Key_Up);
    ASSERT_EQ(editor().current, first);
    // Delete on the first signature leaves the chain's head in place, as editedChain shows; Delete
    // on the second takes it away.
    press(5252);
    EXPECT_EQ(editedChain(state(), editor()), first) << "the first signature is never deleted";
    EXPECT_FALSE(isChainEnd(nextEvent(state(), nextEvent(state(), first))));
    QTest::keyClick(client(), Qt::Key_Down);
    press(5252);
    EXPECT_TRUE(isChainEnd(nextEvent(state(), nextEvent(state(), first))));
    EXPECT_TRUE(poolConsistent(state()));
}

// 5260 moves the note from 3080 to the groove point at 3072, and 5261 puts it back at 3080. The
// cursor stays on the note in both cases.
TEST_F(EventListTest, QuaMovesTheCurrentNoteToTheGrooveAndDeqBringsItBack) {
    writeTrack(0, {noteOn(3080, 60, 100), noteOff(3170, 60)});
    openWithKey(Qt::Key_E);
    press(5260);
    EXPECT_EQ(records()[0].tick(), 3072u);
    EXPECT_EQ(editor().current->tick(), 3072u) << "the cursor follows the note";
    press(5261);
    EXPECT_EQ(records()[0].tick(), 3080u);
    EXPECT_TRUE(isNoteOn(editor().current));
    EXPECT_TRUE(poolConsistentBesideUndo(state()));
}

// The box first shows the stored message as comma-separated hex. F0 43 F7 is refused because the
// bytes are split by blanks; the box reopens with that text, the first blank at position 2
// selected. The lowercase f0,7e,01,f7 is accepted, which makes the data 7E 01 F7.
TEST_F(EventListTest, TheSysexBoxReopensAtTheFaultAndRewritesTheRecords) {
    const uint8_t shortMessage[] = {0x7E, 0xF7};
    writeTrack(0, joined({sysexRecords(3072, shortMessage), textRecords(3100, "Verse")}));
    openWithKey(Qt::Key_E);
    doubleClicksOff();
    boxTyped = {"F0 43 F7", "f0,7e,01,f7"};
    click(cell(kEventKindColumn, 0), 2);
    ASSERT_EQ(boxTexts.size(), 2u);
    EXPECT_EQ(boxHeadings[0], "Edit System Exclusive");
    EXPECT_EQ(boxTexts[0], "F0,7E,F7");
    EXPECT_EQ(boxSelections[0].length, 0);
    EXPECT_EQ(count("Sysex string not correct!\n Only 0 - 9 and A - F allowed!\nSysex bytes must be\nseparated with a comma [ , ] !"), 1);
    EXPECT_EQ(boxTexts[1], "F0 43 F7") << "the text comes back as typed";
    EXPECT_EQ(boxSelections[1].start, 2) << "the first blank is selected";
    EXPECT_EQ(boxSelections[1].length, 1);
    EXPECT_EQ(readSysex(state(), trackSlot(state(), state().currentPattern, 0).firstEvent),
              (std::vector<uint8_t>{0x7E, 0x01, 0xF7}));
    EXPECT_EQ(eventLength(state(), trackSlot(state(), state().currentPattern, 0).firstEvent), 2);
    EXPECT_TRUE(poolConsistentBesideUndo(state()));

    // A fault, then Cancel: the message stays as it was.
    const Events before = records();
    boxTyped = {"F0,80,F7"};
    click(cell(kEventKindColumn, 0), 2);
    EXPECT_EQ(count("Data bytes must be between 00 and 7F!"), 1);
    EXPECT_EQ(boxSelections.back().start, 3);
    EXPECT_TRUE(sameRecords(records(), before));

    // The same box edits the text event on row 1 under its own heading. The two edits then undo
    // one at a time, text first.
    QTest::keyClick(client(), Qt::Key_Down);
    boxTyped = {"Chorus"};
    click(cell(kEventKindColumn, 1), 2);
    EXPECT_EQ(boxHeadings.back(), "Edit Text Event");
    EXPECT_EQ(boxTexts.back(), "Verse");
    EXPECT_EQ(readText(state(), editor().current), "Chorus");
    EXPECT_TRUE(poolConsistentBesideUndo(state()));
    // Each edit is a step: Undo takes back the text, then the message.
    sendMessage(window, Message::Command, kUndoCommand);
    EXPECT_EQ(readText(state(), nextEvent(state(), trackSlot(state(), state().currentPattern, 0).firstEvent)), "Verse");
    sendMessage(window, Message::Command, kUndoCommand);
    EXPECT_EQ(readSysex(state(), trackSlot(state(), state().currentPattern, 0).firstEvent), (std::vector<uint8_t>{0x7E, 0xF7}));
    EXPECT_TRUE(poolConsistentBesideUndo(state()));
}

// A text event's records hold plain ASCII: what they cannot hold is named before OK and the box
// stays open with the first such character selected; nothing is cut or emptied in silence.
TEST_F(EventListTest, ATextEventNamesTheCharactersItCannotHold) {
    // Three texts are typed key by key. The first holds three characters outside ASCII and the
    // second one; each is named, the box stays open, and the first such character is selected. The
    // third is pure ASCII and is stored whole. boxSelections[0] is the box's first appearance, so
    // the refusals are entries 1 and 2. In the second text, © stands at index 19.
    writeTrack(0, textRecords(3072, "Verse"));
    openWithKey(Qt::Key_E);
    doubleClicksOff();
    boxTypedByKeys = true;
    boxTyped = {"© Müller Für Elise €5", "Mueller Fuer Elise © 2004", "(c) Mueller Fuer Elise EUR 5"};
    click(cell(kEventKindColumn, 0), 2);
    const std::string lead = "A text event holds plain ASCII characters only. These characters can't be stored:\n";
    EXPECT_EQ(count(lead + "© ü €\nPlease replace them."), 1);
    EXPECT_EQ(count(lead + "©\nPlease replace them."), 1);
    ASSERT_EQ(boxSelections.size(), 3u) << "the box stayed open twice";
    EXPECT_EQ(boxSelections[1].start, 0) << "the first character it cannot hold is selected";
    EXPECT_EQ(boxSelections[1].length, 1);
    EXPECT_EQ(boxSelections[2].start, 19);
    EXPECT_EQ(readText(state(), editor().current), "(c) Mueller Fuer Elise EUR 5") << "kept whole";
    EXPECT_TRUE(poolConsistentBesideUndo(state()));
}

TEST_F(EventListTest, TheListFollowsThePlayingSongUntilTheCursorMovesAndUnlockFollowsAgain) {
    writeTrack(0, controllers(400, 3072, 12));
    openWithKey(Qt::Key_E);
    // The transport keys are not the editor's.
    QTest::keyClick(client(), Qt::Key_0, Qt::KeypadModifier);
    QTest::keyClick(client(), Qt::Key_Space);
    // A call queued behind the keys runs once whatever they posted has been handled.
    bool keysHandled = false;
    QMetaObject::invokeMethod(qApp, [&] { keysHandled = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return keysHandled; }, 2000));
    EXPECT_EQ(state().stopped.load(), 1);
    EXPECT_EQ(state().recording.load(), 0);

    const Rect play = rectOf(kPlayButton);
    // The click lands eight pixels into the play button's rectangle, at its vertical middle.
    click(QPoint(play.left + 8, (play.top + play.bottom) / 2), 1);
    ASSERT_TRUE(QTest::qWaitFor([] { return programValues().state->stopped.load() == 0; }, 2000));
    // Following means the cursor moves with the playing song; waiting until it passes the sixth
    // controller (3072 + 5 × 12) shows it moved.
    ASSERT_TRUE(QTest::qWaitFor([] { return editor().follow && editor().current->tick() > 3072 + 5 * 12; }, 3000))
        << "the cursor walks with the song";
    // A cursor key ends following; the cursor then holds its event while the song moves on by more
    // than 96 ticks.
    QTest::keyClick(client(), Qt::Key_Down);
    EXPECT_FALSE(editor().follow);
    EventRecord* held = editor().current;
    const uint32_t heldAt = state().position.load();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state().position.load() > heldAt + 96; }, 3000));
    EXPECT_EQ(editor().current, held) << "a moved cursor stays where it was put";
    // A change while playing: the engine goes on from the song position.
    const size_t count = records().size();
    press(5264);
    EXPECT_EQ(records().size(), count + 1);
    EXPECT_EQ(state().stopped.load(), 0);
    EXPECT_TRUE(poolConsistentBesideUndo(state()));
    // 5251 turns following back on and puts the cursor on the last event at or before the song
    // position; with events 12 ticks apart it lies less than 48 ticks behind.
    press(5251);
    EXPECT_TRUE(editor().follow);
    EXPECT_LE(editor().current->tick(), state().position.load());
    EXPECT_GT(editor().current->tick() + 48, state().position.load()) << "Unlock places the list at the song position";
    const Rect stop = rectOf(kStopButton);
    click(QPoint(stop.left + 8, (stop.top + stop.bottom) / 2), 1);
    ASSERT_TRUE(QTest::qWaitFor([] { return !editor().follow; }, 2000)) << "stopping ends the following";
}

// A locate back while the list follows the playing song (as a cycle's wrap does): the list
// goes back with it, and the lower panel's song position counts on beside the list.
TEST_F(EventListTest, TheFollowingListGoesBackWithTheSongAndThePositionCountsOn) {
    // The 400 controllers, 12 ticks apart, keep the song playing well past the locate point.
    writeTrack(0, controllers(400, 3072, 12));
    openWithKey(Qt::Key_E);
    const Rect play = rectOf(kPlayButton);
    click(QPoint(play.left + 8, (play.top + play.bottom) / 2), 1);
    ASSERT_TRUE(QTest::qWaitFor([] { return programValues().state->stopped.load() == 0; }, 2000));
    ASSERT_TRUE(QTest::qWaitFor([] { return editor().follow && editor().current->tick() > 3072 + 40 * 12; }, 5000));
    // Moving the engine back while following must move the list back too, to before the 31st
    // controller.
    locateEngine(state(), 3072 + 5 * 12);
    EXPECT_TRUE(QTest::qWaitFor([] { return editor().current->tick() < 3072 + 30 * 12; }, 2000))
        << "the list stayed at " << editor().current->tick();
    EXPECT_TRUE(editor().follow);
    // The lower panel's song position must still advance while the list follows.
    const uint32_t shown = homeView().panels.shownPosition;
    EXPECT_TRUE(QTest::qWaitFor([&] { return homeView().panels.shownPosition > shown; }, 2000))
        << "the song position shown stays at " << shown;
    const Rect stop = rectOf(kStopButton);
    click(QPoint(stop.left + 8, (stop.top + stop.bottom) / 2), 1);
}

TEST_F(EventListTest, LengthsFollowTheSimpleBarDisplay) {
    // A note 1060 ticks long, 768 + 192 + 2 × 48 + 4, reads 1 1 2 4 in bars, beats, groove units
    // and ticks. After kSimpleBarDisplayCommand, the part below a beat reads as 100 plain ticks.
    writeTrack(0, {noteOn(3072, 60, 100), noteOff(3072 + 768 + 192 + 100, 60)});
    openWithKey(Qt::Key_E);
    auto info = [] { return shownRows()[0].substr(36, 13); };
    EXPECT_EQ(info(), "   1  1  2  4") << "bars, beats, groove units, ticks";
    press(5250);
    // The list is closed before switching, and opened again so its rows are drawn anew.
    sendMessage(window, Message::Command, kSimpleBarDisplayCommand);  // "&Simple Bardisplay"
    openWithKey(Qt::Key_E);
    EXPECT_EQ(info(), "   1  1  100 ") << "bars, beats, ticks";
}

// The third signature is moved to bar 1350, so bars run 768 ticks from kBarOne. Making the second
// 32/4 would push the third past the last bar; the box reports it, and both the numerator and the
// third's tick keep their old values.
TEST_F(EventListTest, ASignatureChangePastTheEndIsRefusedAndKeepsItsValue) {
    openWithKey(Qt::Key_W, Qt::ShiftModifier);
    EventRecord* first = editor().current;
    press(5264);
    press(5264);
    EventRecord* third = nextEvent(state(), nextEvent(state(), first));
    ASSERT_EQ(editor().current, third);
    typed = "1350 1 1 1";
    doubleClick(cell(kEventPositionColumn, editor().cursorRow));
    third = nextEvent(state(), nextEvent(state(), first));
    EXPECT_EQ(third->tick(), kBarOne + 1349u * 768u);
    QTest::keyClick(client(), Qt::Key_Up);
    EventRecord* second = nextEvent(state(), first);
    ASSERT_EQ(editor().current, second);
    // 32/4 would carry the third signature past the last bar.
    typed = "32";
    doubleClick(cell(kEventFirstDataColumn, editor().cursorRow));
    EXPECT_EQ(count("Meassure overflow!"), 1);
    EXPECT_EQ(second->bytes[0], 4) << "the old numerator stays";
    EXPECT_EQ(third->tick(), kBarOne + 1349u * 768u);
    EXPECT_TRUE(poolConsistent(state()));
}

TEST_F(EventListTest, ScreenshotOfAnImportedSong) {
    // Skipped when importPackagedSong finds no packaged song to load.
    if (!importPackagedSong()) GTEST_SKIP() << "planetblupi-music-midi is not installed";
    openWithKey(Qt::Key_E);
    // An imported song fills every one of the kEventRows list rows.
    EXPECT_EQ(shownRows().size(), size_t(kEventRows));
    screenshot("event_list_imported.png");
    // The file's first track: a program, volume and pan at the start, the first note in bar 5.
    const std::vector<std::string> first = {
        "   1  1  1  1 Program   1   18                      ",
        "   1  1  1  1 Control   1    7 127     Volume       ",
        "   1  1  1  1 Control   1   10 127      Panning     ",
        "   5  1  1  1 Note      1   A5 116        2  3 38   ",
        "   5  3  4 39 Note      1   A5 Off                  ",
        "   5  4  1  1 Note      1   E6 127           3 32   ",
    };
    const std::vector<std::string> rows = shownRows();
    ASSERT_GE(rows.size(), first.size());
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + long(first.size())), first);
    // The cursor on the first row, inverted; the rows below on white.
    const int H = homeView().panels.units.H, V = homeView().panels.units.V;
    const QImage image = client()->grab().toImage();
    EXPECT_EQ(editor().cursorRow, 0);
    // The pixel at 54 H, one line into row 0, is black because the cursor row is drawn inverted;
    // the same point on row 1 is white.
    EXPECT_EQ(image.pixelColor(54 * H, 3 * V + 1), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(54 * H, 4 * V + 1), QColor(255, 255, 255));
}

// Cue (5253) on the program at 3400 sets the song position there and leaves the engine stopped. A
// click on the last digit of the song position field raises it to 3401, and the list places its
// cursor on the program at 3400.
TEST_F(EventListTest, CuePlacesTheSongAndThePositionFieldMovesTheStepPosition) {
    const int H = homeView().panels.units.H;
    writeTrack(0, kEditTrack);
    openWithKey(Qt::Key_E);
    doubleClicksOff();
    cursorTo(3);
    press(5253);
    EXPECT_EQ(state().position.load(), 3400u);
    EXPECT_EQ(state().stopped.load(), 1);
    cursorTo(0);
    // A click on the song position places the list there again.
    const Rect song = rectOf(kSongPositionField);
    click(QPoint(song.right - H / 2, (song.top + song.bottom) / 2), 1);
    EXPECT_EQ(state().position.load(), 3401u);
    EXPECT_EQ(editor().current->status(), 0xC0);

    // The bar digit of the step position field lies 11 H units from its right edge. A left click
    // adds a bar of 768. Two right clicks take 3840 down to 2304. A right click at 0 stays at 0.
    state().stepPosition = 3072;
    Rect field{};
    ASSERT_TRUE(findFieldRect(&editor().fields[0], kEditorPositionField, field));
    const QPoint bar(field.right - 11 * H, (field.top + field.bottom) / 2);
    click(bar, 1);
    EXPECT_EQ(state().stepPosition, 3072u + 768u);
    click(bar, 2);
    click(bar, 2);
    EXPECT_EQ(state().stepPosition, 2304u);
    state().stepPosition = 0;
    click(bar, 2);
    EXPECT_EQ(state().stepPosition, 0u) << "never before the start";
    // Double clicks go back on so the double click opens the value box; bar 3 from 3072 is 3072 +
    // 2 × 768.
    sendMessage(window, Message::Command, kDoubleClicksCommand);
    typed = "3 1 1 1";
    doubleClick(bar);
    EXPECT_EQ(state().stepPosition, 3072u + 2 * 768u);
}

TEST_F(EventListTest, ActualPositionAddsTheSongEntryToThePositionsShown) {
    writeTrack(0, kEditTrack);
    // With song mode on and song entry 1, the first arrangement entry ends four bars after
    // kBarOne, so the list's offset is 4 × 768. After kActualPositionCommand the first row reads
    // bar 5, not bar 1.
    arrangementEntry(state(), 0).end = kBarOne + 4 * 768;
    state().songMode = 1;
    state().songEntry.store(1);
    openWithKey(Qt::Key_E);
    EXPECT_EQ(editor().songOffset, 4u * 768u);
    auto shownPosition = [] {
        return eventRowText(state(), programValues().timebase, editor().rows[0], shownOffset(editor())).substr(0, 14);
    };
    EXPECT_EQ(shownPosition(), "   1  1  1  1 ");
    sendMessage(window, Message::Command, kActualPositionCommand);
    EXPECT_EQ(programValues().view, View::editor) << "opened again";
    EXPECT_EQ(shownPosition(), "   5  1  1  1 ");
}

TEST_F(EventListTest, ThePreviewPlaysANoteAsTheTrackWould) {
    // The note is on channel 5 (value 4), the track slot has channel 16, transpose 2, compress 1,
    // velocity 5 and port 1. The Down key moves to the note and sends its preview: status 0x94
    // from the note's own channel, key 60 + 2 and the port from the slot.
    writeTrack(0, {controller(3072, 7, 100), noteOn(3100, 60, 100, 4), noteOff(3200, 60, 4)});
    TrackSlot& slot = trackSlot(state(), state().currentPattern, 0);
    slot.channel = 16;  // the events keep their own channel
    slot.transpose = 2;
    slot.compress = 1;
    slot.velocity = 5;
    slot.port = 1;
    openWithKey(Qt::Key_E);
    QTest::keyClick(client(), Qt::Key_Down);
    EXPECT_EQ(state().previewStatus, 0x94);
    EXPECT_EQ(state().previewNote, 62);
    EXPECT_EQ(state().previewVelocity, 87);  // 100 compressed halfway to 64 is 82, plus 5
    EXPECT_EQ(state().previewPort, 1);
}

}  // namespace

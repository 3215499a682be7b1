// The track list of the main window run for real on the offscreen platform: column clicks,
// typed values, paging, dragging tracks and a screenshot of named tracks.
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/shell_state.h"
#include "editors/home/home_view.h"
#include "drawing/main_layout.h"
#include "editors/track_list/track_list.h"
#include "editors/track_list/track_list_clicks.h"
#include "editors/track_list/track_list_columns.h"
#include "functions/track_copy/track_copy.h"
#include "platform/midi/loopback/loopback.h"
#include "platform/ui/dialog.h"
#include "platform/ui/keys.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "resources/command_ids.h"
#include "resources/dialog_templates.h"
#include "song/chain.h"
#include "song/song_structure.h"
#include "tests/gui/program_window_fixture.h"
#include "tests/gui/setup_dialog_driving.h"
#include "tests/gui/track_checks.h"
#include "tests/gui/typing.h"
#include "tests/support/chain_fixture.h"
#include "tests/support/pool_checker.h"

namespace {

// Drives the track list on the program's real window. The name box is answered here, and every
// other modal request goes to ProgramWindowFixture. nameTyped and namesTypedByKeys decide how the
// box is answered, and nameShown and nameBoxAt keep what it showed for the checks that follow.
class TrackListTest : public ProgramWindowFixture {
protected:
    ModalAnswer answer(const ModalRequest& request) override {
        // The name box is recognised by its dialog text EDITTEXTBOX, the same text the tests
        // count.
        if (request.kind == ModalKind::Dialog && request.text == "EDITTEXTBOX") return answerNameBox(request.dialog);
        return ProgramWindowFixture::answer(request);
    }

    // Shows what the name box held and where, then types the name and presses OK, or
    // presses Cancel when there is no name to type.
    ModalAnswer answerNameBox(Dialog* dialog) {
        // These are read before anything is typed, so nameShown holds what the box opened with.
        nameShown = itemText(dialog, kEditTextField);
        nameBoxAt = dialogRect(dialog);
        if (!nameTyped) {
            // Button 2 is Cancel and button 1 is OK; each answer returns the id of the button
            // pressed.
            pressDialogButton(dialog, 2);
            return {2, {}, {}};
        }
        if (!namesTypedByKeys) {
            // The whole name is set in one step, with no keys typed.
            setItemText(dialog, kEditTextField, *nameTyped);
            pressDialogButton(dialog, 1);
            return {1, {}, {}};
        }
        // Typed key by key, as a person does; a name refused on OK is typed again as the
        // next one.
        QLineEdit* line = showDialogWindow("Name")->findChild<QLineEdit*>();
        for (const std::string& typed : namesTypedByKeys->attempts) {
            typeOver(line, QString::fromUtf8(typed.c_str()));
            // The screenshot is taken after typing and before OK, so it shows the typed text in
            // the box.
            if (typed == namesTypedByKeys->screenshotOf) saveDialogScreenshot("Name", "name_box_latin1.png");
            pressDialogButton(dialog, 1);
            // An ended dialog means OK took the name; otherwise the refused text stays, and the
            // next attempt is typed over it.
            if (dialogEnded(dialog)) return {1, {}, {}};
        }
        // Every attempt was refused, so the box is closed with Cancel.
        pressDialogButton(dialog, 2);
        return {2, {}, {}};
    }
    // The attempts are typed in order until one is taken; screenshotOf names the attempt to
    // capture.
    struct KeyTyping {
        std::vector<std::string> attempts;
        std::string screenshotOf;
    };
    std::optional<KeyTyping> namesTypedByKeys;

    // The centre of the cell in client coordinates, with the halves rounded down by integer
    // division.
    static QPoint cell(int column, int row) {
        Rect rect = trackCellRect(homeView().panels.units, column, row);
        return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }

    // The slot of a track in the current pattern, returned by reference so the tests can set its
    // fields directly.
    static TrackSlot& slot(int track) { return trackSlot(state(), state().currentPattern, track); }

    // Presses Play as a person does and waits until the engine runs.
    void startPlaying() {
        Rect play{};
        // The click lands 8 pixels in from the Play field's left edge, at its vertical middle.
        findFieldRect(homeView().panels.tree.root(), kPlayButton, play);
        click(QPoint(play.left + 8, (play.top + play.bottom) / 2), 1);
        // Waits up to 2000 ms for the engine's stopped flag to drop to 0. An ASSERT in this helper
        // only leaves the helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(QTest::qWaitFor([] { return programValues().state->stopped.load() == 0; }, 2000));
    }

    // Presses on the name of one row, drags to the point and lets go with the modifiers.
    void drag(int row, QPoint to, Qt::KeyboardModifiers modifiers = {}) {
        // Every drag starts at the name cell of the row.
        dragAfterStart(cell(kNameColumn, row), to, Qt::LeftButton, modifiers);
    }

    EventRecord* writeTrack(int track, const Events& records) {
        SequencerState& s = state();
        // appendRecord returns the position for the next record; endChain must close the chain
        // before it is detached and stored in the current pattern.
        EventRecord* w = beginChain(s);
        for (const EventRecord& r : records) w = appendRecord(s, w, r);
        EXPECT_TRUE(endChain(s, w));
        storeChain(s, s.currentPattern, track, detachChain(s));
        return slot(track).firstEvent;
    }

    Events records(int track) { return slot(track).hasData ? chainRecords(state(), slot(track).firstEvent) : Events{}; }

    std::optional<std::string> nameTyped;
    std::string nameShown;
    Rect nameBoxAt{};
};

const Events kFirstTrack = {noteOn(3072, 60), noteOff(3264, 60), controller(3300, 7, 100)};
const Events kSecondTrack = {noteOn(3100, 64, 90, 1), noteOff(3200, 64, 1)};

TEST_F(TrackListTest, ColumnClicksFollowTheClickRuleWithinTheirLimits) {
    // With double clicks off, quick clicks on one cell stay single clicks and open no value box.
    doubleClicksOff();
    // Buttons are 1 left, 2 right and 3 both. The cases walk the limits: transpose stops at 60 and
    // -60, delay at -99 and 127, and compress at 4. Shift raises transpose by 12 (2 to 14), and
    // Ctrl sets a value to 0.
    struct {
        const char* what;
        int column;
        int start;
        int buttons;
        Qt::KeyboardModifiers modifiers;
        int expected;
    } cases[] = {
        {"transpose left", kTransposeColumn, 0, 1, {}, 1},
        {"transpose right", kTransposeColumn, 0, 2, {}, -1},
        {"transpose both after right", kTransposeColumn, 0, 3, {}, -10},
        {"transpose top", kTransposeColumn, 60, 1, {}, 60},
        {"transpose bottom", kTransposeColumn, -60, 2, {}, -60},
        {"transpose Shift", kTransposeColumn, 2, 1, Qt::ShiftModifier, 14},
        {"transpose Ctrl", kTransposeColumn, 25, 1, Qt::ControlModifier, 0},
        {"delay left", kDelayColumn, 0, 1, {}, 1},
        {"delay bottom", kDelayColumn, -99, 2, {}, -99},
        {"delay top", kDelayColumn, 127, 1, {}, 127},
        {"delay Ctrl", kDelayColumn, -40, 2, Qt::ControlModifier, 0},
        {"compress top", kCompressColumn, 4, 1, {}, 4},
        {"compress right", kCompressColumn, 2, 2, {}, 1},
        {"velocity both after right", kVelocityColumn, 50, 3, {}, 40},
        {"velocity top", kVelocityColumn, 127, 1, {}, 127},
        {"port left", kPortColumn, 0, 1, {}, 1},
        {"port top", kPortColumn, 1, 1, {}, 1},
        {"channel right", kChannelColumn, 3, 2, {}, 2},
        {"channel top keeps the event's", kChannelColumn, 16, 1, {}, 16},
        {"loop left", kLoopColumn, 0, 1, {}, 1},
        {"loop Ctrl", kLoopColumn, 8, 1, Qt::ControlModifier, 0},
    };
    // Every case runs on row 2, starting from the value set just before its click.
    const int row = 2;
    for (const auto& c : cases) {
        const int denominator = 4;
        setColumnValue(slot(row), c.column, c.start, denominator);
        if (c.buttons == 3) {
            // Both buttons move ten steps in the direction of the last single button.
            click(cell(c.column, row), 2);
            // The value is reset after the right click that set the direction, so only the
            // both-buttons click moves it: velocity goes from 50 down ten to 40, and transpose
            // from 0 to -10.
            setColumnValue(slot(row), c.column, c.start, denominator);
        }
        click(cell(c.column, row), c.buttons, c.modifiers);
        EXPECT_EQ(columnValue(slot(row), c.column, denominator), c.expected) << c.what;
    }
    // The last case, loop with Ctrl, left row 2 with a loop of 0.
    EXPECT_EQ(slot(2).loopEnd, kNoLoop) << "a loop of 0 beats is no loop";
}

TEST_F(TrackListTest, MuteTogglesAndQuantizeComesFromThePopup) {
    doubleClicksOff();
    // A right click mutes and a left click unmutes.
    click(cell(kMuteColumn, 4), 2);
    EXPECT_EQ(slot(4).mute, 1);
    click(cell(kMuteColumn, 4), 1);
    EXPECT_EQ(slot(4).mute, 0);
    const Events played = {noteOn(3102, 60), controller(3110, 7, 100), noteOff(3200, 60)};
    writeTrack(6, played);
    // popupChoice is the command the quantize popup returns: the base plus the grid, or the base
    // alone for none.
    popupChoice = kQuantizeCommandBase + 16;
    click(cell(kQuantizeColumn, 6), 1);
    EXPECT_EQ(slot(6).quantize, 16);
    EXPECT_EQ(chainTicks(state(), slot(6).firstEvent), (std::vector<uint32_t>{3110, 3120, 3218})) << "quantized";
    popupChoice = kQuantizeCommandBase;
    click(cell(kQuantizeColumn, 6), 1);
    EXPECT_EQ(slot(6).quantize, 0);
    // Setting quantize back to 0 yields exactly the played records again.
    EXPECT_TRUE(sameRecords(records(6), played)) << "as played";
    state().recording.store(1);
    popupChoice = kQuantizeCommandBase + 8;
    click(cell(kQuantizeColumn, 6), 1);
    EXPECT_EQ(slot(6).quantize, 0) << "refused while recording";
    EXPECT_EQ(count(kCantWhileRecordingMessage), 1);
}

TEST_F(TrackListTest, ChannelAndPortReachEmptyTracksOfEveryPatternAndThru) {
    doubleClicksOff();
    // Index 3 holds data only in pattern 0, which therefore keeps its channel 3.
    writeTrack(3, kFirstTrack);  // track 4 of pattern 1 holds data
    state().currentPattern = 1;
    state().currentTrack = 3;
    // A left click in pattern 1 moves channel 3 to 4 on the empty track 3 of every pattern from 1
    // to kParallelPattern.
    click(cell(kChannelColumn, 3), 1);
    const int channel = slot(3).channel;
    for (int pattern = 0; pattern <= kParallelPattern; ++pattern) {
        // Pattern 0 is skipped because its track holds data.
        if (pattern == 0) continue;
        EXPECT_EQ(trackSlot(state(), pattern, 3).channel, channel) << pattern;
    }
    EXPECT_EQ(channel, 4);
    EXPECT_EQ(trackSlot(state(), 0, 3).channel, 3) << "a track with data keeps its own";
    EXPECT_EQ(state().thruChannel, channel) << "thru plays through the current track";
    // Thru follows the current track 3: it takes the track's channel, and here the right click's
    // transpose of -1.
    click(cell(kTransposeColumn, 3), 2);
    EXPECT_EQ(state().thruTranspose, -1);
}

TEST_F(TrackListTest, TypedValuesThroughTheValueBox) {
    // Typed text is clamped or read: transpose 99 stops at 60, channel 16 is stored as 15, port b
    // as 1, and a non-number x gives velocity 0.
    struct {
        int column;
        const char* text;
        int expected;
    } cases[] = {
        {kTransposeColumn, "-7", -7}, {kTransposeColumn, "99", 60}, {kChannelColumn, "16", 15},
        {kPortColumn, "b", 1},        {kLoopColumn, "4", 4},        {kVelocityColumn, "x", 0},
    };
    for (const auto& c : cases) {
        // typed is the text the value box receives when the double click opens it.
        typed = c.text;
        QWidget* area = client();
        QPoint at = cell(c.column, 1);
        QTest::mouseMove(area, at);
        QTest::mouseDClick(area, Qt::LeftButton, {}, at);
        // Waits 400 ms for the box to be answered and the value stored.
        QTest::qWait(400);
        EXPECT_EQ(columnValue(slot(1), c.column, 4), c.expected) << c.text;
    }
    // The loop of 4 typed beats, at 192 ticks each from 3072, ends one tick before 3072 + 768 =
    // 3840.
    EXPECT_EQ(slot(1).loopEnd, 3071u + 4u * 192u);
}

TEST_F(TrackListTest, NameBoxMakesEditableTracksAndNamesThem) {
    // The pool's free count before the cases; making the empty track editable must take exactly
    // one block.
    const uint32_t freeBefore = state().freeBlocks;
    // The cases run in order on row 2, each starting from the name the case before stored. An
    // empty track shows " editable". Names are padded with blanks to ten and cut after ten, Cancel
    // keeps the name, and an empty or blank name stores " No name  ".
    struct {
        std::optional<std::string> typed;  // none: Cancel
        const char* shown;
        const char* stored;
    } cases[] = {
        {"bass", " editable", "bass      "},
        {"abcdefghijklmn", "bass", "abcdefghij"},
        {std::nullopt, "abcdefghij", "abcdefghij"},
        {"", "abcdefghij", " No name  "},
        {"  ", " No name", " No name  "},
    };
    QWidget* area = client();
    for (const auto& c : cases) {
        nameTyped = c.typed;
        QTest::mouseDClick(area, Qt::LeftButton, {}, cell(kNameColumn, 2));
        QTest::qWait(100);
        EXPECT_EQ(nameShown, c.shown) << "shown without its trailing blanks";
        EXPECT_EQ(std::string(slot(2).name), c.stored);
    }
    // All five double clicks opened the box, the Cancel one included.
    EXPECT_EQ(count("EDITTEXTBOX"), 5);
    EXPECT_EQ(slot(2).hasData, 1) << "the empty track became editable once";
    // One block is taken for the track, however many names follow.
    EXPECT_EQ(state().freeBlocks, freeBefore - 1);
    EXPECT_TRUE(poolConsistent(state()));
    Rect row = trackCellRect(homeView().panels.units, kNameColumn, 2);
    // The row's top-left corner in screen coordinates, where the box's rectangle must begin.
    Point corner = clientToScreen(window, {row.left, row.top});
    EXPECT_EQ(nameBoxAt.left, corner.x) << "the box opens at the clicked row";
    EXPECT_EQ(nameBoxAt.top, corner.y);

    // An empty track stays empty while recording, and no box opens.
    state().recording.store(1);
    // Row 4 is empty; the refusal comes instead of the box, so the box count stays at 5.
    QTest::mouseDClick(area, Qt::LeftButton, {}, cell(kNameColumn, 4));
    QTest::qWait(100);
    EXPECT_EQ(count(kCantWhileRecordingMessage), 1);
    EXPECT_EQ(count("EDITTEXTBOX"), 5);
    EXPECT_EQ(slot(4).hasData, 0);
}

// A name is ten characters, each stored as one byte in Latin-1 as the song and MIDI files hold
// it; a character beyond Latin-1 is named in a message and the box stays open to replace it.
TEST_F(TrackListTest, NameBoxTakesTenCharactersInLatin1AndNamesWhatItCannotStore) {
    // A non-empty optional, so answerNameBox passes its Cancel branch and types from
    // namesTypedByKeys.
    nameTyped = "";
    // Each ä, ö, ü and ß is one Latin-1 byte. Für Elise!! has eleven characters and is cut to ten.
    // 5 €uro ✓ is refused once, and 5 Euro, typed next, is stored padded.
    const struct {
        std::vector<std::string> attempts;
        const char* stored;  // the ten bytes of the name
        int refusals;
    } cases[] = {
        {{"äöüßäöüßäö"}, "\xE4\xF6\xFC\xDF\xE4\xF6\xFC\xDF\xE4\xF6", 0},
        {{"Für Elise!!"}, "F\xFCr Elise!", 0},
        {{"5 €uro ✓", "5 Euro"}, "5 Euro    ", 1},
    };
    const std::string refusal =
        "Song and MIDI files hold one byte per character (Latin-1). These characters can't be stored:\n€ ✓\n"
        "Please replace them.";
    QWidget* area = client();
    for (const auto& c : cases) {
        // Only the second case's attempt matches screenshotOf, so one name box is captured.
        namesTypedByKeys = KeyTyping{c.attempts, "Für Elise!!"};
        QTest::mouseDClick(area, Qt::LeftButton, {}, cell(kNameColumn, 2));
        QTest::qWait(100);
        // Exactly kNameLength bytes are read, not up to a terminator, since a ten-character name
        // fills all ten bytes.
        EXPECT_EQ(std::string(slot(2).name, kNameLength), c.stored) << c.attempts.front();
        EXPECT_EQ(count(refusal), c.refusals) << c.attempts.front();
    }
    // The window is redrawn before the screenshot, so the stored Latin-1 name shows in the list.
    invalidate(window);
    QTest::qWait(50);
    saveScreenshot(client(), "track_list_latin1_name.png");
}

TEST_F(TrackListTest, NameBoxNamesPatterns) {
    // A blank name falls back to PATTERN for a normal pattern and to PARALLEL for
    // kParallelPattern, and Cancel keeps what was stored.
    struct {
        int pattern;
        std::optional<std::string> typed;
        const char* stored;
    } cases[] = {
        {0, "VERSE", "VERSE     "},
        {0, std::nullopt, "VERSE     "},
        {0, " ", " PATTERN  "},
        {kParallelPattern, "", " PARALLEL "},
        {kParallelPattern, "Strings", "Strings   "},
    };
    Rect name{};
    // The rectangle of the pattern name field, which is double clicked 5 pixels in from its left
    // edge.
    findFieldRect(homeView().panels.tree.root(), kPatternNameField, name);
    QWidget* area = client();
    for (const auto& c : cases) {
        state().currentPattern = int16_t(c.pattern);
        // The pattern is set in the state directly, and shownPattern is reset to -1 along with it.
        trackListView().shownPattern = -1;
        nameTyped = c.typed;
        QTest::mouseDClick(area, Qt::LeftButton, {}, QPoint(name.left + 5, (name.top + name.bottom) / 2));
        QTest::qWait(100);
        EXPECT_EQ(std::string(state().patternTable[c.pattern].name), c.stored) << c.pattern;
    }
    // Pattern 0 is made current again after the cases.
    state().currentPattern = 0;
}

// Names are not typed entries: their box opens on a double click also with double clicks
// off, so an empty track can still be made editable; a value column opens no box then.
TEST_F(TrackListTest, NamesTakeADoubleClickWithDoubleClicksOff) {
    doubleClicksOff();
    QWidget* area = client();
    // Track 3 is empty; the name box makes it editable even with double clicks off.
    nameTyped = "drums";
    QTest::mouseDClick(area, Qt::LeftButton, {}, cell(kNameColumn, 3));
    QTest::qWait(100);
    EXPECT_EQ(slot(3).hasData, 1);
    EXPECT_EQ(std::string(slot(3).name), "drums     ");

    Rect name{};
    findFieldRect(homeView().panels.tree.root(), kPatternNameField, name);
    nameTyped = "CHORUS";
    QTest::mouseDClick(area, Qt::LeftButton, {}, QPoint(name.left + 5, (name.top + name.bottom) / 2));
    QTest::qWait(100);
    EXPECT_EQ(std::string(state().patternTable[state().currentPattern].name), "CHORUS    ");
    // Two name boxes opened: the track's and the pattern's.
    EXPECT_EQ(count("EDITTEXTBOX"), 2);

    QTest::mouseDClick(area, Qt::LeftButton, {}, cell(kTransposeColumn, 3));
    QTest::qWait(100);
    EXPECT_EQ(count("DOUBLECLICKBOX"), 0);
}

// While cycle recording collects takes, the take pattern follows what is changed.
TEST_F(TrackListTest, CycleRecordingChangesReachEveryTake) {
    doubleClicksOff();
    // Recording with cycle on and takes mode 1 is the state in which changes reach the take
    // pattern.
    state().recording.store(1);
    state().cycleOn.store(1);
    state().takesMode = 1;
    // Each value column of row 2 is clicked once: left clicks on all of them but velocity, which
    // gets a right click.
    click(cell(kTransposeColumn, 2), 1);
    click(cell(kVelocityColumn, 2), 2);
    click(cell(kCompressColumn, 2), 1);
    click(cell(kChannelColumn, 2), 1);
    click(cell(kPortColumn, 2), 1);
    click(cell(kDelayColumn, 2), 1);
    // Every track of kTakePattern gets the same settings as row 2, except the delay, which stays 0
    // there.
    for (int take = 0; take < kTracksPerPattern; ++take) {
        const TrackSlot& t = trackSlot(state(), kTakePattern, take);
        EXPECT_EQ(t.transpose, 1) << take;
        EXPECT_EQ(t.velocity, -1) << take;
        EXPECT_EQ(t.compress, 1) << take;
        EXPECT_EQ(t.channel, slot(2).channel) << take;
        EXPECT_EQ(t.port, 1) << take;
        EXPECT_EQ(t.delay, 0) << "the delay is the track's own";
    }
    // Takes mode and cycle are switched off again; recording stays on as set.
    state().takesMode = 0;
    state().cycleOn.store(0);
}

TEST_F(TrackListTest, PatternNumberClicksStayWithinTheSeventeenPatterns) {
    doubleClicksOff();
    Rect number{};
    findFieldRect(homeView().panels.tree.root(), kPatternNumberField, number);
    QPoint at((number.left + number.right) / 2, (number.top + number.bottom) / 2);
    // A right click at pattern 0 stays at 0, and a left click at kParallelPattern stays there: the
    // patterns run from 0 to kParallelPattern.
    click(at, 2);
    EXPECT_EQ(state().currentPattern, 0);
    click(at, 1);
    EXPECT_EQ(state().currentPattern, 1);
    state().currentPattern = kParallelPattern;
    click(at, 1);
    EXPECT_EQ(state().currentPattern, kParallelPattern);
    state().recording.store(1);
    click(at, 2);
    EXPECT_EQ(state().currentPattern, kParallelPattern) << "refused while recording";
    EXPECT_EQ(count(kCantWhileRecordingMessage), 1);
}

TEST_F(TrackListTest, TypedPatternNumberIsClampedToTheSeventeenPatterns) {
    Rect number{};
    findFieldRect(homeView().panels.tree.root(), kPatternNumberField, number);
    QPoint at((number.left + number.right) / 2, (number.top + number.bottom) / 2);
    // Typed numbers count from 1: 3 selects index 2, 20 stops at kParallelPattern, and 0 or a
    // non-number x gives 0.
    struct { const char* text; int expected; } cases[] = {{"3", 2}, {"20", kParallelPattern}, {"0", 0}, {"x", 0}};
    for (const auto& c : cases) {
        typed = c.text;
        QTest::mouseMove(client(), at);
        QTest::mouseDClick(client(), Qt::LeftButton, {}, at);
        QTest::qWait(300);
        EXPECT_EQ(state().currentPattern, c.expected) << c.text;
    }
}

TEST_F(TrackListTest, SoloFollowsTheSelectedTrack) {
    // This command message switches solo on; the second one below switches it off.
    sendMessage(window, Message::Command, kSoloButton);
    ASSERT_TRUE(homeView().soloOn);
    selectTrack(window, 6);
    // With solo on, only track 6 is enabled in trackEnabled[0] and no track in trackEnabled[1].
    // Once solo is off, every track is enabled in both.
    for (int track = 0; track < kTracksPerPattern; ++track) {
        EXPECT_EQ(state().trackEnabled[0][track], track == 6 ? 1 : 0) << track;
        EXPECT_EQ(state().trackEnabled[1][track], 0) << track;
    }
    sendMessage(window, Message::Command, kSoloButton);
    selectTrack(window, 7);
    for (int track = 0; track < kTracksPerPattern; ++track) {
        EXPECT_EQ(state().trackEnabled[0][track], 1) << track;
        EXPECT_EQ(state().trackEnabled[1][track], 1) << track;
    }
}

TEST_F(TrackListTest, PagingAndSelectingKeepTheCurrentTrackInView) {
    // Page down shows the tracks from index 8 and moves the current track into that view.
    sendMessage(window, Message::VerticalScroll, static_cast<uintptr_t>(ScrollRequest::PageDown), 0);
    EXPECT_EQ(homeView().firstVisibleTrack, 8);
    EXPECT_GE(state().currentTrack, 8);
    selectTrack(window, 2);
    EXPECT_EQ(homeView().firstVisibleTrack, 2);
    EXPECT_EQ(scrollPosition(window), 2);
    sendMessage(window, Message::VerticalScroll, static_cast<uintptr_t>(ScrollRequest::Top), 0);
    // Starting from the top, selecting 20 scrolls until 20 is the last of sixteen rows, indexes 5
    // to 20.
    selectTrack(window, 20);
    EXPECT_EQ(homeView().firstVisibleTrack, 5) << "tracks 6 to 21 shown";
    EXPECT_EQ(state().currentTrack, 20);
    // Four Down keys from 20 stop at 23 and scroll the view to its last page, which starts at 8.
    sendMessage(window, Message::KeyDown, kKeyDown);
    sendMessage(window, Message::KeyDown, kKeyDown);
    sendMessage(window, Message::KeyDown, kKeyDown);
    sendMessage(window, Message::KeyDown, kKeyDown);
    EXPECT_EQ(state().currentTrack, 23) << "clamped at the last track";
    EXPECT_EQ(homeView().firstVisibleTrack, 8);
}

TEST_F(TrackListTest, DraggingCopiesMovesSwapsAndDeletesTracks) {
    doubleClicksOff();
    writeTrack(0, kFirstTrack);
    writeTrack(1, kSecondTrack);
    // The two chains were written straight into the state, so the pool is checked before any drag.
    ASSERT_TRUE(poolConsistent(state()));

    // A plain drag copies; the copy becomes the current track and one undo step.
    drag(0, cell(kNameColumn, 5));
    EXPECT_TRUE(sameRecords(records(5), kFirstTrack)) << "copied";
    EXPECT_TRUE(sameRecords(records(0), kFirstTrack)) << "the source stays";
    EXPECT_EQ(state().currentTrack, 5);
    // The pool is checked beside the undo history after every drag that leaves a step in it.
    EXPECT_TRUE(poolConsistentBesideUndo(state()));
    sendMessage(window, Message::Command, kUndoButton);
    EXPECT_EQ(slot(5).hasData, 0) << "Undo takes the copy back";
    sendMessage(window, Message::Command, kRedoCommand);
    EXPECT_TRUE(sameRecords(records(5), kFirstTrack)) << "and Redo brings it again";

    drag(5, cell(kNameColumn, 7), Qt::ControlModifier);
    EXPECT_TRUE(sameRecords(records(7), kFirstTrack)) << "moved";
    EXPECT_EQ(slot(5).hasData, 0);
    EXPECT_TRUE(poolConsistentBesideUndo(state()));

    // Track 1 gets a transpose, so the swap can be seen to move the whole slot and not only the
    // events.
    slot(1).transpose = 5;
    drag(0, cell(kNameColumn, 1), Qt::ShiftModifier);
    EXPECT_TRUE(sameRecords(records(0), kSecondTrack)) << "swapped";
    EXPECT_TRUE(sameRecords(records(1), kFirstTrack));
    EXPECT_EQ(slot(0).transpose, 5) << "the whole slot";
    EXPECT_EQ(state().currentTrack, 1);
    EXPECT_TRUE(poolConsistentBesideUndo(state()));

    // x = 40 lies left of the track list, at row 7's height.
    drag(7, QPoint(40, cell(kNameColumn, 7).y()));
    EXPECT_EQ(slot(7).hasData, 0) << "dragged out to the left: deleted";
    // The delete left an undo step, which the Undo button then uses.
    ASSERT_NE(nextUndo(programValues().history), nullptr);
    EXPECT_TRUE(poolConsistentBesideUndo(state()));
    sendMessage(window, Message::Command, kUndoButton);
    EXPECT_TRUE(sameRecords(records(7), kFirstTrack)) << "the Undo button brings it back";
    EXPECT_TRUE(poolConsistentBesideUndo(state()));

    // Row 3 holds no data here, and dropping it on itself changes nothing.
    drag(3, cell(kNameColumn, 3));
    EXPECT_EQ(slot(3).hasData, 0) << "dropped on its own row: nothing";
    EXPECT_EQ(state().currentTrack, 3);
}

TEST_F(TrackListTest, DraggingOntoDataAsksToMergeAndRefusesWhileRecording) {
    doubleClicksOff();
    writeTrack(0, kFirstTrack);
    writeTrack(1, kSecondTrack);
    // Cancel is scripted as the answer to the first merge question.
    okCancelAnswer = kIdCancel;
    drag(0, cell(kNameColumn, 1));
    EXPECT_EQ(count(kMergeTracksQuestion), 1);
    EXPECT_TRUE(sameRecords(records(1), kSecondTrack)) << "cancelled";
    EXPECT_TRUE(sameRecords(records(0), kFirstTrack));

    // A piano transposed up an octave merged onto a track playing on channel 10: the events
    // of each take their track's channel, the piano's its transposition.
    okCancelAnswer = kIdOk;
    // Track 0 plays on channel index 0, transposed up 12; track 1 plays on channel index 9.
    slot(0).channel = 0;
    slot(0).transpose = 12;
    slot(1).channel = 9;
    drag(0, cell(kNameColumn, 1));
    EXPECT_EQ(records(1).size(), kFirstTrack.size() + kSecondTrack.size()) << "merged";
    // The note 60 of track 0 is stored as 72 with status 0x90 from channel 0; the next record has
    // status 0x99, taken from track 1's channel 9.
    EXPECT_EQ(records(1)[0].status(), 0x90);
    EXPECT_EQ(records(1)[0].data1(), 72);
    EXPECT_EQ(records(1)[1].status(), 0x99);
    EXPECT_EQ(slot(1).channel, 16) << "the merged track plays each event on its own channel";
    EXPECT_EQ(slot(0).hasData, 0) << "a merge leaves the source empty";
    EXPECT_TRUE(poolConsistentBesideUndo(state()));
    sendMessage(window, Message::Command, kUndoButton);
    EXPECT_TRUE(sameRecords(records(1), kSecondTrack)) << "Undo brings the track before the merge back";
    ASSERT_EQ(slot(0).hasData, 1) << "and the merged source in the same step";
    EXPECT_TRUE(sameRecords(records(0), kFirstTrack));
    EXPECT_EQ(slot(0).transpose, 12);
    EXPECT_TRUE(poolConsistentBesideUndo(state()));

    // With recording on, a drag onto the empty track 4 and a drag out to the left are both
    // refused.
    state().recording.store(1);
    drag(1, cell(kNameColumn, 4));
    EXPECT_EQ(slot(4).hasData, 0);
    EXPECT_EQ(count(kCantWhileRecordingMessage), 1);
    drag(1, QPoint(40, cell(kNameColumn, 1).y()));
    EXPECT_EQ(slot(1).hasData, 1) << "no delete while recording";
    EXPECT_TRUE(poolConsistentBesideUndo(state()));
}

TEST_F(TrackListTest, PlayingTracksShowActivityAndTakeChangesWithoutStopping) {
    Events notes;
    // Sixteen notes on 60 from 3072, one every 192 ticks and each 96 ticks long.
    for (uint32_t beat = 0; beat < 16; ++beat) {
        notes.push_back(noteOn(3072 + beat * 192, 60, 120));
        notes.push_back(noteOff(3072 + beat * 192 + 96, 60));
    }
    writeTrack(0, notes);
    // Track 1 gets the same notes and is then muted.
    writeTrack(1, notes);
    slot(1).mute = 1;
    selectTrack(window, 0);  // thru follows the current track
    doubleClicksOff();
    ASSERT_NO_FATAL_FAILURE(startPlaying());
    EXPECT_TRUE(QTest::qWaitFor([] { return trackListView().barLength[0] > 0; }, 3000)) << "the bar follows the notes played";
    EXPECT_EQ(trackListView().barLength[1], 0) << "a muted track shows nothing";
    // Clicks while playing: delay and transpose change, the transpose also reaches thru through
    // the current track 0, and the engine keeps running.
    click(cell(kDelayColumn, 0), 1);
    EXPECT_EQ(slot(0).delay, 1);
    click(cell(kTransposeColumn, 0), 1);
    EXPECT_EQ(slot(0).transpose, 1);
    EXPECT_EQ(state().thruTranspose, 1);
    EXPECT_EQ(state().stopped.load(), 0) << "still playing";
    // Playing is stopped by setting the flag, followed by a 50 ms wait before the test ends.
    state().stopped.store(1);
    QTest::qWait(50);
}

TEST_F(TrackListTest, RowsFollowEveryZoomLevel) {
    writeTrack(0, kFirstTrack);
    // The name is copied as exactly kNameLength bytes.
    std::memcpy(slot(0).name, " Melody   ", kNameLength);
    slot(0).transpose = 7;
    // Row 3 is current, so its cells draw inverted and row 4 draws plain.
    selectTrack(window, 3);
    QDir().mkpath(TAVELO_BINARY_DIR "/screenshots");
    for (int level = 0; level < kZoomLevels; ++level) {
        // Each zoom level has its own command, counted from kFirstZoomCommand.
        sendMessage(window, Message::Command, static_cast<uintptr_t>(kFirstZoomCommand + level));
        invalidate(window);
        QTest::qWait(60);
        QImage image = client()->grab().toImage();
        const ZoomRow& zoom = kZoomRows[level];
        // Each file is named by the level's screen width and height.
        const std::string file = std::string(TAVELO_BINARY_DIR "/screenshots/track_list_") +
                                 std::to_string(zoom.screenWidth) + "x" + std::to_string(zoom.screenHeight) + ".png";
        EXPECT_TRUE(image.save(QString::fromStdString(file)));
        const LayoutUnits& units = homeView().panels.units;
        Rect current = trackCellRect(units, kDelayColumn, 3);
        Rect plain = trackCellRect(units, kDelayColumn, 4);
        // The pixel one in from each cell's corner is black on the current row 3 and white on row
        // 4, and the hit test at the cell's top-left gives row 3 at every level.
        EXPECT_EQ(image.pixelColor(current.left + 1, current.top + 1), QColor(Qt::black)) << level;
        EXPECT_EQ(image.pixelColor(plain.left + 1, plain.top + 1), QColor(Qt::white)) << level;
        EXPECT_EQ(trackListHit(units, current.left, current.top).row, 3) << level;
    }
}

// Port A on a loopback device, so that what the engine plays can be read back.
class TrackListPlayTest : public TrackListTest {
protected:
    // The loopback settings are written before the program starts, so the engine's output on port
    // A can be read back.
    void beforeStart() override { writeLoopbackSettings(false); }
};

TEST_F(TrackListPlayTest, TransposeClickedWhilePlayingReachesTheOutput) {
    Events notes;
    // Sixty-four notes on 60, one every 48 ticks and each 24 long, so notes keep coming after the
    // clicks.
    for (uint32_t step = 0; step < 64; ++step) {
        notes.push_back(noteOn(3072 + step * 48, 60, 100));
        notes.push_back(noteOff(3072 + step * 48 + 24, 60));
    }
    writeTrack(0, notes);
    doubleClicksOff();
    ASSERT_NO_FATAL_FAILURE(startPlaying());
    ASSERT_TRUE(QTest::qWaitFor([] { return !notesPlayed().empty(); }, 3000)) << "the track plays on port A";
    EXPECT_EQ(notesPlayed().front(), 60);
    // Five left clicks while playing raise transpose to 5.
    for (int i = 0; i < 5; ++i) click(cell(kTransposeColumn, 0), 1);
    ASSERT_EQ(slot(0).transpose, 5);
    // What was sent so far is cleared, so the notes read next come after the change: 60 + 5 = 65.
    midi::loopback::clearSent();
    EXPECT_TRUE(QTest::qWaitFor([] { return !notesPlayed().empty(); }, 3000));
    const std::vector<int> after = notesPlayed();
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.back(), 65) << "the engine plays the transposed note";
    state().stopped.store(1);
    QTest::qWait(50);
}

TEST_F(TrackListTest, ScreenshotOfNamedTracks) {
    // Ten-byte names, each padded with blanks.
    const char* names[] = {" Drums    ", " Bass     ", " Piano    ", " Strings  ", " Lead     "};
    for (int track = 0; track < 5; ++track) {
        writeTrack(track, kFirstTrack);
        std::memcpy(slot(track).name, names[track], kNameLength);
    }
    slot(1).transpose = -12;
    slot(2).mute = 1;
    // Each row gets different column values away from the defaults, so the screenshot shows them.
    slot(3).loopEnd = loopEndFromBeats(8, 4);
    slot(3).quantize = 16;
    slot(4).port = 1;
    slot(4).channel = 16;
    slot(4).velocity = -20;
    writeTrack(20, kSecondTrack);  // out of view: the marker shows it
    // The pattern name goes through the same conversion as a typed one.
    storeName(state().patternTable[0].name, patternNameFromTyped(0, " INTRO"));
    // Track 1 is current, so its row draws inverted.
    selectTrack(window, 1);
    invalidate(window);
    QTest::qWait(100);
    QDir().mkpath(TAVELO_BINARY_DIR "/screenshots");
    QImage image = client()->grab().toImage();
    EXPECT_TRUE(image.save(TAVELO_BINARY_DIR "/screenshots/track_list_named.png"));
    // The current row is inverted: its track number cell has black pixels behind white text.
    Rect number = trackCellRect(homeView().panels.units, kTrackNumberColumn, 1);
    // Two pixels in from the corner of the number cell, the pixel is black on row 1 and white on
    // row 3.
    EXPECT_EQ(image.pixelColor(number.left + 2, number.top + 2), QColor(Qt::black));
    Rect other = trackCellRect(homeView().panels.units, kTrackNumberColumn, 3);
    EXPECT_EQ(image.pixelColor(other.left + 2, other.top + 2), QColor(Qt::white));
}

}  // namespace

// The arrangement panel of the main window run for real on the offscreen platform: value
// clicks within their limits, the entry buttons, insert and delete, the mute columns, the
// names with their STOP rule, and song mode playing the arrangement through a loopback port.
#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

#include <cstring>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/shell_state.h"
#include "editors/arrangement/arrangement_list.h"
#include "editors/home/home_view.h"
#include "drawing/main_layout.h"
#include "platform/midi/loopback/loopback.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "resources/dialog_templates.h"
#include "song/arrangement.h"
#include "song/song_structure.h"
#include "song/timebase.h"
#include "tests/gui/program_window_fixture.h"
#include "tests/support/chain_fixture.h"
#include "tests/support/pool_checker.h"

namespace {

// The entry length these tests expect in the fixture's song: eight bars of 768, so entry 1 starts
// at 3072 + 6144 = 9216 and entry i ends at 3072 + (i + 1) * 6144.
constexpr uint32_t kEntryLength = 6144;

class ArrangementPanelTest : public ProgramWindowFixture {
protected:
    // Only the EDITTEXTBOX name box is answered here: typed goes into its text field, button 1 is
    // pressed and 1 returned; every other request keeps the fixture's answer.
    ModalAnswer answer(const ModalRequest& request) override {
        if (request.kind == ModalKind::Dialog && request.text == "EDITTEXTBOX") {
            setItemText(request.dialog, kEditTextField, typed);
            pressDialogButton(request.dialog, 1);
            return {1, {}, {}};
        }
        return ProgramWindowFixture::answer(request);
    }

    static QPoint middle(int number) {
        Rect r = rectOf(number);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // The middle of a list column in row 0 to 8.
    static QPoint row(int column, int rowIndex) {
        // Rows are V high: with V = 20 and a top of 100, row 2 has its middle at 100 + 40 + 10 =
        // 150. Row r shows entry songEntry + r − 1.
        Rect r = rectOf(column);
        const int V = homeView().panels.units.V;
        return {(r.left + r.right) / 2, r.top + rowIndex * V + V / 2};
    }
    // The bar part (left end) or the tick part (right end) of a length field.
    static QPoint barPart(int number) { return {rectOf(number).left + 2, middle(number).y()}; }
    static QPoint tickPart(int number) { return {rectOf(number).right - 2, middle(number).y()}; }

    static ArrangementEntry& entry(int i) { return arrangementEntry(state(), i); }

    // The pointer moves first so the double click lands on the field; the 400 ms wait lets the
    // event loop handle the click and any box it opens before values are read.
    void doubleClick(QPoint at) {
        QWidget* area = client();
        QTest::mouseMove(area, at);
        QTest::mouseDClick(area, Qt::LeftButton, {}, at);
        QTest::qWait(400);
    }
};

// What a value case reads and writes.
enum class Target { pattern1, pattern2, transpose, upbeat, length, start1 };

// Entries store only their end, so the length is entry 1's end minus the start entryStart gives.
int targetValue(Target target) {
    switch (target) {
        case Target::pattern1: return arrangementEntry(*programValues().state, 1).patternNumber;
        case Target::pattern2: return arrangementEntry(*programValues().state, 2).patternNumber;
        case Target::transpose: return arrangementEntry(*programValues().state, 1).transpose;
        case Target::upbeat: return arrangementEntry(*programValues().state, 1).upbeat;
        case Target::length: {
            SequencerState& s = *programValues().state;
            return int(arrangementEntry(s, 1).end - entryStart(s, 1));
        }
        case Target::start1: return int(entryStart(*programValues().state, 1));
    }
    return 0;
}

// start1 is set through entry 0's end, which is where entry 1 starts.
void setTarget(Target target, int value) {
    SequencerState& s = *programValues().state;
    switch (target) {
        case Target::pattern1: arrangementEntry(s, 1).patternNumber = uint8_t(value); break;
        case Target::pattern2: arrangementEntry(s, 2).patternNumber = uint8_t(value); break;
        case Target::transpose: arrangementEntry(s, 1).transpose = int8_t(value); break;
        case Target::upbeat: arrangementEntry(s, 1).upbeat = uint16_t(value); break;
        case Target::length: {
            // For example, start 9216, end 15360 and value 6912 give a shift of 9216 + 6912 −
            // 15360 = 768.
            const int32_t shift = int32_t(entryStart(s, 1)) + value - int32_t(arrangementEntry(s, 1).end);
            // Every later end moves by the same shift, so the following entries keep their
            // lengths.
            for (int i = 1; i < kUserEntries - 1; ++i) arrangementEntry(s, i).end += shift;
            break;
        }
        case Target::start1: arrangementEntry(s, 0).end = uint32_t(value); break;
    }
}

TEST_F(ArrangementPanelTest, ValueClicksFollowTheClickRuleWithinTheirLimits) {
    doubleClicksOff();
    click(middle(kNextEntryButton), 1);  // entry 1 is current: row 1 is entry 1, row 2 entry 2
    ASSERT_EQ(state().songEntry.load(), 1);
    const int bar = 768;
    // buttons is 1 for left, 2 for right, 3 for both; here left steps up and right down, a bar
    // part steps a bar and a tick part a tick, and values stop at their limits.
    const struct {
        const char* what;
        Target target;
        int start;
        QPoint at;
        int buttons;
        Qt::KeyboardModifiers modifiers;
        int expected;
    } cases[] = {
        {"pattern left", Target::pattern1, 0, row(kEntryPatternColumn, 1), 1, {}, 1},
        {"pattern bottom", Target::pattern1, 0, row(kEntryPatternColumn, 1), 2, {}, 0},
        {"pattern top", Target::pattern1, 15, row(kEntryPatternColumn, 1), 1, {}, 15},
        {"pattern both after right", Target::pattern1, 12, row(kEntryPatternColumn, 1), 3, {}, 2},
        {"pattern of a later row", Target::pattern2, 2, row(kEntryPatternColumn, 2), 1, {}, 3},
        {"transpose left", Target::transpose, 0, middle(kEntryTransposeField), 1, {}, 1},
        {"transpose top", Target::transpose, 36, middle(kEntryTransposeField), 1, {}, 36},
        {"transpose bottom", Target::transpose, -36, middle(kEntryTransposeField), 2, {}, -36},
        {"transpose both after right", Target::transpose, 5, middle(kEntryTransposeField), 3, {}, -5},
        {"upbeat tick", Target::upbeat, 0, tickPart(kPreStartField), 1, {}, 1},
        {"upbeat bottom", Target::upbeat, 0, tickPart(kPreStartField), 2, {}, 0},
        {"upbeat bar", Target::upbeat, 100, barPart(kPreStartField), 1, {}, 868},
        {"upbeat top is a bar of bar 1", Target::upbeat, 3000, barPart(kPreStartField), 1, {}, 3072},
        {"upbeat Ctrl", Target::upbeat, 500, tickPart(kPreStartField), 1, Qt::ControlModifier, 0},
        {"length bar", Target::length, int(kEntryLength), barPart(kPositionLengthField), 1, {}, int(kEntryLength) + bar},
        {"length tick down", Target::length, int(kEntryLength), tickPart(kPositionLengthField), 2, {}, int(kEntryLength) - 1},
        {"start a bar later", Target::start1, 9216, row(kEntryBarColumn, 1), 1, {}, 9216 + bar},
        {"start a bar earlier", Target::start1, 9216, row(kEntryBarColumn, 1), 2, {}, 9216 - bar},
        {"start stays after the entry before", Target::start1, 3072 + bar, row(kEntryBarColumn, 1), 2, {}, 3072 + bar},
        {"start ten bars keeps the last that fits", Target::start1, 9216, row(kEntryBarColumn, 1), 3, {}, 9216 + 7 * bar},
    };
    for (const auto& c : cases) {
        setTarget(c.target, c.start);
        // The single click first sets the direction: start1 is primed with the left button, so it
        // moves ten bars up; the others use the right, so pattern 12 goes ten steps down to 2. The
        // value is then reset.
        if (c.buttons == 3) {
            // Both buttons move ten steps in the direction of the last single button.
            click(c.at, c.target == Target::start1 ? 1 : 2);
            setTarget(c.target, c.start);
        }
        click(c.at, c.buttons, c.modifiers);
        EXPECT_EQ(targetValue(c.target), c.expected) << c.what;
    }
    // The last case left entry 0's end, which is entry 1's start, at 9216 + 7 * 768 = 14592;
    // clicking row 0, entry 0's row, must not move it.
    EXPECT_EQ(entry(0).end, 9216u + 7 * 768) << "the row of entry 0 moves nothing";
    click(row(kEntryBarColumn, 0), 1);
    EXPECT_EQ(entry(0).end, 9216u + 7 * 768) << "entry 0 starts at bar 1 for ever";
}

TEST_F(ArrangementPanelTest, HeldValueFieldsRepeatAndTheCurrentRowIsHighlighted) {
    doubleClicksOff();
    // Held for 500 ms, the left button steps the current entry's transpose at least five times,
    // never past 36.
    click(middle(kEntryTransposeField), 1, {}, 500);
    EXPECT_GE(entry(0).transpose, 5) << "a held value field repeats";
    EXPECT_LE(entry(0).transpose, 36);
    click(middle(kNextEntryButton), 1);
    QTest::qWait(50);
    const QImage image = client()->grab().toImage();
    // The grab is in device pixels and the rects are logical, so points are scaled by the pixel
    // ratio, sampled two units inside the bar column.
    const qreal ratio = image.devicePixelRatio();
    auto at = [&](QPoint p) { return image.pixelColor(int((rectOf(kEntryBarColumn).left + 2) * ratio), int(p.y() * ratio)); };
    EXPECT_EQ(at(row(kEntryBarColumn, 1)), QColor(Qt::black)) << "the current entry's row is highlighted";
    EXPECT_NE(at(row(kEntryBarColumn, 0)), QColor(Qt::black));
    EXPECT_NE(at(row(kEntryBarColumn, 2)), QColor(Qt::black));
}

TEST_F(ArrangementPanelTest, EntryButtonsActOnceAndTheRightButtonSetsTheLocators) {
    doubleClicksOff();
    arrangementEntry(state(), 1).patternNumber = 6;
    // Held, it still steps once; in pattern mode the position goes to 3072, not to entry 1's
    // start.
    click(middle(kNextEntryButton), 1, {}, 400);
    EXPECT_EQ(state().songEntry.load(), 1) << "held, it still steps once";
    EXPECT_EQ(state().currentPattern, 6) << "pattern mode shows the entry's pattern";
    EXPECT_EQ(state().position.load(), 3072u);
    const uint32_t left = state().leftLocator.load(), right = state().rightLocator.load();
    // In pattern mode, the previous button stops at entry 0 and leaves the locators where they
    // were.
    click(middle(kPreviousEntryButton), 1);
    EXPECT_EQ(state().songEntry.load(), 0);
    click(middle(kPreviousEntryButton), 1);
    EXPECT_EQ(state().songEntry.load(), 0) << "entry 0 is the first";
    EXPECT_EQ(state().leftLocator.load(), left);
    EXPECT_EQ(state().rightLocator.load(), right);
    click(middle(kModeButton), 1);
    ASSERT_EQ(state().songMode, 1);
    // In song mode the right button also sets the locators to the new entry's start and end and
    // moves the position to that start.
    click(middle(kNextEntryButton), 2);
    EXPECT_EQ(state().songEntry.load(), 1);
    EXPECT_EQ(state().leftLocator.load(), 9216u);
    EXPECT_EQ(state().rightLocator.load(), 9216u + kEntryLength);
    EXPECT_EQ(state().position.load(), 9216u) << "song mode goes to the entry's start";
    // Entry 31's end lies past the last tick, so the right locator is held at kLastLocator.
    state().songEntry.store(30);
    click(middle(kNextEntryButton), 2);
    EXPECT_EQ(state().songEntry.load(), 31);
    EXPECT_EQ(state().rightLocator.load(), kLastLocator) << "the open end is kept within the locator range";
    click(middle(kModeButton), 2);
    EXPECT_EQ(state().songMode, 1) << "only the left button switches the mode";
}

TEST_F(ArrangementPanelTest, SongModeWithTheParallelPatternEditsItAcrossEntries) {
    doubleClicksOff();
    state().currentPattern = kParallelPattern;
    click(middle(kModeButton), 1);
    ASSERT_EQ(state().songMode, 1);
    EXPECT_EQ(state().editParallel, 1);
    EXPECT_EQ(findField(homeView().panels.tree.array(), kModeButton).value, 1);
    // Song mode is cleared directly so the next-entry click runs in pattern mode and keeps the
    // parallel pattern; then it is set again, so the mode click turns it and editParallel off.
    state().songMode = 0;
    click(middle(kNextEntryButton), 1);
    EXPECT_EQ(state().currentPattern, kParallelPattern) << "moving between entries keeps the parallel pattern";
    state().songMode = 1;
    click(middle(kModeButton), 1);
    EXPECT_EQ(state().songMode, 0);
    EXPECT_EQ(state().editParallel, 0);
}

TEST_F(ArrangementPanelTest, InsertAndDeleteMoveTheEntriesAfterTheCurrentOne) {
    doubleClicksOff();
    click(middle(kNextEntryButton), 1);
    click(middle(kNextEntryButton), 1);
    ASSERT_EQ(state().songEntry.load(), 2);
    storeName(entry(2).name, paddedName("VERSE"));
    entry(2).transpose = 3;
    // Insert copies current entry 2 into entry 3 and moves each later entry on one place, with its
    // end one entry length later; entry 31 keeps the open end.
    click(middle(kInsertEntryButton), 1, {}, 400);
    EXPECT_STREQ(entry(2).name, "VERSE     ");
    EXPECT_STREQ(entry(3).name, "VERSE     ") << "the current entry is there twice";
    EXPECT_EQ(entry(3).transpose, 3);
    EXPECT_EQ(entry(3).end, 3072 + 4 * kEntryLength);
    EXPECT_EQ(entry(4).patternNumber, 3) << "held, it still inserts once";
    EXPECT_EQ(entry(4).end, 3072 + 5 * kEntryLength);
    EXPECT_EQ(entry(31).end, kPastLastTick);
    for (int i = 0; i < kUserEntries; ++i) EXPECT_EQ(entry(i).slotIndex, i);
    // Two deletes remove the copy and the original, so entry 2 now holds the old entry 3 (pattern
    // 3, end 3072 + 3 * 6144), and the freed last entry gets a blank name.
    click(middle(kDeleteEntryButton), 1);
    click(middle(kDeleteEntryButton), 1);
    EXPECT_STREQ(entry(2).name, "          ");
    EXPECT_EQ(entry(2).patternNumber, 3);
    EXPECT_EQ(entry(2).end, 3072 + 3 * kEntryLength);
    EXPECT_EQ(entry(31).end, kPastLastTick);
    EXPECT_STREQ(entry(31).name, "          ");
    // While recording, each of the four buttons only shows the cannot-while-recording message and
    // changes no entry or mode.
    state().recording.store(1);
    const uint32_t end = entry(2).end;
    for (int number : {kInsertEntryButton, kDeleteEntryButton, kModeButton, kNextEntryButton}) click(middle(number), 1);
    EXPECT_EQ(count(kCantWhileRecordingMessage), 4);
    EXPECT_EQ(state().songEntry.load(), 2);
    EXPECT_EQ(state().songMode, 0);
    EXPECT_EQ(entry(2).end, end);
    EXPECT_EQ(entry(2).patternNumber, 3);
    state().recording.store(0);
}

TEST_F(ArrangementPanelTest, MuteColumnAndParallelMute) {
    doubleClicksOff();
    const int V = homeView().panels.units.V;
    const Rect strip = rectOf(kSongMuteStrip);
    // Middle of row 3 of the mute strip, which toggles bit 3 of current entry 0's mask.
    const QPoint third{(strip.left + strip.right) / 2, strip.top + 3 * V + V / 2};
    click(third, 1);
    EXPECT_EQ(entry(0).muteMask, 1u << 3);
    click(third, 2);
    EXPECT_EQ(entry(0).muteMask, 0u) << "either button toggles";
    // The parallel mute button sets all 32 bits of the parallel entry's mask, then clears them.
    click(middle(kParallelMuteButton), 1);
    EXPECT_EQ(entry(kParallelEntry).muteMask, 0xFFFFFFFFu);
    click(middle(kParallelMuteButton), 1);
    EXPECT_EQ(entry(kParallelEntry).muteMask, 0u);
}

TEST_F(ArrangementPanelTest, NamesOpenEvenWithoutDoubleClicksAndSetTheStopFlag) {
    doubleClicksOff();
    const struct {
        const char* typed;
        const char* stored;
        bool stop;
    } cases[] = {{"  stop it", "  stop it ", true}, {"pit stop", "pit stop  ", false}, {"", "          ", false}};
    for (const auto& c : cases) {
        typed = c.typed;
        // Entry 0 is current, so row 2 is entry 1; the name box opens even with double clicks off.
        doubleClick(row(kEntryNameColumn, 2));
        EXPECT_STREQ(entry(1).name, c.stored) << c.typed;
        EXPECT_EQ(entry(1).stop, c.stop) << c.typed;
    }
    EXPECT_EQ(count("EDITTEXTBOX"), 3);
    // With double clicks off, a value field opens no box, so the typed 7 never arrives.
    typed = "7";
    doubleClick(middle(kEntryTransposeField));
    EXPECT_NE(entry(0).transpose, 7) << "typed values need double clicks allowed";
    EXPECT_EQ(count("DOUBLECLICKBOX"), 0);
}

// Patterns are typed one higher than stored: 12 stores 11, 40 clamps to 15, x is refused. Length
// and upbeat take bars.beats, 2.2 giving 2 * 768 + 2 * 192 = 1920; bar 5 is 3072 + 4 * 768.
TEST_F(ArrangementPanelTest, TypedValuesThroughTheValueBox) {
    ASSERT_TRUE(programValues().preferences.allowDoubleClicks);
    const struct {
        const char* what;
        QPoint at;
        const char* text;
        Target target;
        int expected;
    } cases[] = {
        {"pattern", row(kEntryPatternColumn, 1), "12", Target::pattern1, 11},
        {"pattern clamped", row(kEntryPatternColumn, 1), "40", Target::pattern1, 15},
        {"pattern refused", row(kEntryPatternColumn, 1), "x", Target::pattern1, 15},
        {"transpose clamped", middle(kEntryTransposeField), "-50", Target::transpose, -36},
        {"length in bars and beats", middle(kPositionLengthField), "2.2", Target::length, 2 * 768 + 2 * 192},
        {"upbeat", middle(kPreStartField), "0.2", Target::upbeat, 384},
        {"start at bar 5", row(kEntryBarColumn, 1), "5", Target::start1, 3072 + 4 * 768},
        {"start past the entry's end refused", row(kEntryBarColumn, 1), "40", Target::start1, 3072 + 4 * 768},
    };
    click(middle(kNextEntryButton), 1);
    ASSERT_EQ(state().songEntry.load(), 1);
    for (const auto& c : cases) {
        typed = c.text;
        doubleClick(c.at);
        EXPECT_EQ(targetValue(c.target), c.expected) << c.what;
    }
    // One value box per case, refused inputs included.
    EXPECT_EQ(count("DOUBLECLICKBOX"), 8);
}

// Port A on a loopback device, so that what the engine plays can be read back.
class ArrangementPlayTest : public ArrangementPanelTest {
protected:
    void beforeStart() override { writeLoopbackSettings(false); }
    // Stores the chain as track 0 of the pattern and checks the pool after each one, so a fault
    // shows at the track that made it.
    void writeTrack(int pattern, const Events& records) {
        SequencerState& s = state();
        EventRecord* w = beginChain(s);
        for (const EventRecord& r : records) w = appendRecord(s, w, r);
        ASSERT_TRUE(endChain(s, w));
        storeChain(s, pattern, 0, detachChain(s));
        ASSERT_TRUE(poolConsistent(s));
    }
};

TEST_F(ArrangementPlayTest, SongModePlaysTheEntriesInOrderUntilTheStopEntry) {
    doubleClicksOff();
    for (int pattern = 0; pattern < 4; ++pattern) {
        // Each note's key is 60 plus the pattern number, so the keys heard name the patterns
        // played.
        writeTrack(pattern, {noteOn(3072 + 100, uint8_t(60 + pattern)), noteOff(3072 + 300, uint8_t(60 + pattern))});
    }
    applySongTempo(state(), programValues().timebase, 30000);
    // One bar per entry, patterns 3, 1, 2, 4, then a STOP entry.
    const int order[] = {2, 0, 1, 3};
    // Each entry is one bar long: entry i ends at 3072 + 768 * (i + 1).
    for (int i = 0; i < kUserEntries - 1; ++i) entry(i).end = 3072 + 768 * uint32_t(i + 1);
    for (int i = 0; i < 4; ++i) entry(i).patternNumber = uint8_t(order[i]);
    typed = "STOP";
    // With entry 0 current, row 5 is entry 4; naming it STOP sets its stop flag.
    doubleClick(row(kEntryNameColumn, 5));
    ASSERT_EQ(entry(4).stop, 1);
    click(middle(kModeButton), 1);
    ASSERT_EQ(state().songMode, 1);
    invalidate(window);
    QTest::qWait(100);
    QDir().mkpath(TAVELO_BINARY_DIR "/screenshots");
    QImage image = client()->grab().toImage();
    EXPECT_TRUE(image.save(TAVELO_BINARY_DIR "/screenshots/arrangement_song_mode.png"));
    midi::loopback::clearSent();
    click(middle(kPlayButton), 1);
    ASSERT_TRUE(QTest::qWaitFor([] { return state().stopped.load() == 0; }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([] { return state().stopped.load() != 0; }, 10000)) << "the STOP entry ends playback";
    // Patterns 2, 0, 1 and 3 in order give keys 62, 60, 61 and 63, and playback ends with entry 4,
    // the STOP entry, current.
    EXPECT_EQ(notesPlayed(), (std::vector<int>{62, 60, 61, 63}));
    EXPECT_EQ(state().songEntry.load(), 4);
    QTest::qWait(50);
    EXPECT_TRUE(poolConsistent(state()));
}

}  // namespace

// The steps of the help's tutorial "Your first song" done in the real window, one after the
// other as a new user does them; the pictures of the page are taken on the way.
#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

#include "editors/event_list/event_list.h"
#include "editors/grid/grid_geometry.h"
#include "editors/home/home_view.h"
#include "drawing/main_layout.h"
#include "mixer/mixer_layout.h"
#include "mixer/mixer_view.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "resources/command_ids.h"
#include "song/chain.h"
#include "tests/gui/program_window_fixture.h"
#include "tests/gui/small_midi_file.h"
#include "tests/gui/track_checks.h"
#include "tests/support/chain_fixture.h"

namespace {

constexpr uint32_t kBar1 = 3072;
constexpr uint32_t kQuarter = 192;

class TutorialTest : public ProgramWindowFixture {
protected:
    void beforeClose() override { state().stopped.store(1); }

    void shot(const char* name) {
        invalidate(window);
        QTest::qWait(100);
        saveScreenshot(client(), name);
    }
    static std::vector<int> pitches(int track) {
        std::vector<int> found;
        for (const Note& note : notesOf(state(), 0, track)) found.push_back(note.pitch);
        return found;
    }
    static QPoint eventCell(int column, int row) {
        Rect rect{};
        findFieldRect(&eventListEditor().fields[0], column, rect);
        const int V = homeView().panels.units.V;
        return {(rect.left + rect.right) / 2, 3 * V + row * V + V / 2};
    }
    static QPoint gridPoint(int pitch, uint32_t tick) {
        const GridGeometry g = gridGeometry(homeView().panels.units, gridState());
        return {noteLeftX(g, gridState(), pitch) + g.keyWidth / 2, yOfTick(g, gridState(), tick)};
    }
    static QPoint middleOf(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
};

TEST_F(TutorialTest, YourFirstSong) {
    doubleClicksOff();
    // Import: a tune and its bass.
    const std::string tune = (folder.path() + "/TUNE.MID").toStdString();
    ASSERT_TRUE(writeSmallMidiFile(tune, {{"Tune", 0, {60, 64, 67, 72, 67, 64, 60, 55}}, {"Bass", 1, {36, 43, 36, 43}}}));
    chosenFile = tune;
    sendMessage(window, Message::Command, kLoadMidiCommand);
    ASSERT_EQ(pitches(0), (std::vector<int>{60, 64, 67, 72, 67, 64, 60, 55}));
    ASSERT_EQ(pitches(1), (std::vector<int>{36, 43, 36, 43}));
    state().currentTrack = 0;
    shot("tutorial_imported.png");

    // Play from the start with 0 and stop with the comma, as on a laptop without a keypad.
    QTest::keyClick(client(), Qt::Key_0);
    ASSERT_TRUE(QTest::qWaitFor([] { return state().stopped.load() == 0; }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([] { return state().position.load() > kBar1 + kQuarter; }, 4000));
    QTest::keyClick(client(), Qt::Key_Comma);
    ASSERT_TRUE(QTest::qWaitFor([] { return state().stopped.load() != 0; }, 2000));

    // Loop the first bar: the right locator one bar on (a click with the left button raises
    // it), then Cycle.
    const uint32_t right = state().rightLocator.load();
    click(middleOf(rectOf(kRightLocatorField)), 1);
    EXPECT_NE(state().rightLocator.load(), right);
    clickButton(homeView().buttons[kCycleSlot]);
    EXPECT_TRUE(state().cycleOn.load());
    shot("tutorial_cycle.png");
    clickButton(homeView().buttons[kCycleSlot]);
    ASSERT_FALSE(state().cycleOn.load());

    // A note in the list: the note of the top row (the list opens where the song stopped)
    // one key up, with a click of the left button.
    QTest::keyClick(client(), Qt::Key_E);
    ASSERT_EQ(programValues().view, View::editor);
    ASSERT_TRUE(QTest::qWaitFor([] { return eventListEditor().rows[0] != nullptr; }, 2000));
    const EventRecord* top = eventListEditor().rows[0];
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(top->status() & 0xF0, 0x90);
    std::vector<int> expected = pitches(0);
    const std::vector<Note> before = notesOf(state(), 0, 0);
    size_t edited = 0;
    while (edited < before.size() && before[edited].start != top->tick()) ++edited;
    ASSERT_LT(edited, before.size());
    click(eventCell(kEventFirstDataColumn, 0), 1);
    ++expected[edited];
    EXPECT_EQ(pitches(0), expected);
    shot("tutorial_event_list.png");
    sendMessage(window, Message::Command, kOkButton);

    // A note in the grid: it opens where the song stands, here after the tune, on empty bars;
    // Up goes back event by event and the grid follows, to the first note. That note is
    // dragged one key to the right.
    state().position.store(kBar1 + 6 * 768);
    QTest::keyClick(client(), Qt::Key_G);
    ASSERT_EQ(programValues().view, View::editor);
    QTest::qWait(50);
    const auto onTheFirstNote = [] {
        const EventRecord* current = eventListEditor().current;
        return current && isNoteOn(current) && current->tick() == kBar1;
    };
    for (int up = 0; up < 20 && !onTheFirstNote(); ++up) {
        QTest::keyClick(client(), Qt::Key_Up);
        QTest::qWait(20);
    }
    ASSERT_TRUE(onTheFirstNote()) << "Up reaches the first note";
    const QPoint at = gridPoint(expected[0], kBar1 + 40);
    ASSERT_TRUE(QRect(QPoint(0, 0), client()->size()).contains(at)) << "the note is in sight";
    dragAfterStart(at, gridPoint(expected[0] + 1, kBar1 + 40), Qt::LeftButton);
    ++expected[0];
    EXPECT_EQ(pitches(0), expected);
    shot("tutorial_grid.png");

    // Mix, straight from the grid: the tune's channel to the middle of the reverb (Ctrl with a click).
    QTest::keyClick(client(), Qt::Key_J);
    ASSERT_EQ(programValues().view, View::mixer);
    click(middleOf(mixerFieldRect(kFirstReverbField)), 1, Qt::ControlModifier);
    EXPECT_EQ(state().mixerPort[0].mixerReverb[0].load(), 64);
    shot("tutorial_mixer.png");
    QTest::keyClick(client(), Qt::Key_Return);
    ASSERT_EQ(programValues().view, View::home);

    // Save, clear, load: the edits are in the file.
    const std::string song = (folder.path() + "/FIRST.SNG").toStdString();
    chosenFile = song;
    sendMessage(window, Message::Command, kSaveSongCommand);
    ASSERT_TRUE(QFile::exists(QString::fromStdString(song)));
    sendMessage(window, Message::Command, kClearSongCommand);
    ASSERT_TRUE(pitches(0).empty());
    sendMessage(window, Message::Command, kLoadSongCommand);
    EXPECT_EQ(pitches(0), expected);
}

// J opens the mixer from the event list and the grid as from the main view, as the tutorial
// and the keys page say.
TEST_F(TutorialTest, JOpensTheMixerFromTheEditors) {
    state().currentTrack = 0;
    ASSERT_TRUE(storeRecords(state(), 0, 0, {noteOn(kBar1, 60, 100), noteOff(kBar1 + kQuarter, 60)}));
    for (Qt::Key editor : {Qt::Key_E, Qt::Key_G}) {
        QTest::keyClick(client(), editor);
        ASSERT_EQ(programValues().view, View::editor);
        QTest::keyClick(client(), Qt::Key_J);
        EXPECT_EQ(programValues().view, View::mixer) << "from the editor of key " << char(editor);
        QTest::keyClick(client(), Qt::Key_Return);
        ASSERT_EQ(programValues().view, View::home);
    }
}

}  // namespace

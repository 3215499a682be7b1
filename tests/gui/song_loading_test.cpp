// Songs replaced through the window: the buttons show the new song's switches, a loaded song
// stands at its start, the title names what is shown, and a MIDI file asks its questions.
#include <gtest/gtest.h>

#include <QTest>

#include <fstream>
#include <string>

#include "app/program.h"
#include "app/recent_files.h"
#include "app/shell_state.h"
#include "editors/home/home_view.h"
#include "editors/home/program_transport.h"
#include "editors/undo_history/undo_command.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "resources/command_ids.h"
#include "song/song_structure.h"
#include "song/timebase.h"
#include "tests/gui/program_window_fixture.h"

namespace {

// Four steps of 768 past kBarOne; the tests use it as a position away from the song start.
constexpr uint32_t kBarFive = kBarOne + 4 * 768;

// A format 0 file with one note.
constexpr unsigned char kOneNoteMidi[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 192,
                                          'M', 'T', 'r', 'k', 0, 0, 0, 12, 0, 0x90, 60, 100, 96, 0x80, 60, 0,
                                          0, 0xFF, 0x2F, 0};

class SongLoadingTest : public ProgramWindowFixture {
protected:
    // Only the exact erase question before a MIDI load is answered here, from eraseBeforeMidi;
    // every other request goes to the fixture's own answers.
    ModalAnswer answer(const ModalRequest& request) override {
        if (request.kind == ModalKind::MessageBox && request.text == "Erase old song before loading MIDI file?")
            return {eraseBeforeMidi ? kIdYes : kIdNo, {}, {}};
        return ProgramWindowFixture::answer(request);
    }

    std::string file(const std::string& name) const { return folder.path().toStdString() + "/" + name; }

    // A slot's button counts as pressed when it is drawn highlighted.
    static bool pressed(int slot) { return buttonHighlighted(homeView().buttons[slot]); }

    // A song with one track, the tempo track and cycle on, saved as SWITCHES.SNG.
    void saveSongWithSwitchesOn() {
        giveEditableTrack(0);
        clickButton(homeView().buttons[kTempoSlot]);
        clickButton(homeView().buttons[kCycleSlot]);
        // Checked before saving so that the load checks below see switches the file really holds.
        ASSERT_TRUE(state().tempoTrackOn);
        ASSERT_TRUE(state().cycleOn.load());
        chosenFile = file("SWITCHES.SNG");
        sendMessage(window, Message::Command, kSaveSongCommand);
        // The title confirms that the save took the chosen name, which the recent-file case later
        // reads back.
        ASSERT_EQ(windowTitle(window), "Tavelo - SWITCHES.SNG");
    }

    // Makes the track editable in pattern 0 and checks that it now holds data.
    void giveEditableTrack(int track) {
        ASSERT_EQ(makeEditableTrack(state(), 0, track), EditableTrackResult::made);
        ASSERT_TRUE(trackSlot(state(), 0, track).hasData);
    }

    // Cleared, with both buttons off and the song somewhere in the middle.
    void clearAndMoveAway() {
        // OK lets Clear Song's confirmation go ahead. The buttons are then expected off, so any
        // later highlight comes from the loaded song.
        okCancelAnswer = kIdOk;
        sendMessage(window, Message::Command, kClearSongCommand);
        EXPECT_FALSE(pressed(kTempoSlot));
        EXPECT_FALSE(pressed(kCycleSlot));
        // Moving to kBarFive makes the later check, that a loaded song stands at its start,
        // meaningful.
        moveSongPosition(kBarFive);
        ASSERT_EQ(state().position.load(), kBarFive);
    }

    bool eraseBeforeMidi = false;
};

TEST_F(SongLoadingTest, LoadedSongShowsItsSwitchesAndStandsAtItsStart) {
    saveSongWithSwitchesOn();
    enum class Way { loadSong, recentFile, startUp };
    for (Way way : {Way::loadSong, Way::recentFile, Way::startUp}) {
        // The trace shows 0, 1 or 2 for the way that failed.
        SCOPED_TRACE(int(way));
        clearAndMoveAway();
        switch (way) {
            case Way::loadSong:
                chosenFile = file("SWITCHES.SNG");
                sendMessage(window, Message::Command, kLoadSongCommand);
                break;
            case Way::recentFile:
                // The save put SWITCHES.SNG first in the recent list, so the first recent entry
                // loads it.
                ASSERT_EQ(recentFileName(window, kFirstRecentFileId), file("SWITCHES.SNG"));
                sendMessage(window, Message::Command, kFirstRecentFileId);
                break;
            case Way::startUp:
                // The window started for the test is closed, the state is reset, and the program
                // is started again with the file on its command line.
                sendMessage(window, Message::Close);
                QTest::qWait(20);
                resetProgramState();
                window = start(file("SWITCHES.SNG"));
                ASSERT_NE(window, nullptr);
                break;
        }
        EXPECT_TRUE(state().tempoTrackOn);
        EXPECT_TRUE(pressed(kTempoSlot));
        EXPECT_TRUE(state().cycleOn.load());
        EXPECT_TRUE(pressed(kCycleSlot));
        // With cycle on, the song start is the left locator, so the position must equal it rather
        // than kBarFive.
        EXPECT_EQ(state().position.load(), state().leftLocator.load()) << "the song start with cycle on";
        EXPECT_EQ(windowTitle(window), "Tavelo - SWITCHES.SNG");
        if (way == Way::startUp) {
            EXPECT_EQ(headingSongPosition(), state().leftLocator.load());
        }
    }
    // A short wait lets the window repaint before its picture is taken.
    QTest::qWait(50);
    saveScreenshot(client()->window(), "loaded_song_tempo_track_and_cycle.png");
}

TEST_F(SongLoadingTest, TitleNamesWhatIsShownWholeAndAsGiven) {
    giveEditableTrack(0);
    // A song file cut short leaves an empty song, which is not the old one.
    chosenFile = file("Long Name Of A Song.sng");
    sendMessage(window, Message::Command, kSaveSongCommand);
    EXPECT_EQ(windowTitle(window), "Tavelo - Long Name Of A Song.sng");
    {
        std::ifstream in(chosenFile, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // Only the first half of the saved bytes is written; for example, 1000 bytes give a
        // 500-byte CUT.SNG.
        std::ofstream(file("CUT.SNG"), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size() / 2));
    }
    chosenFile = file("CUT.SNG");
    sendMessage(window, Message::Command, kLoadSongCommand);
    // The cut file leaves an empty song named UNTITLED.SNG, not the one saved before.
    EXPECT_FALSE(trackSlot(state(), 0, 0).hasData);
    EXPECT_EQ(windowTitle(window), "Tavelo - UNTITLED.SNG");
    EXPECT_EQ(shell().songName, "UNTITLED.SNG");

    // A file of another kind leaves the song and its name as they were.
    giveEditableTrack(0);
    chosenFile = file("Mine.SNG");
    sendMessage(window, Message::Command, kSaveSongCommand);
    // A text file is not a song file, so the load shows one message and changes nothing.
    std::ofstream(file("OTHER.SNG")) << "not a song";
    chosenFile = file("OTHER.SNG");
    sendMessage(window, Message::Command, kLoadSongCommand);
    EXPECT_EQ(count("No TAVELO file!"), 1);
    EXPECT_TRUE(trackSlot(state(), 0, 0).hasData);
    EXPECT_EQ(windowTitle(window), "Tavelo - Mine.SNG");

    // Save MIDI File names the file it wrote.
    chosenFile = file("Exported.mid");
    // Save MIDI File takes over the title and the first recent entry.
    sendMessage(window, Message::Command, kSaveMidiCommand);
    EXPECT_EQ(windowTitle(window), "Tavelo - Exported.mid");
    EXPECT_EQ(recentFileName(window, kFirstRecentFileId), file("Exported.mid"));
}

TEST_F(SongLoadingTest, CommandLineMidiFileKeepsItsNameAndAFailedOneNone) {
    std::ofstream(file("My Song.mid"), std::ios::binary)
        .write(reinterpret_cast<const char*>(kOneNoteMidi), sizeof kOneNoteMidi);
    // Just the four tag bytes of a header, with nothing after them.
    std::ofstream(file("broken.mid"), std::ios::binary) << "MThd";
    const struct {
        const char* commandLine;
        const char* title;
        const char* songName;
        bool hasNote;
    } cases[] = {
        {"My Song.mid", "Tavelo - My Song.mid", "My Song.SNG", true},
        {"broken.mid", "Tavelo - UNTITLED.SNG", "UNTITLED.SNG", false},
    };
    for (const auto& c : cases) {
        // Each case closes the running window and starts the program afresh with the file given on
        // the command line.
        sendMessage(window, Message::Close);
        QTest::qWait(20);
        resetProgramState();
        window = start(file(c.commandLine));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(windowTitle(window), c.title) << c.commandLine;
        // A loaded MIDI file keeps its name in the title, while the song name takes .SNG in place
        // of .mid.
        EXPECT_EQ(shell().songName, c.songName) << c.commandLine;
        EXPECT_EQ(bool(trackSlot(state(), 0, 0).hasData), c.hasNote) << c.commandLine;
    }
}

// The menu command asks as a recent MIDI file does: erasing the old song first takes the
// file's name; keeping it adds the file's tracks beside the old ones under the old name.
TEST_F(SongLoadingTest, LoadMidiFileAsksWhetherToEraseTheOldSong) {
    std::ofstream(file("ONE.MID"), std::ios::binary).write(reinterpret_cast<const char*>(kOneNoteMidi), sizeof kOneNoteMidi);
    const struct {
        bool erase;
        std::string title;
        bool oldTrackKept;
        int questions;
    } cases[] = {
        {false, std::string("Tavelo - OLD.SNG") + kChangedMark, true, 3},  // merged: the old song changed
        {true, "Tavelo - ONE.MID", false, 1},
    };
    for (const auto& c : cases) {
        // Each case begins from a cleared song with only track 5, saved as OLD.SNG, so track 5
        // tells the old song apart from the imported tracks.
        okCancelAnswer = kIdOk;
        sendMessage(window, Message::Command, kClearSongCommand);
        giveEditableTrack(5);
        chosenFile = file("OLD.SNG");
        sendMessage(window, Message::Command, kSaveSongCommand);
        // Cleared so the counts below cover only this load.
        asked.clear();
        eraseBeforeMidi = c.erase;
        chosenFile = file("ONE.MID");
        sendMessage(window, Message::Command, kLoadMidiCommand);
        EXPECT_EQ(count("Erase old song before loading MIDI file?"), 1) << c.erase;
        const int further = count("Do you want to load new tempo and signature data?") +
                            count("Do you want to keep old tempo and signature info?");
        // Keeping the old song brings the two tempo and signature questions after the erase
        // question, 3 in all; erasing asks only the first.
        EXPECT_EQ(1 + further, c.questions) << c.erase;
        EXPECT_EQ(windowTitle(window), c.title) << c.erase;
        EXPECT_EQ(bool(trackSlot(state(), 0, 5).hasData), c.oldTrackKept) << c.erase;
        bool imported = false;
        // Any track of pattern 0 other than 5 that holds data shows the file's note was imported.
        for (int track = 0; track < kTracksPerPattern; ++track)
            imported = imported || (track != 5 && trackSlot(state(), 0, track).hasData);
        EXPECT_TRUE(imported) << c.erase;
        EXPECT_EQ(recentFileName(window, kFirstRecentFileId), file("ONE.MID"));
    }
}

// The F1..F8 memories belong to the song: saved and loaded with it, fresh after Clear Song.
TEST_F(SongLoadingTest, PositionAndLocatorMemoriesTravelWithTheSong) {
    // Each key is sent to the client window with a 20 ms wait, so the command has run before the
    // state is checked.
    auto key = [](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(client(), key, modifiers);
        QTest::qWait(20);
    };
    giveEditableTrack(0);
    moveSongPosition(kBarFive);
    // Shift+F2 stores the current position, kBarFive, in memory F2.
    key(Qt::Key_F2, Qt::ShiftModifier);
    state().leftLocator.store(kBarOne + 768);
    state().rightLocator.store(kBarFive + 768);
    // Shift+F7 stores the two locators set just above in memory F7.
    key(Qt::Key_F7, Qt::ShiftModifier);
    chosenFile = file("MEMORIES.SNG");
    sendMessage(window, Message::Command, kSaveSongCommand);

    okCancelAnswer = kIdOk;
    sendMessage(window, Message::Command, kClearSongCommand);
    // Recalling F2 after Clear Song gives kBarOne, a new song's memory, not the stored kBarFive.
    key(Qt::Key_F2);
    EXPECT_EQ(state().position.load(), kBarOne) << "a new song's memories are at bar one";

    chosenFile = file("MEMORIES.SNG");
    sendMessage(window, Message::Command, kLoadSongCommand);
    ASSERT_EQ(windowTitle(window), "Tavelo - MEMORIES.SNG");
    // After loading, F2 and F7 give back what was stored before the save.
    key(Qt::Key_F2);
    EXPECT_EQ(state().position.load(), kBarFive);
    key(Qt::Key_F7);
    EXPECT_EQ(state().leftLocator.load(), kBarOne + 768);
    EXPECT_EQ(state().rightLocator.load(), kBarFive + 768);
}

}  // namespace

// The main window run for real on the offscreen platform: start-up, closing, the click
// timing of the value fields, zoom, scrolling, preferences, recent files and screenshots.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QProcess>
#include <QSysInfo>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/program.h"
#include "app/recent_files.h"
#include "app/shell_state.h"
#include "app/song_commands.h"
#include "app/shutdown.h"
#include "editors/home/home_view.h"
#include "drawing/main_layout.h"
#include "editors/track_list/track_list_clicks.h"
#include "files/settings_file.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"
#include "program/program_values.h"
#include "resources/command_ids.h"
#include "resources/dialog_templates.h"
#include "song/name_tables.h"
#include "song/song_structure.h"
#include "tests/gui/program_window_fixture.h"
#include "tests/gui/setup_dialog_driving.h"

namespace {

// Runs the real program window with no set-up step, and answers the fixture's modal requests.
// Every test here starts the program itself through start() or startProgram(), and OK/Cancel
// questions are answered Cancel unless a test sets okCancelAnswer itself.
class MainWindowTest : public ProgramWindowFixture {
protected:
    // Every test begins with OK/Cancel questions refused, so a question a test does not expect
    // changes nothing; RecentSongThatVanishedIsReported switches this to OK before the command
    // that asks.
    MainWindowTest() { okCancelAnswer = kIdCancel; }

    // Answered false: these tests call start() themselves rather than having the fixture start the
    // program.
    bool startsInSetUp() const override { return false; }
    // Nothing to do before the window closes, unlike the menu-keys fixture, which stops the engine
    // first.
    void beforeClose() override {}

    // Reads the about box's free-events text while the dialog is up, because its item exists only
    // then. Every request, the about box included, is still passed to the fixture's own answer, so
    // it is answered like any other.
    ModalAnswer answer(const ModalRequest& request) override {
        if (request.kind == ModalKind::Dialog && request.text == "ABOUTBOX")
            aboutFreeEvents = itemText(request.dialog, kAboutFreeEvents);
        return ProgramWindowFixture::answer(request);
    }

    static void settle(int ms) { QTest::qWait(ms); }

    // The point is dx pixels right of the field's left edge and halfway down it. For a field with
    // left 50, top 100 and bottom 120, inside(n) gives (52, 110). The default of 2 lands just
    // inside the border; callers pass a larger dx to reach a button's picture.
    static QPoint inside(int number, int dx = 2) {
        Rect rect = rectOf(number);
        return {rect.left + dx, (rect.top + rect.bottom) / 2};
    }

    // Empty until the about box has been seen; answer() overwrites it with each box, so it holds
    // the text of the latest one.
    std::string aboutFreeEvents;
};

// The first start shows the about box once, and its free-events text is the free block count times
// 32. For example, 100 free blocks must read "3200".
TEST_F(MainWindowTest, StartsWithAboutBoxSetupHintAndDefaultChecks) {
    Window* window = start();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(windowTitle(window), "Tavelo - UNTITLED.SNG");
    EXPECT_EQ(shell().songName, "UNTITLED.SNG");
    EXPECT_EQ(count("ABOUTBOX"), 1);
    EXPECT_EQ(aboutFreeEvents, std::to_string(programValues().state->freeBlocks * 32));
    // Whether the built-in synthesizer on port A opens depends on the machine's sound: when it
    // plays, only the input is missing; else the hint is followed by why it did not open.
    if (programValues().state->midiOutA.load() != 0) {
        EXPECT_EQ(countStarting("No MIDI input is open: the song plays"), 1);
    } else {
        EXPECT_EQ(countStarting("Choose MIDI Setup from the Options menu to set up your MIDI interface!\n"
                                "See \"Setting up MIDI\" in the help index."), 1);
    }
    // The checked state each option command's menu item shows right after start. The id is
    // streamed with each failure, so a wrong entry names its command.
    struct { int id; bool checked; } checks[] = {
        {kMidiClickCommand, true}, {kClickAlwaysCommand, false}, {kClockOutCommand, false},
        {kResetOnStopCommand, false}, {kActualPositionCommand, false}, {kTwoBarCountInCommand, false},
        {kChaseEventsCommand, false}, {kSimpleBarDisplayCommand, false}, {kShowClockCommand, false},
        {kDoubleClicksCommand, true}, {kRememberPathsCommand, true}, {kSyncInternalCommand, true},
        {kSyncExternalCommand, false},
    };
    for (const auto& check : checks) EXPECT_EQ(menuItemChecked(window, check.id), check.checked) << check.id;
    // The about box from the menu opens again and the hint is not repeated.
    sendMessage(window, Message::Command, kAboutCommand);
    // The box opened from the menu counts as the second one. aboutSelfClosing is false after it,
    // which matches OnlyTheFirstAboutBoxClosesItself: only the start-up box presses its own OK.
    EXPECT_EQ(count("ABOUTBOX"), 2);
    EXPECT_FALSE(shell().aboutSelfClosing);
}

// A live process that is not this one is needed, so a real sleep is started. The lock file then
// names its pid, its process name and this host on three lines.
TEST_F(MainWindowTest, SecondCopyIsRefusedOnce) {
    // Another copy holds the claim: its lock names a live process that is not this one.
    QProcess other;
    other.start("sleep", {"30"});
    ASSERT_TRUE(other.waitForStarted());
    {
        QFile lock(folder.path() + "/run/tavelo.lock");
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(other.processId()) + "\nsleep\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    }
    // Start-up is refused before the library is touched. The refusal is the only question asked,
    // and the sequencer state stays null.
    EXPECT_EQ(startProgram(""), nullptr);
    EXPECT_EQ(count(kAlreadyRunningMessage), 1);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(programValues().state, nullptr) << "the library is not touched";
    // The sleep is killed and waited for, so it does not outlive the test by its 30 seconds.
    other.kill();
    other.waitForFinished();
}

// Each answer to the quit question is tried on a fresh program. The settings file is written
// exactly when the window really closes, whatever happens to the song.
TEST_F(MainWindowTest, CloseQuestionAnswers) {
    struct Case {
        int answer;
        std::string saveAs;
        bool closed;
        bool songWritten;
    } cases[] = {
        {kIdCancel, "", false, false},
        {kIdYes, "", false, false},  // the save dialog is cancelled
        {kIdNo, "", true, false},
        {kIdYes, "KEPT.SNG", true, true},
    };
    for (const Case& c : cases) {
        // Program state is reset and the settings file removed, so its existence afterwards shows
        // whether this case's close wrote it.
        resetProgramState();
        QFile::remove(folder.path() + "/TAVELO.SET");
        Window* window = start();
        ASSERT_NE(window, nullptr);
        closeAnswer = c.answer;
        // An empty chosenFile stands for a cancelled save dialog. Otherwise the save dialog is
        // answered with a name in the test folder.
        chosenFile = c.saveAs.empty() ? "" : (folder.path() + "/" + QString::fromStdString(c.saveAs)).toStdString();
        sendMessage(window, Message::Command, kQuitCommand);
        // The close is given 20 ms to complete before the window pointer is checked.
        settle(20);
        EXPECT_EQ(shell().window == nullptr, c.closed) << c.answer;
        EXPECT_EQ(QFile::exists(folder.path() + "/TAVELO.SET"), c.closed) << "settings written on every close";
        if (!c.saveAs.empty()) EXPECT_EQ(QFile::exists(QString::fromStdString(chosenFile)), c.songWritten);
        // When the window survived (Cancel, or Yes with the save cancelled), it is closed with No.
        // That way the next case starts from no window, which the assertion below requires.
        if (shell().window) {
            closeAnswer = kIdNo;
            sendMessage(window, Message::Close);
            settle(20);
        }
        ASSERT_EQ(shell().window, nullptr);
    }
}

// The song file's name decides the title. A MIDI file keeps its own name in the title, but the
// song name takes its stem with the song extension, so song.mid becomes song.SNG. A file that is
// not a song, or one that does not exist, leaves the untitled song.
TEST_F(MainWindowTest, CommandLineDecidesSongAndTitle) {
    // A format 0 file with one note.
    const unsigned char midi[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 192,
                                  'M', 'T', 'r', 'k', 0, 0, 0, 12, 0, 0x90, 60, 100, 96, 0x80, 60, 0, 0, 0xFF, 0x2F, 0};
    std::ofstream(folder.path().toStdString() + "/song.mid", std::ios::binary).write(reinterpret_cast<const char*>(midi), sizeof midi);
    std::ofstream(folder.path().toStdString() + "/notes.txt") << "not a song";
    struct Case {
        std::string commandLine;
        std::string title;
        std::string songName;
    } cases[] = {
        {"", "Tavelo - UNTITLED.SNG", "UNTITLED.SNG"},
        {"song.mid", "Tavelo - song.mid", "song.SNG"},
        {"notes.txt", "Tavelo - UNTITLED.SNG", "UNTITLED.SNG"},
        {"missing.sng", "Tavelo - UNTITLED.SNG", "UNTITLED.SNG"},
    };
    for (const Case& c : cases) {
        resetProgramState();
        Window* window = start(c.commandLine);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(windowTitle(window), c.title) << c.commandLine;
        EXPECT_EQ(shell().songName, c.songName) << c.commandLine;
        if (c.commandLine == "song.mid") {
            // Only the MIDI case loads anything: its note lands in pattern 0, track 0.
            EXPECT_TRUE(trackSlot(*programValues().state, 0, 0).hasData);
        }
        sendMessage(window, Message::Close);
        settle(20);
    }
}

// A song saved as DEFAULT.SNG in the program's folder comes back at the next start, carrying the
// changed tempo of 13350.
TEST_F(MainWindowTest, SavedSongLoadsAtStartUp) {
    Window* window = start();
    ASSERT_NE(window, nullptr);
    programValues().timebase.tempoHundredths = 13350;
    // chosenFile answers the save dialog the command opens. Saving also puts the file at the top
    // of the recent files.
    chosenFile = folder.path().toStdString() + "/DEFAULT.SNG";
    sendMessage(window, Message::Command, kSaveSongCommand);
    EXPECT_EQ(windowTitle(window), "Tavelo - DEFAULT.SNG");
    EXPECT_EQ(recentFileName(window, kFirstRecentFileId), chosenFile);
    sendMessage(window, Message::Close);
    settle(20);

    resetProgramState();
    window = start();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(windowTitle(window), "Tavelo - DEFAULT.SNG");
    EXPECT_EQ(shell().songName, "DEFAULT.SNG");
    EXPECT_EQ(programValues().timebase.tempoHundredths, 13350);
}

// The settings written on close bring back the zoom level, the window rectangle, the two toggled
// preferences and the recent files.
TEST_F(MainWindowTest, SettingsFileRestoresWindowPreferencesAndRecentFiles) {
    Window* window = start();
    ASSERT_NE(window, nullptr);
    sendMessage(window, Message::Command, kFirstZoomCommand + 1);  // 800*600
    // The window is moved after the zoom command, because the zoom sets the window size itself;
    // the rectangle saved is then the moved one.
    moveWindow(window, 30, 20, 800, 600);
    // Both toggles flip the defaults from the start-up test: the clock goes from hidden to shown,
    // and remembered paths from on to off.
    sendMessage(window, Message::Command, kShowClockCommand);  // clock shown
    sendMessage(window, Message::Command, kRememberPathsCommand);  // remember paths off
    addRecentFile(window, "/songs/OLD.SNG");
    addRecentFile(window, "/songs/NEW.MID");
    Rect before = windowRect(window);
    sendMessage(window, Message::Close);
    settle(20);
    ASSERT_EQ(shell().window, nullptr);

    resetProgramState();
    window = start();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(programValues().zoomLevel, 1);
    EXPECT_TRUE(menuItemChecked(window, kFirstZoomCommand + 1));
    EXPECT_TRUE(menuItemChecked(window, kShowClockCommand));
    EXPECT_FALSE(menuItemChecked(window, kRememberPathsCommand));
    EXPECT_FALSE(findField(homeView().panels.tree.array(), kClockField).hidden);
    Rect after = windowRect(window);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(width(after), width(before));
    EXPECT_EQ(height(after), height(before));
    EXPECT_EQ(recentFileCount(), 2);
    // The newest entry is listed first, numbered with an ampersand accelerator and two spaces.
    EXPECT_EQ(menuItemText(window, kFirstRecentFileId), "&1  /songs/NEW.MID");
    EXPECT_EQ(menuItemText(window, kFirstRecentFileId + 1), "&2  /songs/OLD.SNG");
}

// A recent file's full name that does not fit the settings file's field is kept whole
// beside it, never cut into a name that opens nothing.
TEST_F(MainWindowTest, LongRecentFileNamesComeBackWhole) {
    // The deep name is over 150 characters, which is too long for the settings field that holds
    // the other two names.
    Window* window = start();
    ASSERT_NE(window, nullptr);
    const std::string deep = "/home/musician/Music/Projects/" + std::string(120, 'x') + "/Song with a long name.SNG";
    addRecentFile(window, "/songs/SHORT.SNG");
    addRecentFile(window, deep);
    addRecentFile(window, "/songs/NEWEST.MID");
    sendMessage(window, Message::Close);
    settle(20);
    ASSERT_EQ(shell().window, nullptr);
    // Default settings are read over with the file just written. A recent file's slot that the
    // file leaves empty therefore reads as an empty string.
    Settings written = defaultSettings(640, 480, "/");
    readSettings("TAVELO.SET", written);
    ASSERT_STREQ(written.recentFiles[0], "/songs/NEWEST.MID");
    EXPECT_STREQ(written.recentFiles[1], "") << "no cut name in the settings file";

    resetProgramState();
    window = start();
    ASSERT_NE(window, nullptr);
    // All three names come back in their order, the long one whole, although its slot in the
    // settings file was empty.
    EXPECT_EQ(recentFileCount(), 3);
    EXPECT_EQ(recentFileName(window, kFirstRecentFileId), "/songs/NEWEST.MID");
    EXPECT_EQ(recentFileName(window, kFirstRecentFileId + 1), deep);
    EXPECT_EQ(recentFileName(window, kFirstRecentFileId + 2), "/songs/SHORT.SNG");
}

// The script waits up to 5600 ms for each about box to end on its own, then answers OK. The
// start-up box ends by itself after 5000 ms. The box from the menu is still open when the wait
// runs out, so it is recorded as not closed by itself.
TEST_F(MainWindowTest, OnlyTheFirstAboutBoxClosesItself) {
    std::vector<bool> closedItself;
    setModalScript([&](const ModalRequest& request) {
        if (request.kind == ModalKind::Dialog && request.text == "ABOUTBOX") {
            QTest::qWaitFor([&] { return dialogEnded(request.dialog); }, 5600);
            closedItself.push_back(dialogEnded(request.dialog));
        }
        return ModalAnswer{kIdOk, {}, {}};
    });
    Window* window = start();
    ASSERT_NE(window, nullptr);
    sendMessage(window, Message::Command, kAboutCommand);
    // Two boxes were seen: one at start-up and one from the menu command.
    ASSERT_EQ(closedItself.size(), 2u);
    EXPECT_TRUE(closedItself[0]) << "the start-up box presses OK after 5000 ms";
    EXPECT_FALSE(closedItself[1]) << "a box from the menu stays";
    scriptAnswers();
}

// Item ids of the General MIDI pop-up are 101 plus the program number, so program 0 is item 101
// and program 127 is item 228. Each name is set when the menu is created.
TEST_F(MainWindowTest, GeneralMidiPopUpNamedAtCreation) {
    ASSERT_NE(start(), nullptr);
    ASSERT_NE(shell().gmMenu, nullptr);
    for (int programNumber : {0, 40, 127}) {
        // The first quantize item, at the command base, reads "NO".
        EXPECT_EQ(popupItemText(shell().gmMenu, 101 + programNumber), generalMidiProgramName(programNumber));
    }
    EXPECT_EQ(popupItemText(quantizeMenu(), kQuantizeCommandBase), "NO");
}

// The home view's position and tempo displays pick up values written straight into the engine
// state within a second, with no command sent.
TEST_F(MainWindowTest, LiveDisplaysFollowTheEngine) {
    ASSERT_NE(start(), nullptr);
    SequencerState& state = *programValues().state;
    uint32_t moved = state.position.load() + 768;
    state.position.store(moved);
    EXPECT_TRUE(QTest::qWaitFor([&] { return homeView().panels.shownPosition == moved; }, 1000));
    // The tempo track is switched off first, and only then is the timebase tempo the display is
    // expected to show set.
    state.tempoTrackOn = 0;
    programValues().timebase.tempoHundredths = 9950;
    EXPECT_TRUE(QTest::qWaitFor([] { return homeView().panels.shownTempo == 9950; }, 1000));
}

TEST_F(MainWindowTest, TrackButtonsToggleWithTheirPressedLook) {
    Window* window = start();
    ASSERT_NE(window, nullptr);
    SequencerState& state = *programValues().state;
    // Button slots 7, 8 and 6 hold the tempo track, signature track and solo buttons. The id is
    // only used to label failures.
    struct { int id; int slot; } buttons[] = {{kTempoTrackButton, 7}, {kSignTrackButton, 8}, {kSoloButton, 6}};
    for (const auto& b : buttons) {
        clickButton(homeView().buttons[b.slot]);
        EXPECT_TRUE(buttonHighlighted(homeView().buttons[b.slot])) << b.id;
    }
    EXPECT_TRUE(state.tempoTrackOn);
    EXPECT_TRUE(state.signatureTrackOn);
    EXPECT_EQ(state.activeSignature.firstEvent, state.signatureTrack.firstEvent);
    for (int track = 0; track < kTracksPerPattern; ++track) {
        // Solo leaves only the current track of pattern 0 enabled.
        EXPECT_EQ(state.trackEnabled[0][track], track == state.currentTrack) << track;
    }
    for (const auto& b : buttons) {
        clickButton(homeView().buttons[b.slot]);
        EXPECT_FALSE(buttonHighlighted(homeView().buttons[b.slot])) << b.id;
    }
    // Switching the signature track off sets the active signature back to the default signature.
    EXPECT_EQ(state.activeSignature.firstEvent, state.defaultSignature.firstEvent);
    for (int track = 0; track < kTracksPerPattern; ++track) EXPECT_EQ(state.trackEnabled[0][track], 1);
    // Every main button has its command.
    for (int slot = 0; slot < kMainButtonCount; ++slot) EXPECT_TRUE(buttonEnabled(homeView().buttons[slot])) << slot;
}

// The default window command sets the window to the size of the chosen zoom level, 640 by 480 for
// the first level, centred on the screen.
TEST_F(MainWindowTest, DefaultWindowSizeCentresTheZoomSize) {
    Window* window = start();
    ASSERT_NE(window, nullptr);
    sendMessage(window, Message::Command, kFirstZoomCommand);
    moveWindow(window, 5, 5, 300, 200);
    sendMessage(window, Message::Command, kDefaultWindowCommand);
    Size screen = shell().screen;
    Rect outer = windowRect(window);
    // The left edge is never placed further left than -4. A 1024 wide screen gives (1024 - 640) /
    // 2 = 192, but a 600 wide screen gives -20, which becomes -4.
    EXPECT_EQ(outer.left, std::max(-4, (screen.width - 640) / 2));
    EXPECT_EQ(outer.top, std::max(-4, (screen.height - 480) / 2));
    EXPECT_EQ(width(outer), 640);
    EXPECT_EQ(height(outer), 480);
}

TEST_F(MainWindowTest, TransportButtonsPlayStopAndCycle) {
    Window* window = start();
    ASSERT_NE(window, nullptr);
    SequencerState& state = *programValues().state;
    QWidget* area = client();
    // The release is queued on a 40 ms timer before the press is sent. It therefore happens while
    // settle(80) runs the event loop, and the button is held over several timer ticks.
    auto clickField = [&](int number) {
        QPoint at = inside(number, 8);
        QTest::mouseMove(area, at);
        // Held over a few ticks: the transport acts on held buttons, then waits for the release.
        QTimer::singleShot(40, area, [area, at] { QTest::mouseRelease(area, Qt::LeftButton, {}, at); });
        QTest::mousePress(area, Qt::LeftButton, {}, at);
        settle(80);
    };
    clickField(kPlayButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return state.stopped.load() == 0; }, 2000));
    // While playing, the play field shows 1 and the stop field 0.
    EXPECT_EQ(findField(homeView().panels.tree.array(), kPlayButton).value, 1);
    EXPECT_EQ(findField(homeView().panels.tree.array(), kStopButton).value, 0);
    clickField(kStopButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return state.stopped.load() != 0; }, 2000));
    // The stop field's look can lag the engine's stop, so it gets its own wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return findField(homeView().panels.tree.array(), kStopButton).value == 1; }, 1000));
    // Button slots 4 and 5 are cycle and punch. Turning punch on switches cycle off and clears
    // cycle's pressed look.
    clickButton(homeView().buttons[4]);
    EXPECT_TRUE(state.cycleOn.load());
    EXPECT_TRUE(buttonHighlighted(homeView().buttons[4]));
    clickButton(homeView().buttons[5]);
    EXPECT_TRUE(state.punchEnabled.load());
    EXPECT_FALSE(state.cycleOn.load()) << "punch switches cycle off";
    EXPECT_FALSE(buttonHighlighted(homeView().buttons[4]));
}

// Counts the timer events a widget receives (the window timer's ticks) while it lives.
struct TimerEventCounter : QObject {
    // The filter is installed on construction and removed on destruction. The widget must
    // therefore outlive the counter, as the area does in HoldingRepeatsAfter150Ms.
    explicit TimerEventCounter(QWidget* widget) : widget(widget) { widget->installEventFilter(this); }
    ~TimerEventCounter() override { widget->removeEventFilter(this); }
    // Returning false passes every event on to the widget, so counting does not change what the
    // program sees. Every timer event the widget receives is counted, whichever timer sent it.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Timer) ++count;
        return false;
    }
    // The counter does not own the widget.
    QWidget* widget;
    int count = 0;
};

// The click rules count whole milliseconds of the program's clock (systemMs): the press is
// stamped with it as the window delivers it, and each timer tick compares its own reading.
// The tests read the same clock, so a difference they see is exact to the millisecond, and
// each bound is taken on the side that cannot fail by chance: a reading taken after the
// program acted is never earlier than the program's own.
class ClickTimingTest : public MainWindowTest {
protected:
    // The tempo in hundredths. Each single step moves it by 100, so the default 12000 becomes
    // 12100 after one step.
    int tempo() const { return programValues().timebase.tempoHundredths; }
    // Waits until the tempo leaves the value and returns the clock's reading at the first
    // look that found it changed (0 when it never did).
    static uint32_t whenTempoLeaves(int value) {
        uint32_t seen = 0;
        const bool left = QTest::qWaitFor([&] {
            seen = systemMs();
            return programValues().timebase.tempoHundredths != value;
        }, 2000);
        return left ? seen : 0;
    }
};

// With double clicks on, a single left click on the tempo field steps up once. It does so only
// after more than 250 ms (at least 251) have passed since the press stamp.
TEST_F(ClickTimingTest, SingleClickActsAfterTheDoubleClickDelay) {
    ASSERT_NE(start(), nullptr);
    QWidget* area = client();
    ASSERT_NE(area, nullptr);
    QPoint whole = inside(kTempoField);
    QTest::mouseMove(area, whole);
    const uint32_t beforePress = systemMs();
    QTest::mousePress(area, Qt::LeftButton, {}, whole);
    const uint32_t afterPress = systemMs();
    QTest::mouseRelease(area, Qt::LeftButton, {}, whole);
    const uint32_t pressedAt = homeView().click.leftPressTime;
    // The press stamp must fall between the two readings taken around the press: it is taken as
    // the press arrives, not when the tick handles it.
    EXPECT_LE(beforePress, pressedAt) << "the press is stamped as it arrives";
    EXPECT_LE(pressedAt, afterPress);
    const uint32_t acted = whenTempoLeaves(12000);
    ASSERT_NE(acted, 0u);
    // acted is at or after the step, so acted minus the stamp can only overstate the wait; a step
    // taken too early still fails.
    EXPECT_GE(acted - pressedAt, 251u) << "a single click waits for a possible second one";
    EXPECT_EQ(tempo(), 12100);
    settle(100);
    EXPECT_EQ(tempo(), 12100) << "and acts once";
}

TEST_F(ClickTimingTest, DoubleClickOpensValueBoxAndChangesNothing) {
    ASSERT_NE(start(), nullptr);
    QWidget* area = client();
    QPoint whole = inside(kTempoField);
    QTest::mouseMove(area, whole);
    // The second click comes inside the double-click delay. It cancels the pending single step and
    // opens the value box instead, and 400 ms is well past the 250 ms delay.
    QTest::mouseDClick(area, Qt::LeftButton, {}, whole);
    settle(400);
    EXPECT_EQ(tempo(), 12000);
    EXPECT_EQ(count("DOUBLECLICKBOX"), 1);
}

TEST_F(ClickTimingTest, HoldingRepeatsAfter150Ms) {
    Window* window = start();
    ASSERT_NE(window, nullptr);
    // With double clicks off, nothing waits for a second click, so the press steps at once.
    sendMessage(window, Message::Command, kDoubleClicksCommand);  // double clicks off
    ASSERT_FALSE(menuItemChecked(window, kDoubleClicksCommand));
    QWidget* area = client();
    QPoint whole = inside(kTempoField);
    QTest::mouseMove(area, whole);
    const uint32_t beforePress = systemMs();
    QTest::mousePress(area, Qt::LeftButton, {}, whole);
    const uint32_t firstSeen = whenTempoLeaves(12000);
    ASSERT_NE(firstSeen, 0u);
    EXPECT_EQ(tempo(), 12100) << "at once";
    // The hold is timed from the tick that took the first step.
    const uint32_t holdBegan = homeView().click.pressTime;
    EXPECT_LE(beforePress, holdBegan);
    EXPECT_LE(holdBegan, firstSeen);
    const uint32_t secondSeen = whenTempoLeaves(12100);
    ASSERT_NE(secondSeen, 0u);
    // The second step must come more than 150 ms after that stamp. secondSeen is at or after the
    // step, so an early step cannot pass by chance.
    EXPECT_GT(secondSeen - holdBegan, 150u) << "then nothing until more than 150 ms have passed";
    // After the hold delay each tick steps. Reaching 12500 means four more steps after the second.
    EXPECT_TRUE(QTest::qWaitFor([this] { return tempo() >= 12500; }, 2000)) << "then on every tick";
    // Every tick is a step: the steps follow the ticks the window timer delivers, however
    // late a loaded machine delivers them.
    TimerEventCounter ticks(area);
    const int stepsBefore = tempo();
    settle(100);
    // Each step is 100, so the tempo gain over the 100 ms window, divided by 100, is the number of
    // steps. It must equal the number of timer ticks counted in the same window.
    const int steps = (tempo() - stepsBefore) / 100;
    EXPECT_GT(ticks.count, 0);
    EXPECT_EQ(steps, ticks.count);
    QTest::mouseRelease(area, Qt::LeftButton, {}, whole);
    int released = tempo();
    // After the release, the tempo holds.
    settle(100);
    EXPECT_EQ(tempo(), released);
}

// A right click steps down once, from 12000 to 11900. With both buttons then held, the step is ten
// times the size in the last direction: down by 10 × 100 to 10900.
TEST_F(ClickTimingTest, BothButtonsMoveTenStepsInTheLastDirection) {
    Window* window = start();
    ASSERT_NE(window, nullptr);
    sendMessage(window, Message::Command, kDoubleClicksCommand);
    QWidget* area = client();
    QPoint whole = inside(kTempoField);
    QTest::mouseMove(area, whole);
    QTest::mousePress(area, Qt::RightButton, {}, whole);
    QTest::mouseRelease(area, Qt::RightButton, {}, whole);
    ASSERT_TRUE(QTest::qWaitFor([this] { return tempo() != 12000; }, 2000));
    ASSERT_EQ(tempo(), 11900);
    QTest::mousePress(area, Qt::LeftButton, {}, whole);
    QTest::mousePress(area, Qt::RightButton, {}, whole);
    ASSERT_TRUE(QTest::qWaitFor([this] { return tempo() != 11900; }, 2000));
    EXPECT_EQ(tempo(), 10900);
    QTest::mouseRelease(area, Qt::RightButton, {}, whole);
    QTest::mouseRelease(area, Qt::LeftButton, {}, whole);
}

TEST_F(MainWindowTest, LayoutFollowsTheFontAtEveryZoomLevel) {
    Window* window = start();
    ASSERT_NE(window, nullptr);
    for (int level = 0; level < kZoomLevels; ++level) {
        sendMessage(window, Message::Command, kFirstZoomCommand + level);
        const LayoutUnits units = layoutUnits(windowFontMetrics(), level);
        // H and V are the horizontal and vertical layout units for this font and zoom level; every
        // expected rectangle is written in them. With H = 8 and V = 16, the play button spans 328
        // to 360 across and 364 to 396 down.
        const int H = units.H, V = units.V;
        EXPECT_EQ(homeView().panels.units.H, H);
        struct { int number; Rect expected; } fields[] = {
            {kLowerPanel, {3 * H - 1, 20 * V + V / 4 - 1, 75 * H + 1, 27 * V + 1}},
            {kSongPositionField, {51 * H - 1, 21 * V + V / 4 - 1, 64 * H + 1, 22 * V + V / 4 + 1}},
            {kUpperFrame, {2 * H - V / 4 - 2, 2 * V - V / 4 - 2, 76 * H + V / 4 + 2, 19 * V + V / 4 + 2}},
            {kPlayButton, {41 * H, 23 * V - V / 4, 45 * H, 25 * V - V / 4}},
        };
        for (const auto& field : fields) {
            Rect rect{};
            ASSERT_TRUE(findFieldRect(homeView().panels.tree.root(), field.number, rect));
            EXPECT_EQ(rect.left, field.expected.left) << level << " field " << field.number;
            EXPECT_EQ(rect.top, field.expected.top) << level << " field " << field.number;
            EXPECT_EQ(rect.right, field.expected.right) << level << " field " << field.number;
            EXPECT_EQ(rect.bottom, field.expected.bottom) << level << " field " << field.number;
        }
        // The undo button sits at 8 H from the left and 9 H + 1 wide, at every level.
        Rect undo = buttonRect(homeView().buttons[0]);
        EXPECT_EQ(undo.left, 8 * H);
        EXPECT_EQ(undo.top, 21 * V + V / 4 - 2);
        EXPECT_EQ(width(undo), 9 * H + 1);
        // The outer window takes the screen size of this level's row in the zoom table.
        const ZoomRow& row = kZoomRows[level];
        Rect outer = windowRect(window);
        EXPECT_EQ(width(outer), row.screenWidth);
        EXPECT_EQ(height(outer), row.screenHeight);
        EXPECT_TRUE(menuItemChecked(window, kFirstZoomCommand + level));
    }
}

// Showing the clock un-hides its field and moves the first two main buttons 4 H to the left.
// Hiding it again puts them back.
TEST_F(MainWindowTest, ClockPreferenceShowsFieldAndMovesButtons) {
    Window* window = start();
    ASSERT_NE(window, nullptr);
    const int H = homeView().panels.units.H;
    int undoBefore = buttonRect(homeView().buttons[0]).left;
    ASSERT_TRUE(findField(homeView().panels.tree.array(), kClockField).hidden);
    sendMessage(window, Message::Command, kShowClockCommand);
    EXPECT_TRUE(menuItemChecked(window, kShowClockCommand));
    EXPECT_FALSE(findField(homeView().panels.tree.array(), kClockField).hidden);
    EXPECT_EQ(buttonRect(homeView().buttons[0]).left, undoBefore - 4 * H);
    EXPECT_EQ(buttonRect(homeView().buttons[1]).left, undoBefore - 4 * H);
    sendMessage(window, Message::Command, kShowClockCommand);
    EXPECT_EQ(buttonRect(homeView().buttons[0]).left, undoBefore);
}

// Scroll requests step the first visible track between 0 and 8, and the scroll bar's position
// always matches it. A second page down stays at 8, and line up from 0 stays at 0. Each step keeps
// the current track within the 16 rows shown.
TEST_F(MainWindowTest, ScrollPagesThroughTheTracks) {
    Window* window = start();
    ASSERT_NE(window, nullptr);
    struct { ScrollRequest request; int expected; } steps[] = {
        {ScrollRequest::PageDown, 8}, {ScrollRequest::PageDown, 8}, {ScrollRequest::LineUp, 7},
        {ScrollRequest::Top, 0}, {ScrollRequest::LineUp, 0}, {ScrollRequest::Bottom, 8},
        {ScrollRequest::EndScroll, 8}, {ScrollRequest::PageUp, 0},
    };
    for (const auto& step : steps) {
        sendMessage(window, Message::VerticalScroll, static_cast<uintptr_t>(step.request), 0);
        EXPECT_EQ(homeView().firstVisibleTrack, step.expected);
        EXPECT_EQ(scrollPosition(window), step.expected);
        EXPECT_GE(programValues().state->currentTrack, homeView().firstVisibleTrack);
        EXPECT_LT(programValues().state->currentTrack, homeView().firstVisibleTrack + 16);
    }
}

// Re-adding a name already listed leaves the order as it was, so A stays second. Names differ by
// case, so a.SNG is a third entry.
TEST_F(MainWindowTest, RecentFilesKeepEightNewestFirst) {
    Window* window = start();
    ASSERT_NE(window, nullptr);
    addRecentFile(window, "/songs/A.SNG");
    addRecentFile(window, "/songs/B.SNG");
    addRecentFile(window, "/songs/A.SNG");  // already there: no change
    EXPECT_EQ(recentFileCount(), 2);
    EXPECT_EQ(menuItemText(window, kFirstRecentFileId), "&1  /songs/B.SNG");
    EXPECT_EQ(menuItemText(window, kFirstRecentFileId + 1), "&2  /songs/A.SNG");
    addRecentFile(window, "/songs/a.SNG");  // another case is another name
    EXPECT_EQ(recentFileCount(), 3);
    // Adding C to H makes nine names in all. The oldest, A, is dropped, leaving H G F E D C a B,
    // with B eighth.
    for (char c = 'C'; c <= 'H'; ++c) addRecentFile(window, std::string("/songs/") + c + ".SNG");
    EXPECT_EQ(recentFileCount(), 8);
    EXPECT_EQ(menuItemText(window, kFirstRecentFileId), "&1  /songs/H.SNG");
    EXPECT_EQ(menuItemText(window, kLastRecentFileId), "&8  /songs/B.SNG");
    EXPECT_FALSE(menuItemExists(window, kLastRecentFileId + 1));
}

// Opening a recent song that no longer exists first asks the erase question, answered OK here,
// then reports the missing file. The untitled song stays.
TEST_F(MainWindowTest, RecentSongThatVanishedIsReported) {
    Window* window = start();
    ASSERT_NE(window, nullptr);
    addRecentFile(window, folder.path().toStdString() + "/GONE.SNG");
    okCancelAnswer = kIdOk;
    sendMessage(window, Message::Command, kFirstRecentFileId);
    EXPECT_EQ(count("Loading will erase old song!"), 1);
    EXPECT_EQ(count("File not found!"), 1);
    EXPECT_EQ(windowTitle(window), "Tavelo - UNTITLED.SNG");
}

TEST_F(MainWindowTest, GreyedCommandsAndTheirKeysDoNothing) {
    Window* window = start();
    ASSERT_NE(window, nullptr);
    QWidget* area = client();
    // "Select Notes" is greyed without the grid: the command changes nothing and asks
    // nothing; Ctrl+Q asks the close question.
    EXPECT_FALSE(menuItemEnabled(window, kFirstSelectNotes));
    EXPECT_TRUE(menuItemEnabled(window, kSaveSongCommand));
    size_t before = asked.size();
    sendMessage(window, Message::Command, kFirstSelectNotes);
    EXPECT_EQ(asked.size(), before);
    EXPECT_EQ(programValues().view, View::home);
    closeAnswer = kIdCancel;
    // The Cancel answer set above refuses the close question, so the window stays.
    QTest::keyClick(area, Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(asked.size(), before + 1);
    EXPECT_EQ(asked.back().text, kCloseQuestion);
    EXPECT_NE(shell().window, nullptr);
}

// Clear song asks one question. An unchanged song gets the erase question; a changed one gets the
// save-changes question instead.
TEST_F(MainWindowTest, ClearSongAsksAndEmptiesTheSong) {
    Window* window = start();
    ASSERT_NE(window, nullptr);
    okCancelAnswer = kIdCancel;
    sendMessage(window, Message::Command, kClearSongCommand);
    EXPECT_EQ(count("Erase all data in TAVELO?"), 1) << "an unchanged song: the question of its own";
    // A changed song: the one question offers to save it first.
    programValues().timebase.tempoHundredths = 9000;
    // Cancel keeps the changed tempo of 9000. No clears the song without the erase question, so
    // its count stays at 1 and the tempo goes back to 12000.
    saveChangesAnswer = kIdCancel;
    sendMessage(window, Message::Command, kClearSongCommand);
    EXPECT_EQ(programValues().timebase.tempoHundredths, 9000);
    saveChangesAnswer = kIdNo;
    sendMessage(window, Message::Command, kClearSongCommand);
    EXPECT_EQ(countStarting(kSaveChangesQuestion), 2);
    EXPECT_EQ(count("Erase all data in TAVELO?"), 1);
    EXPECT_EQ(programValues().timebase.tempoHundredths, 12000);
    EXPECT_EQ(windowTitle(window), "Tavelo - UNTITLED.SNG");
}

TEST_F(MainWindowTest, NotePadKeepsTextOnlyOnOk) {
    Window* window = start();
    ASSERT_NE(window, nullptr);
    // 199 dashes and a closing Z fill the 200-character box. A Z lost from the end shows as a
    // difference.
    std::string full(199, '-');
    full += 'Z';
    // Button 2 throws the text away and button 1 keeps it.
    struct { int button; std::string typed; std::string kept; } cases[] = {
        {2, "thrown away", ""},
        {1, "verse twice, then bridge", "verse twice, then bridge"},
        {1, full, full},  // all 200 characters the box takes, the last one too
    };
    for (const auto& c : cases) {
        // The lambda captures the current case by reference, and each loop pass installs a new
        // script before the command that uses it.
        setModalScript([&](const ModalRequest& request) {
            if (request.kind == ModalKind::Dialog && request.text == "NOTE_PAD_BOX") {
                setItemText(request.dialog, kNotePadEdit, c.typed);
                if (c.typed == full) saveDialogScreenshot("Note Pad", "note_pad_full.png");
                pressDialogButton(request.dialog, c.button);
            }
            return ModalAnswer{0, {}};
        });
        sendMessage(window, Message::Command, kNotePadCommand);
        const char* notePad = programValues().values.notePad;
        // The read stops at kNotePadBytes, so text that fills the buffer to its end is compared
        // whole.
        EXPECT_EQ(std::string(notePad, strnlen(notePad, kNotePadBytes)), c.kept);
    }
    scriptAnswers();
}

// Each of the eight file dialogs is captioned with the command that opened it, and a real one
// shows the caption.
TEST_F(MainWindowTest, FileDialogsNameTheirCommand) {
    Window* window = start();
    ASSERT_NE(window, nullptr);
    const struct {
        int command;
        const char* caption;
        bool save;
    } commands[] = {
        {kLoadSongCommand, "Load Song", false},          {kSaveSongCommand, "Save Song", true},
        {kLoadMidiCommand, "Load MIDI File", false},     {kSaveMidiCommand, "Save MIDI File", true},
        {kLoadPatternCommand, "Load Pattern", false},    {kSavePatternCommand, "Save Pattern", true},
        {kLoadTrackCommand, "Load Track", false},        {kSaveTrackCommand, "Save Track", true},
    };
    // Each command's file dialog is captured, not shown. Exactly one dialog must come, with that
    // command's caption and the save or load kind the table gives.
    for (const auto& c : commands) {
        std::vector<ModalRequest> dialogs;
        setModalScript([&](const ModalRequest& request) {
            if (request.kind == ModalKind::FileDialog) dialogs.push_back(request);
            return ModalAnswer{kIdOk, {}, {}};
        });
        sendMessage(window, Message::Command, c.command);
        ASSERT_EQ(dialogs.size(), 1u) << c.caption;
        EXPECT_EQ(dialogs[0].caption, c.caption);
        EXPECT_EQ(dialogs[0].save, c.save) << c.caption;
    }
    // The real dialog, closed from a timer once it is up. (A window closed earlier in this
    // process asked the application to quit; a run of its loop clears that for the dialog.)
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    // The loop runs only until the queued exit, which comes on its first pass.
    QCoreApplication::exec();
    // With the script cleared, the next file dialog is a real one.
    setModalScript({});
    QString shownCaption;
    // The timer fires while the real dialog's own loop runs. It reads the caption, saves a picture
    // and rejects the dialog, which lets the blocking command return. If no modal dialog is up,
    // the caption stays empty and the check fails.
    QTimer::singleShot(300, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        shownCaption = dialog->windowTitle();
        dialog->grab().save(TAVELO_BINARY_DIR "/screenshots/file_dialog_save_midi.png");
        dialog->reject();
    });
    // The folder must exist before the timer saves the picture into it.
    QDir().mkpath(TAVELO_BINARY_DIR "/screenshots");
    sendMessage(window, Message::Command, kSaveMidiCommand);
    EXPECT_EQ(shownCaption, "Save MIDI File");
    scriptAnswers();
}

TEST_F(MainWindowTest, Screenshots) {
    Window* window = start();
    ASSERT_NE(window, nullptr);
    QDir().mkpath(TAVELO_BINARY_DIR "/screenshots");
    // One picture for each zoom level, saved under its screen size.
    struct { int command; const char* file; } shots[] = {
        {kFirstZoomCommand + 2, TAVELO_BINARY_DIR "/screenshots/home_1024x768.png"},
        {kFirstZoomCommand, TAVELO_BINARY_DIR "/screenshots/home_640x480.png"},
        {kFirstZoomCommand + 1, TAVELO_BINARY_DIR "/screenshots/home_800x600.png"},
        {kFirstZoomCommand + 3, TAVELO_BINARY_DIR "/screenshots/home_1152x864.png"},
        {kFirstZoomCommand + 4, TAVELO_BINARY_DIR "/screenshots/home_1280x1024.png"},
        {kLastZoomCommand, TAVELO_BINARY_DIR "/screenshots/home_1600x1200.png"},
    };
    for (const auto& shot : shots) {
        sendMessage(window, Message::Command, shot.command);
        settle(50);
        QWidget* frame = client()->window();
        QImage image = frame->grab().toImage();
        EXPECT_TRUE(image.save(shot.file));
        // The play picture is drawn in its button: some pixel there is not button grey.
        QImage area = client()->grab().toImage();
        // dx is half of the play button's 4 H width, so the point is the button's centre. Its left
        // edge is 41 H and its right edge 45 H.
        QPoint play = inside(kPlayButton, (homeView().panels.units.H * 4) / 2);
        bool drawn = false;
        // The grabbed image is in device pixels, so logical coordinates are scaled by the ratio.
        const qreal ratio = area.devicePixelRatio();
        // Thirteen pixels are checked in the column through the centre, from 6 above to 6 below.
        // One pixel that is not button grey is enough to show the picture was drawn.
        for (int dy = -6; dy <= 6; ++dy) {
            drawn |= QColor(area.pixel(int(play.x() * ratio), int((play.y() + dy) * ratio))) != QColor(192, 192, 192);
        }
        EXPECT_TRUE(drawn);
    }
}

}  // namespace

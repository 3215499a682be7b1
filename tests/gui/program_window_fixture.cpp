/*
 * Runs the real program window for GUI tests inside a temporary folder, with every modal box
 * answered by a scripted hook that also records what was asked. SetUp points the runtime directory
 * and the working directory at that folder, resets the program, installs the hook and then starts
 * the program, unless the test starts it itself. Tests set fields such as okCancelAnswer,
 * chosenFile, typed and popupChoice to choose the answers. The mouse helpers press and release
 * from a 5 ms timer so that the program's own loops keep running while a button is held, and
 * notesPlayed reads back what the engine sent to the loopback device.
 */
#include "resources/command_ids.h"
#include "tests/gui/program_window_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <dlfcn.h>

#include <cstdlib>

#include "app/program.h"
#include "app/shell_state.h"
#include "app/shutdown.h"
#include "app/song_commands.h"
#include "driver/device_names.h"
#include "editors/home/home_view.h"
#include "drawing/screen_field.h"
#include "files/device_names_file.h"
#include "files/settings_file.h"
#include "platform/midi/loopback/loopback.h"
#include "program/program_values.h"
#include "song/song_structure.h"

namespace {

}  // namespace

void ProgramWindowFixture::SetUp() {
    ASSERT_TRUE(folder.isValid());
    QDir(folder.path()).mkdir("run");
    // Owner-only permissions, as Qt expects of a runtime directory, so no warning is raised for
    // it.
    QFile::setPermissions(folder.path() + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("XDG_RUNTIME_DIR", (folder.path() + "/run").toLocal8Bit().constData(), 1);
    // The working directory is saved for TearDown and set to the folder, so files the program
    // writes land there.
    previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    resetProgramState();
    // The hook goes in before start, so boxes shown while starting are answered and recorded too.
    scriptAnswers();
    if (!startsInSetUp()) return;
    beforeStart();
    window = start();
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(shell().firstTick);
    // Cleared so that tests see only the boxes their own actions raised.
    asked.clear();
}

void ProgramWindowFixture::TearDown() {
    if (shell().window) {
        // No is the answer to the close question; beforeClose stops any recording first, and the
        // 20 ms wait lets the close run.
        closeAnswer = kIdNo;
        beforeClose();
        sendMessage(shell().window, Message::Close);
        QTest::qWait(20);
    }
    // The hook is removed, the working directory restored and the loopback devices cleared, even
    // when no window was open.
    setModalScript({});
    QDir::setCurrent(previous);
    midi::loopback::setDevices({}, {});
}

void ProgramWindowFixture::beforeClose() { state().recording.store(0); }

// A file box returns chosenFile; other dialogs return 1, and only "DOUBLECLICKBOX" also gets the
// typed text; a popup returns popupChoice.
ModalAnswer ProgramWindowFixture::answer(const ModalRequest& request) {
    switch (request.kind) {
        case ModalKind::MessageBox: return messageBoxAnswer(request);
        case ModalKind::FileDialog: return {0, chosenFile, {}};
        case ModalKind::Dialog:
            if (request.text == "DOUBLECLICKBOX") return {1, {}, typed};
            return {1, {}, {}};
        case ModalKind::PopupMenu: return {popupChoice, {}, {}};
    }
    return {0, {}, {}};
}

// Checked in this order: the exact close question, then any text starting with the save-changes
// question, then any OK/Cancel box; everything else gets OK.
ModalAnswer ProgramWindowFixture::messageBoxAnswer(const ModalRequest& request) const {
    if (request.text == kCloseQuestion) return {closeAnswer, {}, {}};
    if (request.text.rfind(kSaveChangesQuestion, 0) == 0) return {saveChangesAnswer, {}, {}};
    if ((request.flags & 0xF) == kMbOkCancel) return {okCancelAnswer, {}, {}};
    return {kIdOk, {}, {}};
}

void ProgramWindowFixture::scriptAnswers() {
    setModalScript([this](const ModalRequest& request) {
        // Every request is recorded before it is answered, which is what count, countStarting and
        // iconOf read.
        asked.push_back({request.kind, request.text, request.flags});
        return answer(request);
    });
}

Window* ProgramWindowFixture::start(const std::string& commandLine) {
    Window* started = startProgram(commandLine);
    // SetUp checks that the tick came; a test starting the program itself looks at what it shows.
    if (started) static_cast<void>(QTest::qWaitFor([] { return !shell().firstTick; }, 3000));
    QTest::qWait(10);
    return started;
}

int ProgramWindowFixture::count(const std::string& text) const {
    int n = 0;
    for (const Asked& a : asked) n += a.text == text;
    return n;
}

int ProgramWindowFixture::countStarting(const std::string& text) const {
    int n = 0;
    // rfind(text, 0) == 0 matches only texts that start with text.
    for (const Asked& a : asked) n += a.text.rfind(text, 0) == 0;
    return n;
}

bool ProgramWindowFixture::importPackagedSong() {
    // A copy in the test's folder: a later file box answered with the same name (the random
    // input test saves at will) must never write over the packaged file.
    const QString packaged = "/usr/share/planetblupi/music/music002.mid";
    // Returns false when the packaged file is absent, so the caller can skip.
    if (!QFile::exists(packaged)) return false;
    const QString song = folder.path() + "/music002.mid";
    QFile::remove(song);
    if (!QFile::copy(packaged, song)) ADD_FAILURE() << "the packaged song could not be copied";
    chosenFile = song.toLocal8Bit().constData();
    // The load command's file box is answered with chosenFile, the copy.
    sendMessage(window, Message::Command, kLoadMidiCommand);
    int track = 0;
    while (track < kTracksPerPattern && !trackSlot(state(), state().currentPattern, track).hasData) ++track;
    if (track == kTracksPerPattern) ADD_FAILURE() << "the song brought no track";
    // Selects the lowest track with data; if none was found, track equals kTracksPerPattern and
    // the modulo selects track 0.
    state().currentTrack = int16_t(track % kTracksPerPattern);
    return true;
}

void ProgramWindowFixture::writeLoopbackSettings(bool withInput) {
    midi::loopback::setDevices({"Loop A"}, withInput ? std::vector<std::string>{"Loop In"} : std::vector<std::string>{});
    // Must run before the program starts, because it writes the settings file the program reads. A
    // choice of 0 fails the assertion.
    Settings settings = defaultSettings(1024, 768, folder.path().toLocal8Bit().constData());
    settings.portAChoice = outputChoiceByName("Loop A");
    ASSERT_GT(settings.portAChoice, 0);
    if (withInput) {
        settings.inputChoice = inputChoiceByName("Loop In");
        ASSERT_GT(settings.inputChoice, 0);
    }
    ASSERT_TRUE(writeSettings("TAVELO.SET", settings));
}

std::unique_ptr<JackTestClient> ProgramWindowFixture::writeJackKeyboardSettings() {
    // The sound library is loaded with RTLD_GLOBAL so its symbols are visible to later loads.
    EXPECT_NE(dlopen(TAVELO_BINARY_DIR "/libtav_sound.so", RTLD_NOW | RTLD_GLOBAL), nullptr) << dlerror();
    JackTestClient::silenceJackMessages();
    auto keyboard = std::make_unique<JackTestClient>();
    writeLoopbackSettings(false);
    if (keyboard->ready())
        EXPECT_TRUE(writeDeviceNames(kDeviceNamesFileName, {"Loop A", "", keyboard->outPortName()}));
    return keyboard;
}

std::vector<int> ProgramWindowFixture::notesPlayed() {
    std::vector<int> notes;
    for (const auto& sent : midi::loopback::sentMessages()) {
        // Only note ons with velocity above 0 count, in the order sent, because a velocity 0 note
        // on is a release.
        if (sent.device == "Loop A" && sent.bytes.size() == 3 && (sent.bytes[0] & 0xF0) == 0x90 && sent.bytes[2] > 0)
            notes.push_back(sent.bytes[1]);
    }
    return notes;
}

void ProgramWindowFixture::saveScreenshot(QWidget* widget, const char* fileName) {
    QDir().mkpath(TAVELO_BINARY_DIR "/screenshots");
    EXPECT_TRUE(widget->grab().save(QString(TAVELO_BINARY_DIR "/screenshots/") + fileName));
}

// Returns the first direct child of a visible main window's central widget that is not a scroll
// bar, or null.
QWidget* ProgramWindowFixture::client() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* frame = qobject_cast<QMainWindow*>(top);
        if (!frame || !frame->isVisible()) continue;
        for (QWidget* child : frame->centralWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!qobject_cast<QScrollBar*>(child)) return child;
        }
    }
    return nullptr;
}

Rect ProgramWindowFixture::rectOf(int number) {
    Rect rect{};
    findFieldRect(homeView().panels.tree.root(), number, rect);
    return rect;
}

SequencerState& ProgramWindowFixture::state() { return *programValues().state; }

void ProgramWindowFixture::doubleClicksOff() {
    sendMessage(window, Message::Command, kDoubleClicksCommand);
    // The command toggles the preference, so calling this twice turns double clicks back on and
    // fails.
    ASSERT_FALSE(programValues().preferences.allowDoubleClicks);
}

// buttons is a mask: 1 for left, 2 for right. The 5 ms timer releases once holdMs has passed and
// the home view no longer shows either button pressed, or after 2 s at most. Right is released
// before left.
void ProgramWindowFixture::click(QPoint at, int buttons, Qt::KeyboardModifiers modifiers, int holdMs) {
    QWidget* area = client();
    QTest::mouseMove(area, at);
    if (buttons & 1) QTest::mousePress(area, Qt::LeftButton, modifiers, at);
    if (buttons & 2) QTest::mousePress(area, Qt::RightButton, modifiers, at);
    bool released = false;
    QElapsedTimer held;
    held.start();
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const ClickState& c = homeView().click;
        const bool taken = !c.leftPressed && !c.rightPressed;
        if (released || held.elapsed() < holdMs || (!taken && held.elapsed() < 2000)) return;
        if (buttons & 2) QTest::mouseRelease(area, Qt::RightButton, modifiers, at);
        if (buttons & 1) QTest::mouseRelease(area, Qt::LeftButton, modifiers, at);
        released = true;
    });
    poll.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return released; }, 3000));
    poll.stop();
    QTest::qWait(20);
}

void ProgramWindowFixture::dragAfterStart(QPoint from, QPoint to, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                                          bool heldFromPress, const std::function<bool()>& releaseWhen) {
    QWidget* area = client();
    QTest::mouseMove(area, from);
    // Modifiers go with the press only when heldFromPress is set; the release always carries them.
    QTest::mousePress(area, button, heldFromPress ? modifiers : Qt::KeyboardModifiers{}, from);
    // Each step returns at once, so that the program's drag loop runs between them.
    enum class Stage { pressed, halfWay, atEnd, released } stage = Stage::pressed;
    QElapsedTimer since;
    since.start();
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        switch (stage) {
            case Stage::pressed:
                // Waits until the program sets an override cursor, taken as the sign that its drag
                // loop runs, or until 2 s have passed.
                if (!QGuiApplication::overrideCursor() && since.elapsed() < 2000) return;
                // Midpoint example: from (10, 20) to (50, 60) moves to (30, 40).
                QTest::mouseMove(area, QPoint((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
                stage = Stage::halfWay;
                break;
            case Stage::halfWay:
                if (since.elapsed() < 30) return;
                QTest::mouseMove(area, to);
                stage = Stage::atEnd;
                break;
            case Stage::atEnd:
                // After 30 ms at the end point, releases at once, or once releaseWhen returns
                // true, but no later than 4 s.
                if (since.elapsed() < 30 || (releaseWhen && since.elapsed() < 4000 && !releaseWhen())) return;
                poll.stop();
                QTest::mouseRelease(area, button, modifiers, to);
                stage = Stage::released;
                break;
            case Stage::released: return;
        }
        // Each wait above is timed from the last stage change.
        since.restart();
    });
    poll.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return stage == Stage::released; }, 7000));
    QTest::qWait(100);
}

// Recovery after a crash: a changed song is saved for recovery from the window's timer, a
// save or a clean exit removes the file, and after the program was killed the next start
// offers the song back.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/shell_state.h"
#include "autosave/autosave.h"
#include "state/engine_lock.h"
#include "files/device_names_file.h"
#include "program/program_values.h"
#include "resources/command_ids.h"
#include "song/song_structure.h"
#include "tests/gui/program_window_fixture.h"
#include "tests/gui/recovery_child.h"
#include "tests/support/chain_fixture.h"

namespace {

class RecoveryTest : public ProgramWindowFixture {
protected:
    bool startsInSetUp() const override { return false; }

    ModalAnswer answer(const ModalRequest& request) override {
        if (request.kind == ModalKind::MessageBox && request.text.starts_with(kRestoreQuestion))
            return {restoreAnswer, {}, {}};
        return ProgramWindowFixture::answer(request);
    }

    std::string file(const std::string& name) const { return folder.path().toStdString() + "/" + name; }
    bool recoveryExists() const { return QFile::exists(QString::fromStdString(file(kRecoveryFileName))); }

    void writeAutosaveSeconds(int seconds) {
        DeviceNames names;
        names.autosaveSeconds = seconds;
        ASSERT_TRUE(writeDeviceNames(file(kDeviceNamesFileName), names));
    }

    void startHere() {
        window = start();
        ASSERT_NE(window, nullptr);
    }

    static void edit(int notes) {
        EngineHalt halt(state());
        ASSERT_NE(storeRecords(state(), 0, 0, noteRun({.count = notes})), nullptr);
    }

    static int notesInFirstTrack() {
        const TrackSlot& slot = trackSlot(state(), 0, 0);
        return slot.hasData ? int(chainRecords(state(), slot.firstEvent).size()) / 2 : 0;
    }

    // Another copy of this program, started with autosave every second or never, that has
    // changed the song (and with autosave, written the recovery file).
    void startEditingCopy(QProcess& copy, int autosave) {
        writeAutosaveSeconds(autosave);
        copy.start(QCoreApplication::applicationFilePath(), {kEditAndWaitOption, folder.path()});
        ASSERT_TRUE(copy.waitForStarted(10000));
        const char* mark = autosave > 0 ? "saved" : "edited";
        QByteArray said;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (said += copy.readAllStandardOutput()).contains(mark) ||
                                                 copy.state() == QProcess::NotRunning; }, 60000));
        ASSERT_EQ(copy.state(), QProcess::Running) << "the copy ended by itself: " << copy.exitCode();
    }

    // The copy killed with SIGKILL: nothing of the program's own ending runs.
    void killAfterEdit() {
        QProcess copy;
        ASSERT_NO_FATAL_FAILURE(startEditingCopy(copy, 1));
        ::kill(pid_t(copy.processId()), SIGKILL);
        ASSERT_TRUE(copy.waitForFinished(10000));
        ASSERT_EQ(copy.exitStatus(), QProcess::CrashExit);
        ASSERT_TRUE(recoveryExists());
    }

    void closeCleanly() {
        closeAnswer = kIdNo;
        sendMessage(window, Message::Close);
        QTest::qWait(20);
        ASSERT_EQ(shell().window, nullptr);
    }

    int restoreAnswer = kIdYes;
};

TEST_F(RecoveryTest, KilledAfterAnEditTheNextStartRestoresTheSongOnYes) {
    ASSERT_NO_FATAL_FAILURE(killAfterEdit());
    restoreAnswer = kIdYes;
    ASSERT_NO_FATAL_FAILURE(startHere());
    EXPECT_EQ(countStarting(kRestoreQuestion), 1);
    EXPECT_EQ(notesInFirstTrack(), kEditedNotes) << "the edit made before the kill is back";
    EXPECT_EQ(shell().songName, "UNTITLED.SNG") << "restored as an unsaved song, never over DEFAULT.SNG";
    EXPECT_TRUE(recoveryExists()) << "kept until the song is saved or the program closes";
    ASSERT_NO_FATAL_FAILURE(closeCleanly());
    EXPECT_FALSE(recoveryExists()) << "a clean exit removes it";
}

TEST_F(RecoveryTest, KilledAfterAnEditTheNextStartKeepsTheFileOnNo) {
    ASSERT_NO_FATAL_FAILURE(killAfterEdit());
    restoreAnswer = kIdNo;
    ASSERT_NO_FATAL_FAILURE(startHere());
    EXPECT_EQ(countStarting(kRestoreQuestion), 1);
    EXPECT_EQ(notesInFirstTrack(), 0);
    QTest::qWait(1500);  // an autosave interval with nothing changed
    ASSERT_NO_FATAL_FAILURE(closeCleanly());
    EXPECT_TRUE(recoveryExists()) << "kept for later: this run wrote nothing over it";
    asked.clear();
    ASSERT_NO_FATAL_FAILURE(startHere());
    EXPECT_EQ(countStarting(kRestoreQuestion), 1) << "asked again at the next start";
}

// While the song differs from what was loaded or saved it is written at each interval; a
// save removes the file, a clean exit too; 0 writes nothing.
TEST_F(RecoveryTest, ChangedSongIsWrittenAtEachIntervalUntilSavedOrClosed) {
    const struct {
        int seconds;
        bool written;
    } cases[] = {{1, true}, {0, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.seconds);
        std::filesystem::remove(file(kRecoveryFileName));
        ASSERT_NO_FATAL_FAILURE(writeAutosaveSeconds(k.seconds));
        resetProgramState();
        ASSERT_NO_FATAL_FAILURE(startHere());
        QTest::qWait(1500);
        EXPECT_FALSE(recoveryExists()) << "nothing changed yet";
        edit(2);
        EXPECT_EQ(QTest::qWaitFor([&] { return recoveryExists(); }, 3000), k.written);
        if (k.written) {
            chosenFile = file("SAVED.SNG");
            sendMessage(window, Message::Command, kSaveSongCommand);
            ASSERT_TRUE(QFile::exists(QString::fromStdString(chosenFile)));
            EXPECT_FALSE(recoveryExists()) << "a save removes it";
            QTest::qWait(1500);
            EXPECT_FALSE(recoveryExists()) << "the saved song is not written again";
            edit(4);
            EXPECT_TRUE(QTest::qWaitFor([&] { return recoveryExists(); }, 3000));
        }
        ASSERT_NO_FATAL_FAILURE(closeCleanly());
        EXPECT_FALSE(recoveryExists()) << "a clean exit removes it";
    }
}

// A recovery file is offered whatever song the program starts with, older or newer, and the
// question says when it was written.
TEST_F(RecoveryTest, OfferedWithItsTimeWhateverSongStarts) {
    std::tm written{};
    written.tm_year = 2026 - 1900, written.tm_mon = 2, written.tm_mday = 4, written.tm_hour = 5, written.tm_min = 6;
    written.tm_isdst = -1;
    const auto recoveryTime =
        std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(std::mktime(&written)));
    const std::string question = std::string(kRestoreQuestion) + " at 2026-03-04 05:06?";
    const struct {
        bool songExists;
        bool songNewer;
    } cases[] = {{false, false}, {true, false}, {true, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.songExists << k.songNewer);
        ASSERT_NO_FATAL_FAILURE(writeAutosaveSeconds(0));
        std::filesystem::remove(file("DEFAULT.SNG"));
        std::ofstream(file(kRecoveryFileName)) << "not a song";
        std::filesystem::last_write_time(file(kRecoveryFileName), recoveryTime);
        if (k.songExists) {
            std::ofstream(file("DEFAULT.SNG")) << "not a song either";
            std::filesystem::last_write_time(file("DEFAULT.SNG"), recoveryTime + std::chrono::hours(k.songNewer ? 1 : -1));
        }
        resetProgramState();
        asked.clear();
        restoreAnswer = kIdNo;
        ASSERT_NO_FATAL_FAILURE(startHere());
        EXPECT_EQ(count(question), 1);
        ASSERT_NO_FATAL_FAILURE(closeCleanly());
        EXPECT_TRUE(recoveryExists());
    }
}

// A recovery file that appears while the program runs is another run's, not yet offered:
// this run's autosave leaves it and a clean exit does not remove it.
TEST_F(RecoveryTest, ARecoveryFileNotOfferedIsNeitherWrittenOverNorRemoved) {
    ASSERT_NO_FATAL_FAILURE(writeAutosaveSeconds(1));
    std::filesystem::remove(file(kRecoveryFileName));
    resetProgramState();
    ASSERT_NO_FATAL_FAILURE(startHere());
    std::ofstream(file(kRecoveryFileName)) << "another run's song";
    edit(2);
    QTest::qWait(2500);
    ASSERT_NO_FATAL_FAILURE(closeCleanly());
    std::ifstream kept(file(kRecoveryFileName));
    const std::string text{std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()};
    EXPECT_EQ(text, "another run's song");
}

// An autosave that cannot write (here the name is taken by a folder) is said once, with the
// path and the reason, and tried again at each interval until it works.
TEST_F(RecoveryTest, AFailedAutosaveIsSaidOnceAndTriedAgain) {
    ASSERT_NO_FATAL_FAILURE(writeAutosaveSeconds(1));
    std::filesystem::remove_all(file(kRecoveryFileName));
    std::filesystem::create_directory(file(kRecoveryFileName));
    resetProgramState();
    ASSERT_NO_FATAL_FAILURE(startHere());
    EXPECT_EQ(countStarting(kRestoreQuestion), 0) << "a folder is no recovery file";
    edit(2);
    const std::string failure = std::string(kAutosaveFailedMessage) + recoveryPath() + ": Is a directory";
    EXPECT_TRUE(QTest::qWaitFor([&] { return countStarting(failure) == 1; }, 3000));
    QTest::qWait(2500);
    EXPECT_EQ(countStarting(kAutosaveFailedMessage), 1) << "said once";
    std::filesystem::remove(file(kRecoveryFileName));
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::is_regular_file(file(kRecoveryFileName)); }, 3000))
        << "tried again";
    ASSERT_NO_FATAL_FAILURE(closeCleanly());
}

// Outside a session, the system's request to end (SIGTERM at a logout, SIGHUP) keeps what a
// close keeps: the settings, and the changed song in the recovery file for the next start.
TEST_F(RecoveryTest, EndedByTheSystemKeepsTheSettingsAndTheChangedSong) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        for (const char* name : {kRecoveryFileName, "TAVELO.SET"}) std::filesystem::remove(file(name));
        QProcess copy;
        ASSERT_NO_FATAL_FAILURE(startEditingCopy(copy, 0));
        ASSERT_FALSE(recoveryExists());
        ::kill(pid_t(copy.processId()), signal);
        ASSERT_TRUE(copy.waitForFinished(10000));
        EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(copy.exitCode(), 0);
        EXPECT_TRUE(std::filesystem::exists(file("TAVELO.SET")));
        ASSERT_TRUE(recoveryExists());
    }
    // Once this process has run the program, another copy may not start in its folder.
    restoreAnswer = kIdYes;
    ASSERT_NO_FATAL_FAILURE(startHere());
    EXPECT_EQ(countStarting(kRestoreQuestion), 1);
    EXPECT_EQ(notesInFirstTrack(), kEditedNotes);
    ASSERT_NO_FATAL_FAILURE(closeCleanly());
}

}  // namespace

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
#include <filesystem>
#include <fstream>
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
        if (request.kind == ModalKind::MessageBox && request.text == kRestoreQuestion) return {restoreAnswer, {}, {}};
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

    // Another copy of this program changes the song, waits for the recovery file and is
    // killed with SIGKILL: nothing of the program's own ending runs.
    void killAfterEdit() {
        writeAutosaveSeconds(1);
        QProcess copy;
        copy.start(QCoreApplication::applicationFilePath(), {kEditAndWaitOption, folder.path()});
        ASSERT_TRUE(copy.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return copy.readAllStandardOutput().contains("saved") ||
                                                 copy.state() == QProcess::NotRunning; }, 60000));
        ASSERT_EQ(copy.state(), QProcess::Running) << "the copy ended by itself: " << copy.exitCode();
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
    EXPECT_EQ(count(kRestoreQuestion), 1);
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
    EXPECT_EQ(count(kRestoreQuestion), 1);
    EXPECT_EQ(notesInFirstTrack(), 0);
    QTest::qWait(1500);  // an autosave interval with nothing changed
    ASSERT_NO_FATAL_FAILURE(closeCleanly());
    EXPECT_TRUE(recoveryExists()) << "kept for later: this run wrote nothing over it";
    asked.clear();
    ASSERT_NO_FATAL_FAILURE(startHere());
    EXPECT_EQ(count(kRestoreQuestion), 1) << "asked again at the next start";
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

// Only a recovery file newer than the start-up song is offered.
TEST_F(RecoveryTest, OfferedOnlyWhenNewerThanTheStartupSong) {
    const struct {
        bool songExists;
        bool songNewer;
        bool asked;
    } cases[] = {{false, false, true}, {true, false, true}, {true, true, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.songExists << k.songNewer);
        ASSERT_NO_FATAL_FAILURE(writeAutosaveSeconds(0));
        std::filesystem::remove(file("DEFAULT.SNG"));
        std::ofstream(file(kRecoveryFileName)) << "not a song";
        const auto now = std::filesystem::file_time_type::clock::now();
        std::filesystem::last_write_time(file(kRecoveryFileName), now - std::chrono::seconds(k.songNewer ? 20 : 10));
        if (k.songExists) {
            std::ofstream(file("DEFAULT.SNG")) << "not a song either";
            std::filesystem::last_write_time(file("DEFAULT.SNG"), now - std::chrono::seconds(k.songNewer ? 10 : 20));
        }
        resetProgramState();
        asked.clear();
        restoreAnswer = kIdNo;
        ASSERT_NO_FATAL_FAILURE(startHere());
        EXPECT_EQ(count(kRestoreQuestion), k.asked ? 1 : 0);
        ASSERT_NO_FATAL_FAILURE(closeCleanly());
    }
}

}  // namespace

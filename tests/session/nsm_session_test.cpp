/*
 * Runs the desktop program as an NSM client against an NsmPeer and checks the session protocol end
 * to end. Each test gets a scratch folder named after the process id and the test. It starts the
 * program in a child process pointed at the peer's URL and goes through announce and open before
 * sending saves, second opens or signals. Results are checked both in the messages the program
 * returns and in the files it writes into the instance folder, while its own working folder must
 * stay empty. Tests needing JACK or an installed MIDI file skip themselves when those are absent.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/session/nsm_peer.h"
#include "tests/support/cli_run.h"

namespace fs = std::filesystem;

namespace {

// Upper bound for each expected message, including the announce that comes during the program's
// start-up.
constexpr int kAnswerMs = 10000;

// The desktop program started as a session manager starts it: NSM_URL set, in a working
// folder of its own that must stay untouched.
class SessionProgram {
public:
    SessionProgram(const fs::path& scratch, const std::string& url) : work_(scratch / "work") {
        fs::create_directories(work_);
        fs::create_directories(scratch / "run");
        // Owner-only permissions, which a folder given in XDG_RUNTIME_DIR is expected to have.
        fs::permissions(scratch / "run", fs::perms::owner_all);
        const std::string run = (scratch / "run").string();
        const std::string log = (scratch / "program.log").string();
        pid_ = fork();
        if (pid_ == 0) {
            // A test program that dies (a failed check under the sanitizer aborts) takes the
            // program with it, or its JACK client would outlive the run.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (chdir(work_.c_str()) != 0) _exit(127);
            // stdout truncates the log and stderr then appends to it, so both end up in one file.
            std::freopen(log.c_str(), "w", stdout);
            std::freopen(log.c_str(), "a", stderr);
            setenv("NSM_URL", url.c_str(), 1);
            // The offscreen Qt platform lets the program run without a display.
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
            const std::string program = std::string(TAVELO_BINARY_DIR) + "/tavelo";
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            // Reached only if execl failed; _exit keeps the child from running the test's own code
            // and cleanup.
            _exit(127);
        }
    }
    ~SessionProgram() {
        // Only a program not yet reaped is killed, then waited for so that no zombie is left.
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid() const { return pid_; }
    const fs::path& workFolder() const { return work_; }
    // Waits up to timeoutMs for the program to end; its wait status, or -1 while it runs.
    int waitEnd(int timeoutMs) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        int status = 0;
        while (std::chrono::steady_clock::now() < until) {
            // WNOHANG makes this a poll every 20 ms; once the child is reaped, ended_ stops the
            // destructor from signalling a pid that may be reused.
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                ended_ = true;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

private:
    fs::path work_;
    pid_t pid_ = -1;
    bool ended_ = false;
};

class NsmSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep runs and tests apart; remove_all clears what an
        // earlier run left there.
        scratch_ = fs::temp_directory_path() / ("tavelo-nsm-" + std::to_string(getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(scratch_);
        fs::create_directories(scratch_);
        instance_ = scratch_ / "session" / "Tavelo.nTVLA";
    }
    // After a failure the scratch folder, with program.log, stays for inspection.
    void TearDown() override { if (!HasFailure()) fs::remove_all(scratch_); }

    // Start, announce and open: the program in its instance folder.
    void startAndOpen(SessionProgram& program) {
        NsmMessage announce;
        ASSERT_TRUE(peer_.waitFor("/nsm/server/announce", kAnswerMs, &announce));
        // The announce carries name, capabilities and executable as strings, and API major, minor
        // and pid as integers; the capabilities and minor version are not checked.
        ASSERT_EQ(announce.strings.size(), 3u);
        EXPECT_EQ(announce.strings[0], "Tavelo");
        EXPECT_EQ(announce.strings[2], "tavelo");
        ASSERT_EQ(announce.numbers.size(), 3u);
        EXPECT_EQ(announce.numbers[0], 1);
        EXPECT_EQ(announce.numbers[2], program.pid());
        // Answers the announce as a manager would, then opens the instance folder with client id
        // nTVLA, which a later test looks for as the JACK client name.
        peer_.send("/reply", {"/nsm/server/announce", "Welcome", "test manager", ":server-control:"});
        peer_.send("/nsm/client/open", {instance_.string(), "Tavelo", "nTVLA"});
        NsmMessage reply;
        ASSERT_TRUE(peer_.waitFor("/reply", kAnswerMs, &reply));
        ASSERT_FALSE(reply.strings.empty());
        // The reply's first string names the request it answers.
        EXPECT_EQ(reply.strings[0], "/nsm/client/open");
    }

    fs::path scratch_;
    fs::path instance_;
    NsmPeer peer_;
};

TEST_F(NsmSessionTest, SavesSongAndSettingsInTheInstanceFolderAndEndsAtOnceOnTerminate) {
    SessionProgram program(scratch_, peer_.url());
    startAndOpen(program);
    EXPECT_TRUE(fs::is_directory(instance_));

    peer_.send("/nsm/client/save", {});
    NsmMessage reply;
    ASSERT_TRUE(peer_.waitFor("/reply", kAnswerMs, &reply));
    EXPECT_EQ(reply.strings.at(0), "/nsm/client/save");
    EXPECT_TRUE(fs::exists(instance_ / "SONG.SNG"));
    EXPECT_TRUE(fs::exists(instance_ / "TAVELO.SET"));
    EXPECT_TRUE(fs::exists(instance_ / "TAVELO.DEV"));
    // Nothing written under the working directory shows that the program uses the path from open,
    // not its current folder.
    EXPECT_TRUE(fs::is_empty(program.workFolder())) << "the working folder is not the session's";

    // The session manager saved first: a terminate ends the program without writing again.
    fs::remove(instance_ / "SONG.SNG");
    kill(program.pid(), SIGTERM);
    const int status = program.waitEnd(2000);
    ASSERT_NE(status, -1) << "still running two seconds after SIGTERM";
    // The program ends by the signal itself, not by an exit after handling it, and the removed
    // song is not written back.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_FALSE(fs::exists(instance_ / "SONG.SNG"));
}

TEST_F(NsmSessionTest, ASaveFromAnotherSenderIsIgnored) {
    SessionProgram program(scratch_, peer_.url());
    startAndOpen(program);
    peer_.sendAsStranger("/nsm/client/save", {});
    // 1.5 s without a reply and no song file show that the stranger's save was not acted on; a
    // later save from the peer's own socket then works.
    EXPECT_FALSE(peer_.waitFor("/reply", 1500));
    EXPECT_FALSE(fs::exists(instance_ / "SONG.SNG"));

    peer_.send("/nsm/client/save", {});
    EXPECT_TRUE(peer_.waitFor("/reply", kAnswerMs));
    EXPECT_TRUE(fs::exists(instance_ / "SONG.SNG"));
}

// A second open is refused, and the session opened first goes on: it is still saved.
TEST_F(NsmSessionTest, ASecondOpenLeavesTheFirstSessionWorking) {
    SessionProgram program(scratch_, peer_.url());
    startAndOpen(program);
    peer_.send("/nsm/client/open", {(scratch_ / "other").string(), "Tavelo", "nTVLB"});
    NsmMessage error;
    // The second open is answered with /error naming the open request.
    ASSERT_TRUE(peer_.waitFor("/error", kAnswerMs, &error));
    EXPECT_EQ(error.strings.at(0), "/nsm/client/open");
    peer_.send("/nsm/client/save", {});
    NsmMessage reply;
    ASSERT_TRUE(peer_.waitFor("/reply", kAnswerMs, &reply));
    EXPECT_EQ(reply.strings.at(0), "/nsm/client/save");
    EXPECT_TRUE(fs::exists(instance_ / "SONG.SNG"));
    EXPECT_FALSE(fs::exists(scratch_ / "other"));
}

// An open that fails (its folder would lie under a file) says where and why, and the program
// runs on outside the session still answering the manager, past the time it waits for an open.
TEST_F(NsmSessionTest, AFailedOpenNamesThePathAndReasonAndTheProgramStillAnswers) {
    std::ofstream(scratch_ / "file") << "a file";
    // Its parent is a regular file, so creating the instance folder fails with ENOTDIR.
    const fs::path under = scratch_ / "file" / "Tavelo.nTVLA";
    SessionProgram program(scratch_, peer_.url());
    ASSERT_TRUE(peer_.waitFor("/nsm/server/announce", kAnswerMs));
    peer_.send("/reply", {"/nsm/server/announce", "Welcome", "test manager", ":server-control:"});
    peer_.send("/nsm/client/open", {under.string(), "Tavelo", "nTVLA"});
    NsmMessage error;
    ASSERT_TRUE(peer_.waitFor("/error", kAnswerMs, &error));
    EXPECT_EQ(error.strings.at(0), "/nsm/client/open");
    EXPECT_NE(error.strings.at(1).find(under.string()), std::string::npos) << error.strings.at(1);
    EXPECT_NE(error.strings.at(1).find("Not a directory"), std::string::npos) << error.strings.at(1);
    std::this_thread::sleep_for(std::chrono::seconds(11));
    peer_.send("/nsm/client/save", {});
    NsmMessage answer;
    // Outside a session a save is answered with /error, but it is still answered.
    ASSERT_TRUE(peer_.waitFor("/error", kAnswerMs, &answer)) << "the program no longer answers";
    EXPECT_EQ(answer.strings.at(0), "/nsm/client/save");
    EXPECT_EQ(program.waitEnd(0), -1) << "the program runs on";
}

// A save that fails tells the manager the file and the system's reason.
TEST_F(NsmSessionTest, AFailedSaveNamesTheFileAndTheReason) {
    SessionProgram program(scratch_, peer_.url());
    startAndOpen(program);
    // A folder where SONG.SNG should go makes writing the song fail with EISDIR.
    fs::create_directories(instance_ / "SONG.SNG");
    peer_.send("/nsm/client/save", {});
    NsmMessage error;
    ASSERT_TRUE(peer_.waitFor("/error", kAnswerMs, &error));
    EXPECT_EQ(error.strings.at(0), "/nsm/client/save");
    // The exact text: the full path, then the system's error text after a colon.
    EXPECT_EQ(error.strings.at(1), "Can't save " + (instance_ / "SONG.SNG").string() + ": Is a directory");
}

// What jack_lsp lists on the JACK server the tests use ("" when none answers).
std::string jackPorts() {
    std::string ports;
    FILE* pipe = popen("jack_lsp 2>/dev/null", "r");
    if (!pipe) return ports;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) ports.append(buffer, n);
    // A failing jack_lsp, as when no server answers, gives an empty string even if it printed
    // something.
    return pclose(pipe) == 0 ? ports : "";
}

TEST_F(NsmSessionTest, TakesTheClientIdAsItsJackName) {
    if (jackPorts().empty()) GTEST_SKIP() << "no JACK server";
    SessionProgram program(scratch_, peer_.url());
    startAndOpen(program);
    std::string ports;
    // Polls up to 100 times 50 ms, 5 s in all, for the program's JACK ports to appear.
    for (int i = 0; i < 100 && ports.find("nTVLA:port_a") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ports = jackPorts();
    }
    EXPECT_NE(ports.find("nTVLA:port_a"), std::string::npos) << ports;
    // Both the port_a output and the input port are registered under the client id.
    EXPECT_NE(ports.find("nTVLA:input"), std::string::npos) << ports;
}

TEST_F(NsmSessionTest, ReopensTheSongTheSessionSaved) {
    const char* midi = "/usr/share/planetblupi/music/music002.mid";
    if (!fs::exists(midi)) GTEST_SKIP() << "planetblupi-music-midi is not installed";
    fs::create_directories(instance_);
    const fs::path original = scratch_ / "original.SNG";
    ASSERT_EQ(runCli("convert " + std::string(midi) + " " + original.string()).status, 0);
    // The song the program must reopen is a conversion made by the command-line tool, copied into
    // the instance folder before the program starts.
    fs::copy_file(original, instance_ / "SONG.SNG");

    const auto copied = fs::last_write_time(instance_ / "SONG.SNG");
    SessionProgram program(scratch_, peer_.url());
    startAndOpen(program);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    peer_.send("/nsm/client/save", {});
    ASSERT_TRUE(peer_.waitFor("/reply", kAnswerMs));
    // A strictly later write time shows the save rewrote the file rather than leaving the copy.
    EXPECT_GT(fs::last_write_time(instance_ / "SONG.SNG"), copied) << "the save did not write the song";

    const CliRun before = runCli("dump " + original.string());
    const CliRun after = runCli("dump " + (instance_ / "SONG.SNG").string());
    ASSERT_EQ(before.status, 0);
    // A long dump shows the conversion produced real content, so equal dumps mean more than two
    // empty outputs.
    EXPECT_GT(before.output.size(), 1000u);
    // Whole dumps are long: compare them without printing them.
    EXPECT_TRUE(after.output == before.output) << "the saved song differs from the session's song";
}

}  // namespace

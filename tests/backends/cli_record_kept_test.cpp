#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/midi/jack/peer/jack_test_client.h"
#include "tests/files/song_fixture.h"
#include "tests/support/cli_run.h"

namespace {

// OUT is tried before anything is recorded; when it still cannot be written at the end (its
// folder went away meanwhile), the take is kept in a file of its own in the current folder,
// where the program keeps its settings, and the message says where.
TEST(CliRecordKept, ATakeThatCannotBeSavedIsKeptInTheCurrentFolder) {
    const std::string cli = std::string(TAVELO_BINARY_DIR) + "/tavelo-cli";
    if (!std::filesystem::exists(cli)) GTEST_SKIP() << "tavelo-cli not built";
    JackTestClient peer;
    if (!peer.ready()) GTEST_SKIP() << "no JACK server reachable";
    ScratchFolder folder;
    const std::filesystem::path away = folder.path / "away";
    std::filesystem::create_directories(away);
    const std::string out = (away / "TAKE.SNG").string();

    RunningCommand record("cd " + folder.path.string() + " && " + cli + " record " + out + " --input " +
                          peer.outPortName() + " --seconds 3");
    ASSERT_TRUE(record.readUntil("Recording from")) << record.output();
    peer.play({0x90, 60, 100});
    peer.play({0x80, 60, 0});
    std::filesystem::remove_all(away);
    const CliRun run = record.finish();
    EXPECT_EQ(run.status, 1) << run.output;
    const std::string kept = folder.file("TAKE001.SNG");
    EXPECT_NE(run.output.find(out + ": No such file or directory\nThe take is kept in " + kept + "\n"),
              std::string::npos)
        << run.output;
    const CliRun dump = runCli("dump " + kept);
    EXPECT_EQ(dump.status, 0) << dump.output;
    EXPECT_NE(dump.output.find("\t90\t60\t100\n"), std::string::npos) << dump.output;
}

}  // namespace

#include <cstdio>
#include <cstring>

#include "files/song_file.h"
#include "tests/files/song_fixture.h"
#include "tests/support/cli_run.h"

namespace {

struct CliTest : ::testing::Test {
    ScratchFolder folder;
    std::string song = folder.file("SMALL.SNG");

    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(std::string(TAVELO_BINARY_DIR) + "/tavelo-cli"));
        SongState s;
        s.giveTrack(0, 0, {record(0x90, kBarOne, 60, 100), record(0x80, kBarOne + 96, 60, 0),
                           record(kStatusSysex, kBarOne + 128, 0x41, 0x10), EventRecord{{0x42, 0xF7, 0, 0, 0, 0}}});
        s.giveTrack(kParallelPattern, 23, {record(kStatusText, kBarOne + 768, 'H', 'i'),
                                           EventRecord{{' ', 't', 'h', 'e', 'r', 'e'}}, EventRecord{}});
        ASSERT_TRUE(saveSongFile(s.state, s.timebase, s.values, song.c_str()).done);
    }
};

TEST_F(CliTest, DumpPrintsEveryEventInChainOrderThenTheConductorChains) {
    CliRun run = runCli("dump " + song);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output,
              "1\t1\t3072\t   1  1  1  1\t90\t60\t100\n"
              "1\t1\t3168\t   1  1  3  1\t80\t60\t0\n"
              "1\t1\t3200\t   1  1  3 33\tF0\t65\t16\tF0 41 10 42 F7\n"
              "17\t24\t3840\t   2  1  1  1\tF3\t72\t105\tHi there\n"
              "tempo\t0\t  -3  1  1  1\t120\t0\n"
              "signature\t3072\t   1  1  1  1\t4\t4\n");
}

TEST_F(CliTest, ConvertSongToSongKeepsEveryByte) {
    std::string copy = folder.file("copy.sng");
    CliRun run = runCli("convert " + song + " " + copy);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(readBytes(copy), readBytes(song));
}

// Through a MIDI file and back, the notes of the chosen pattern survive.
TEST_F(CliTest, ConvertSongToMidiAndBack) {
    std::string midi = folder.file("P1.MID");
    std::string back = folder.file("BACK.SNG");
    CliRun run = runCli("convert " + song + " " + midi + " --pattern 1");
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<uint8_t> bytes = readBytes(midi);
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "MThd");
    run = runCli("convert " + midi + " " + back);
    ASSERT_EQ(run.status, 0) << run.output;
    run = runCli("dump " + back);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("\t3072\t   1  1  1  1\t90\t60\t100\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\t3168\t   1  1  3  1\t80\t60\t0\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("F0 41 10 42 F7"), std::string::npos) << run.output;
}

TEST_F(CliTest, FailuresExitWithTheMessage) {
    std::string foreign = folder.file("FOREIGN.SNG");
    writeBytes(foreign, {1, 2, 3, 4, 5, 6});
    const struct {
        std::string arguments;
        int status;
        const char* output;
    } cases[] = {
        {"dump " + foreign, 1, "No TAVELO file!\n"},
        {"convert " + foreign + " " + folder.file("X.SNG"), 1, "No TAVELO file!\n"},
        {"convert " + song + " " + folder.file("missing/X.SNG"), 1, "Invalid file handle!!\n"},
        {"convert " + song + " " + folder.file("X.TXT"), 2, nullptr},
        {"convert " + song + " " + folder.file("X.MID") + " --pattern 18", 2, nullptr},
        {"convert " + song + " " + folder.file("X.MID") + " --pattern 3", 1, "No data in this pattern!\n"},
        {"frobnicate", 2, nullptr},
    };
    for (const auto& c : cases) {
        CliRun run = runCli(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        if (c.output) {
            EXPECT_EQ(run.output, c.output) << c.arguments;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(folder.file("X.SNG")));
}

}  // namespace

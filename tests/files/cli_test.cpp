/*
 * Runs the built tavelo-cli binary on a small song. It checks dump's exact text, byte-identical
 * song copies, the trip through a MIDI file, the message and exit status of each failure, an
 * output that cannot be written, and how files are recognised. Input files are known by their
 * first bytes and output files by their extension. SetUp writes the song into a scratch folder
 * before each test, and every other file is made from it or written by hand in the same folder.
 */
#include <cstdio>
#include <cstring>
#include <optional>

#include "files/song_file.h"
#include "tests/files/song_fixture.h"
#include "tests/support/cli_run.h"

namespace {

struct CliTest : ::testing::Test {
    ScratchFolder folder;
    std::string song = folder.file("SMALL.SNG");

    void SetUp() override {
        // Without the built binary every run would fail for that reason alone, so the test stops
        // here with the plainer cause.
        ASSERT_TRUE(std::filesystem::exists(std::string(TAVELO_BINARY_DIR) + "/tavelo-cli"));
        SongState s;
        // The sysex continues into a following record holding 0x42 and 0xF7, which dump joins into
        // the five bytes F0 41 10 42 F7.
        s.giveTrack(0, 0, {record(0x90, kBarOne, 60, 100), record(0x80, kBarOne + 96, 60, 0),
                           record(kStatusSysex, kBarOne + 128, 0x41, 0x10), EventRecord{{0x42, 0xF7, 0, 0, 0, 0}}});
        // The text starts in the first record, continues in the next and is followed by a default
        // record. Dump prints it as pattern 17, track 24, with "Hi there" joined.
        s.giveTrack(kParallelPattern, 23, {record(kStatusText, kBarOne + 768, 'H', 'i'),
                                           EventRecord{{' ', 't', 'h', 'e', 'r', 'e'}}, EventRecord{}});
        ASSERT_TRUE(saveSongFile(s.state, s.timebase, s.values, song.c_str()).done);
    }
};

// Bar 1 sits at tick 3072, four 768-tick bars after tick 0, so the tempo event at tick 0 prints as
// bar -3. Ticks 3168 and 3200, 96 and 128 after bar 1, print as "1 3 1" and "1 3 33". The data
// bytes print in decimal, so 0x41 0x10 shows as 65 16 and 'H' 'i' as 72 105.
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
    // A song converted to a song must come out identical to the file saveSongFile wrote.
    EXPECT_EQ(readBytes(copy), readBytes(song));
}

// Through a MIDI file and back, the notes of the chosen pattern survive.
TEST_F(CliTest, ConvertSongToMidiAndBack) {
    std::string midi = folder.file("P1.MID");
    std::string back = folder.file("BACK.SNG");
    // --pattern 1 chooses which pattern goes into the MIDI file, so only pattern 1's events are
    // looked for on the way back.
    CliRun run = runCli("convert " + song + " " + midi + " --pattern 1");
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<uint8_t> bytes = readBytes(midi);
    ASSERT_GE(bytes.size(), 4u);
    // A Standard MIDI File begins with the MThd header chunk id.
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
    std::string damaged = folder.file("DAMAGED.SNG");
    std::vector<uint8_t> cut = readBytes(song);
    // Half of a valid song must be reported as ending too early instead of being read.
    cut.resize(cut.size() / 2);
    writeBytes(damaged, cut);
    const struct {
        std::string arguments;
        int status;
        // nullopt means only the status and the final newline are checked.
        std::optional<std::string> output;
    } cases[] = {
        {"dump " + damaged, 1, "Can't load!\nThe file is damaged: it ends too early.\n"},
        {"dump " + foreign, 1,
         "Not a song or MIDI file: " + foreign +
             " (it starts neither as a song file nor as a Standard or RIFF MIDI file)\n"},
        {"dump " + folder.file("NONE.SNG"), 1, "Can't open " + folder.file("NONE.SNG") + ": No such file or directory\n"},
        {"convert " + foreign + " " + folder.file("X.SNG"), 1, std::nullopt},
        {"convert " + folder.path.string() + " " + folder.file("X.SNG"), 1,
         "Can't open " + folder.path.string() + ": Is a directory\n"},
        {"play " + folder.file("NONE.SNG") + " --port-a no-such-device", 1,
         "Can't open " + folder.file("NONE.SNG") + ": No such file or directory\n"},
        {"convert " + song + " " + folder.file("missing/X.SNG"), 1,
         "Invalid file handle!!\n" + folder.file("missing/X.SNG") + ": No such file or directory\n"},
        {"convert " + song + " " + folder.file("X.TXT"), 2,
         "Can't convert " + song + " to " + folder.file("X.TXT") +
             ": write a song file (.SNG) or a MIDI file (.MID, .MIDI, .SMF, .KAR)\n"},
        {"convert " + song + " " + folder.file("X.MID") + " --pattern 18", 2, std::nullopt},
        {"convert " + song + " " + folder.file("X.MID") + " --pattern 3", 1, "No data in this pattern!\n"},
        {"frobnicate", 2, std::nullopt},
        {"", 2, std::nullopt},
    };
    for (const auto& c : cases) {
        CliRun run = runCli(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        if (c.output) {
            EXPECT_EQ(run.output, *c.output) << c.arguments;
        }
        // Every message, the usage text too, ends its line.
        ASSERT_FALSE(run.output.empty()) << c.arguments;
        EXPECT_EQ(run.output.back(), '\n') << c.arguments;
    }
    // Neither failed convert to X.SNG may leave that file behind.
    EXPECT_FALSE(std::filesystem::exists(folder.file("X.SNG")));
}

// A command's output that cannot be written (a full disk) fails the command, whatever it printed.
TEST_F(CliTest, OutputThatCannotBeWrittenIsAFailure) {
    for (const std::string arguments : {"dump " + song, std::string("--help"), std::string("--version"),
                                        std::string("convert --help")}) {
        const CliRun run =
            runCommand(std::string(TAVELO_BINARY_DIR) + "/tavelo-cli " + arguments + " 2>&1 >/dev/full");
        EXPECT_EQ(run.status, 1) << arguments;
        EXPECT_EQ(run.output, "Can't write the output: No space left on device\n") << arguments;
    }
}

// A file is read by what it holds, whatever its name says; the name of a file to write
// chooses between a song file and a Standard MIDI File.
TEST_F(CliTest, FilesAreKnownByTheirFirstBytes) {
    std::string midi = folder.file("P1.MID");
    ASSERT_EQ(runCli("convert " + song + " " + midi + " --pattern 1").status, 0);
    const std::vector<uint8_t> smf = readBytes(midi);
    // The same file wrapped in the "data" chunk of a RIFF MIDI file.
    std::vector<uint8_t> riff;
    // Each RIFF chunk header is a four-character id followed by its size as four little-endian
    // bytes.
    auto put = [&riff](const char* id, uint32_t size) {
        for (int i = 0; i < 4; ++i) riff.push_back(uint8_t(id[i]));
        for (int shift = 0; shift < 32; shift += 8) riff.push_back(uint8_t(size >> shift));
    };
    // The RIFF size counts the RMID form type (4 bytes), the data chunk header (8) and the SMF
    // bytes.
    put("RIFF", uint32_t(4 + 8 + smf.size()));
    riff.insert(riff.end(), {'R', 'M', 'I', 'D'});
    put("data", uint32_t(smf.size()));
    riff.insert(riff.end(), smf.begin(), smf.end());

    const struct {
        const char* name;
        const std::vector<uint8_t>* bytes;
    } inputs[] = {
        {"SONG.KAR", &smf}, {"song.midi", &smf}, {"Song.Smf", &smf},
        {"SONG.RMI", &riff}, {"NOEXTENSION", &smf}, {"SONG.MID", &riff},
    };
    for (const auto& input : inputs) {
        std::string path = folder.file(input.name);
        writeBytes(path, *input.bytes);
        CliRun run = runCli("dump " + path);
        EXPECT_EQ(run.status, 0) << input.name << ": " << run.output;
        EXPECT_NE(run.output.find("\t3072\t   1  1  1  1\t90\t60\t100\n"), std::string::npos) << input.name;
    }

    std::string songNamedMidi = folder.file("REALLY_A_SONG.MID");
    // Song bytes under a .MID name must still be read as a song, text track included.
    writeBytes(songNamedMidi, readBytes(song));
    CliRun run = runCli("dump " + songNamedMidi);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Hi there"), std::string::npos) << "a song file keeps its text tracks";

    // The extension chooses MIDI output whatever its letter case, so out.midi writes an SMF just
    // as OUT.KAR does.
    for (const char* name : {"OUT.KAR", "out.midi", "OUT.SMF"}) {
        std::string out = folder.file(name);
        run = runCli("convert " + folder.file("SONG.RMI") + " " + out);
        ASSERT_EQ(run.status, 0) << name << ": " << run.output;
        std::vector<uint8_t> written = readBytes(out);
        ASSERT_GE(written.size(), 4u);
        EXPECT_EQ(std::string(written.begin(), written.begin() + 4), "MThd") << name;
    }
}

}  // namespace

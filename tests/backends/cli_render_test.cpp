#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/midi/synth/synth_backend.h"
#include "tests/files/song_fixture.h"
#include "tests/support/cli_run.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t little32(const Bytes& b, size_t at) {
    return b[at] | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// One note a second after bar 1 (two beats at 120 bpm), as a format 0 MIDI file.
Bytes oneNoteMidiFile() {
    const Bytes events{0x83, 0x00, 0x90, 60, 100,  // delta 384: note on
                       0x81, 0x40, 0x80, 60, 0,    // delta 192: note off
                       0x00, 0xFF, 0x2F, 0x00};
    Bytes file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 192, 'M', 'T', 'r', 'k', 0, 0, 0, uint8_t(events.size())};
    file.insert(file.end(), events.begin(), events.end());
    return file;
}

// ONE.MID of oneNoteMidiFile and the song converted from it, ONE.SNG, in the folder.
void writeOneNoteSong(const ScratchFolder& folder, std::string& song) {
    song = folder.file("ONE.SNG");
    writeBytes(folder.file("ONE.MID"), oneNoteMidiFile());
    ASSERT_EQ(runCli("convert " + folder.file("ONE.MID") + " " + song).status, 0);
}

// The engine runs on a simulated clock in long stretches; each message must still sound
// from the sample of its stamp: the note's tick time plus the output latency.
TEST(CliRender, NoteSoundsFromItsTimeInTheWaveFile) {
    if (access(midi::synth::kDefaultSoundFont, R_OK) != 0) GTEST_SKIP() << "no General MIDI SoundFont installed";
    ScratchFolder folder;
    std::string song;
    ASSERT_NO_FATAL_FAILURE(writeOneNoteSong(folder, song));
    const std::string wav = folder.file("ONE.WAV");
    ASSERT_EQ(runCli("render " + song + " " + wav).status, 0);

    const Bytes file = readBytes(wav);
    ASSERT_GT(file.size(), 44u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
    EXPECT_EQ(little32(file, 24), 44100u);
    EXPECT_EQ(little32(file, 40), file.size() - 44) << "data size in the header";
    const size_t frames = (file.size() - 44) / 4;
    long first = -1;
    for (size_t i = 0; i < frames && first < 0; ++i) {
        const int16_t left = int16_t(file[44 + i * 4] | file[45 + i * 4] << 8);
        if (left > 8 || left < -8) first = long(i);
    }
    const long due = (1000 + 20) * 44100 / 1000;  // one second in, plus the output latency
    ASSERT_GE(first, 0) << "the note sounds";
    EXPECT_GE(first, due);
    EXPECT_LT(first, due + 64 + 64) << "to FluidSynth's block of 64 samples and the attack";
    // After the last event at 1.5 s two seconds ring out; the engine runs in tenths of a
    // second, which may add one to the end and round the tail (with the latency) up to 2.1 s.
    EXPECT_GE(frames, size_t((1500 + 2000) * 44.1));
    EXPECT_LE(frames, size_t((1500 + 100 + 2100) * 44.1));
}

// The song is read whole before OUT is touched, OUT is never the song itself, and a render
// that fails on the way (here a file size limit, as a full disk) leaves an existing OUT as it
// was and no temporary file beside it.
TEST(CliRender, AFailedRenderLeavesTheSongAndAnExistingOutputAsTheyWere) {
    if (access(midi::synth::kDefaultSoundFont, R_OK) != 0) GTEST_SKIP() << "no General MIDI SoundFont installed";
    ScratchFolder folder;
    std::string song;
    ASSERT_NO_FATAL_FAILURE(writeOneNoteSong(folder, song));
    const std::string kept = folder.file("KEEP.WAV");
    const Bytes songBytes = readBytes(song);
    const Bytes keptBytes(200000, 0x5A);
    writeBytes(kept, keptBytes);

    const std::string cli = std::string(TAVELO_BINARY_DIR) + "/tavelo-cli";
    const struct {
        std::string commandLine;
        int status;
        std::string message;
    } cases[] = {
        {cli + " render " + song + " " + song, 2, "into itself"},
        {cli + " render " + song + " " + (folder.path / "." / "ONE.SNG").string(), 2, "into itself"},
        {cli + " render " + folder.file("MISSING.SNG") + " " + kept, 1, "No such file or directory"},
        {"bash -c \"trap '' XFSZ; ulimit -f 64; " + cli + " render " + song + " " + kept + "\"", 1, "File too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandLine);
        const CliRun run = runCommand(c.commandLine + " 2>&1");
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_EQ(readBytes(song), songBytes);
        EXPECT_EQ(readBytes(kept), keptBytes);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), 3) << "no temporary file left";
    }
}

}  // namespace

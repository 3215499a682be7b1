#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_song.h"
#include "tests/files/cli_apply_fixture.h"
#include "tests/files/song_fixture.h"
#include "tests/midi/midi_test_support.h"
#include "tests/support/cli_run.h"
#include "tests/support/event_list.h"

namespace {

// Notes on key 60 + pitchOffset, `delta` ticks apart, with running status: note-on, note-off
// (a note-on of velocity 0), note-on again, and so on. `events` events in all.
Bytes denseNotes(uint32_t events, uint8_t pitchOffset = 0, uint8_t delta = 1) {
    Bytes out = {0x00, 0x90, uint8_t(60 + pitchOffset), 100};
    for (uint32_t i = 1; i < events; ++i) out.insert(out.end(), {delta, uint8_t(60 + pitchOffset), uint8_t(i % 2 ? 0 : 100)});
    return out;
}

// The events denseNotes gives, as the song holds them.
Evs denseEvents(uint32_t events, uint8_t pitchOffset = 0) {
    Evs out;
    out.reserve(events);
    for (uint32_t i = 0; i < events; ++i) out.push_back({0x90, kBarOne + i, uint8_t(60 + pitchOffset), uint8_t(i % 2 ? 0 : 100)});
    return out;
}

struct CliWholeLoadTest : CliApplyFixture {
    std::string midi(const std::string& name, const Bytes& bytes) {
        const std::string path = folder.file(name);
        writeBytes(path, bytes);
        return path;
    }
};

// A file read in part is a failure for every command that reads one: the message, status 1,
// and no OUT.
TEST_F(CliWholeLoadTest, APartialLoadFailsAndWritesNothing) {
    // A note in bar 1 and one after the last position a song holds (delta beyond 0xFF000 ticks).
    const std::string late = midi("LATE.MID", smf(0, kTicksPerQuarter,
                                                  {{0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x81, 0xC0, 0x80, 0x00, 0x90, 62, 100}}));
    Bytes manyChunks = smfHeader(1, 70, kTicksPerQuarter) + smfChunk({});
    for (int k = 0; k < 69; ++k) manyChunks = manyChunks + smfChunk({0x00, 0xB0, 7, uint8_t(k)});
    const std::string many = midi("MANY.MID", manyChunks);
    const std::string full = midi("FULL.MID", smf(0, kTicksPerQuarter, {denseNotes(12000)}));
    const std::string pastLast = "Some events lie after the last position a song can hold and are not loaded!\n";
    const std::string tooBig = "File to big! Loading is incomplete!\nThe event pool of 10 thousand events is full";
    const std::string maximum = "Some tracks are not loaded!\nMaximum is 64!\n";
    const struct {
        std::string command;
        std::string message;
    } cases[] = {
        {"convert " + late + " " + out, pastLast},
        {"apply " + late + " " + out + " check-track", pastLast},
        {"dump " + late, pastLast},
        {"convert " + many + " " + out, maximum},
        {"apply " + many + " " + out + " check-track", maximum},
        {"convert " + full + " " + out + " --memory 10", tooBig},
        {"apply --memory 9 " + full + " " + out + " check-track", tooBig},
        {"dump " + full + " --memory 10", tooBig},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(out);
        const CliRun run = runCli(c.command);
        EXPECT_EQ(run.status, 1) << c.command << "\n" << run.output.substr(0, 500);
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.command << "\n" << run.output.substr(0, 500);
        EXPECT_FALSE(std::filesystem::exists(out)) << c.command;
        EXPECT_EQ(run.output.find("\t90\t"), std::string::npos) << "no event printed: " << c.command;
    }
    // The same file converts whole in a pool given room.
    const CliRun roomy = runCli("convert " + full + " " + out + " --memory 20");
    ASSERT_EQ(roomy.status, 0) << roomy.output;
    EXPECT_EQ(songEvents(out, 2)[std::make_pair(0, 0)], denseEvents(12000));
}

// Beyond the window's largest pool (50 segments, 512 000 events): without --memory the pool
// fits the file, and every event arrives.
TEST_F(CliWholeLoadTest, AFileLargerThanTheProgramsPoolConvertsWhole) {
    constexpr uint32_t kPerTrack = 330000;
    const std::string big = midi("BIG.MID", smf(1, kTicksPerQuarter, {{}, denseNotes(kPerTrack), denseNotes(kPerTrack, 2)}));
    const CliRun run = runCli("convert " + big + " " + out);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
    auto song = songEvents(out, 2 * kPerTrack / (kRecordsPerBlock * kBlocksPerSegment) + 8);
    EXPECT_EQ(song[std::make_pair(0, 0)], denseEvents(kPerTrack));
    EXPECT_EQ(song[std::make_pair(0, 1)], denseEvents(kPerTrack, 2));
    EXPECT_EQ(song.size(), 4u);  // the two tracks, the tempo and the signature track
}

// One track chunk of more events than a track can count is refused by name, not cut.
TEST_F(CliWholeLoadTest, ATrackLongerThanATrackCanHoldIsRefused) {
    const std::string longTrack = midi("LONG.MID", smf(0, kTicksPerQuarter, {denseNotes(kMaxChainBlocks * kRecordsPerBlock, 0, 0)}));
    const CliRun run = runCli("convert " + longTrack + " " + out);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("A track of the file holds more events than one track can (65535 blocks of 32)!\n"),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace

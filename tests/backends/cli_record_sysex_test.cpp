#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "files/song_file.h"
#include "platform/midi/jack/peer/jack_test_client.h"
#include "tests/files/song_fixture.h"
#include "tests/support/cli_run.h"

namespace {

// `tavelo-cli record` from a JACK client that sends one system-exclusive dump longer than
// all sixteen input buffers: the command must give every returned buffer back, or the dump
// stalls, its end is lost and the recording is refused as incomplete.
TEST(CliRecordSysex, DumpLongerThanAllInputBuffersIsRecordedWhole) {
    const std::string cli = std::string(TAVELO_BINARY_DIR) + "/tavelo-cli";
    if (!std::filesystem::exists(cli)) GTEST_SKIP() << "tavelo-cli not built";
    JackTestClient peer;
    if (!peer.ready()) GTEST_SKIP() << "no JACK server reachable";
    const std::string out = (std::filesystem::temp_directory_path() / "tavelo_record_sysex.sng").string();
    std::filesystem::remove(out);

    std::vector<uint8_t> dump{0xF0, 0x7D};
    while (dump.size() < 40000) dump.push_back(uint8_t(dump.size() % 128));
    dump.push_back(0xF7);

    RunningCommand record(cli + " record " + out + " --input " + peer.outPortName() + " --seconds 4");
    // The command says so once its input is open and recording runs.
    ASSERT_TRUE(record.readUntil("Recording from")) << record.output();
    // A JACK MIDI buffer holds about a kilobyte: the dump goes out in pieces, one a period.
    constexpr size_t kPiece = 512;
    for (size_t at = 0; at < dump.size(); at += kPiece)
        peer.play(std::vector<uint8_t>(dump.begin() + long(at), dump.begin() + long(std::min(at + kPiece, dump.size()))));
    const CliRun run = record.finish();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("SYSEX recorded!\n" + std::to_string(dump.size()) + " bytes in 1 chunks"),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(std::filesystem::exists(out));
    std::filesystem::remove(out);
}

// A dump cut off by a note (no 0xF7) neither silences the input nor costs the take: the notes
// before and after it are stored, and the command succeeds only when the take was stored.
TEST(CliRecordSysex, ACutOffDumpKeepsTheNotesAroundIt) {
    const std::string cli = std::string(TAVELO_BINARY_DIR) + "/tavelo-cli";
    if (!std::filesystem::exists(cli)) GTEST_SKIP() << "tavelo-cli not built";
    JackTestClient peer;
    if (!peer.ready()) GTEST_SKIP() << "no JACK server reachable";
    ScratchFolder folder;
    const std::string out = folder.file("CUTOFF.SNG");

    RunningCommand record(cli + " record " + out + " --input " + peer.outPortName() + " --seconds 3");
    ASSERT_TRUE(record.readUntil("Recording from")) << record.output();
    const std::vector<std::vector<uint8_t>> played = {
        {0x90, 60, 100}, {0x80, 60, 0}, {0xF0, 0x7D, 1, 2, 3}, {0x90, 62, 100},
        {0x80, 62, 0},   {0x90, 64, 100}, {0x80, 64, 0}};
    for (const auto& bytes : played) {
        peer.play(bytes);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const CliRun run = record.finish();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("incomplete"), std::string::npos) << run.output;

    SongState song;
    ASSERT_TRUE(loadSongFile(song.state, song.timebase, song.values, out.c_str()).done);
    std::vector<int> keys;
    for (EventRecord* p = song.slot(0, 0).firstEvent; p && !isChainEnd(p); p = nextEvent(song.state, p))
        if (isNoteOn(p)) keys.push_back(p->data1());
    EXPECT_EQ(keys, (std::vector<int>{60, 62, 64}));
}

}  // namespace

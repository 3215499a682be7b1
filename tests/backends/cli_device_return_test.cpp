/*
 * Runs the built command-line player against a JACK test client that acts as the receiving
 * synthesizer port. Mid-song it destroys and recreates that client to show that playback reaches
 * the port again under the same name. A generated eight-second MIDI file is converted to the song
 * format by the command and played in a child process whose output is read through a pipe. Arrival
 * is judged by polling the client's received messages for note-ons. The test is skipped when the
 * binary is missing or no JACK server answers.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/midi/jack/peer/jack_test_client.h"
#include "tests/files/song_fixture.h"

namespace {

// Notes every 48 ticks (125 ms at 120 bpm) for eight seconds, as a format 0 MIDI file.
std::vector<uint8_t> steadyNotesMidiFile() {
    std::vector<uint8_t> events;
    // The first note-on has delta 0, so notes start at once. Each later one waits 24 ticks after
    // the previous note-off, which gives the 48-tick spacing.
    for (int i = 0; i < 64; ++i)
        events.insert(events.end(), {uint8_t(i ? 24 : 0), 0x90, 60, 100, 24, 0x80, 60, 0});
    events.insert(events.end(), {0x00, 0xFF, 0x2F, 0x00});
    const uint32_t size = uint32_t(events.size());
    // Header chunk of length 6: format 0, one track, 192 ticks a quarter. The track length
    // follows, big-endian.
    std::vector<uint8_t> file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 192, 'M', 'T', 'r', 'k',
                              uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)};
    file.insert(file.end(), events.begin(), events.end());
    return file;
}

size_t noteOns(const JackTestClient& peer) {
    size_t n = 0;
    // Only channel-1 note-ons with nonzero velocity count, so a note-on of velocity 0 used as a
    // note-off is not counted.
    for (const JackTestClient::Received& r : peer.received()) n += r.bytes.size() == 3 && r.bytes[0] == 0x90 && r.bytes[2];
    return n;
}

bool waitForNotes(const JackTestClient& peer, size_t count) {
    // Polls every 10 ms for at most 300 rounds, about three seconds, then gives the final count's
    // verdict.
    for (int i = 0; i < 300 && noteOns(peer) < count; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return noteOns(peer) >= count;
}

// The synthesizer port chosen for `tavelo-cli play` goes away for a second (its program
// restarts) and comes back under the same name: the song goes on into it, no restart.
TEST(CliPlayDeviceReturn, AReceiverThatLeavesAndComesBackGetsNotesAgain) {
    const std::string cli = std::string(TAVELO_BINARY_DIR) + "/tavelo-cli";
    if (!std::filesystem::exists(cli)) GTEST_SKIP() << "tavelo-cli not built";
    JackTestClient::silenceJackMessages();
    auto peer = std::make_unique<JackTestClient>();
    if (!peer->ready()) GTEST_SKIP() << "no JACK server reachable";
    // Kept so it can be compared with the name the recreated client gets.
    const std::string port = peer->inPortName();
    ScratchFolder folder;
    const std::string mid = folder.file("STEADY.MID"), song = folder.file("STEADY.SNG");
    writeBytes(mid, steadyNotesMidiFile());
    ASSERT_EQ(std::system((cli + " convert " + mid + " " + song + " >/dev/null 2>&1").c_str()), 0);

    // 2>&1 sends the player's errors into the pipe too, so failed checks can print them.
    FILE* pipe = popen((cli + " play " + song + " --port-a " + port + " 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char line[4096];
    while (output.find("Playing") == std::string::npos && std::fgets(line, sizeof line, pipe)) output += line;
    EXPECT_TRUE(waitForNotes(*peer, 3)) << output;

    // Destroying the client removes its port while the song is still playing; after a second a new
    // client with a new port is made.
    peer.reset();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    peer = std::make_unique<JackTestClient>();
    ASSERT_TRUE(peer->ready());
    ASSERT_EQ(peer->inPortName(), port) << "back under the same name";
    EXPECT_TRUE(waitForNotes(*peer, 3)) << "the song goes on into the port that came back";

    // Reads to end of file, which comes when the song ends and the player exits; pclose then
    // reports its exit status, expected to be 0.
    size_t n;
    while ((n = std::fread(line, 1, sizeof line, pipe)) > 0) output.append(line, n);
    EXPECT_EQ(pclose(pipe), 0) << output;
}

}  // namespace

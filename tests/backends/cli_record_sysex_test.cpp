#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/midi/jack/peer/jack_test_client.h"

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

    const std::string command = cli + " record " + out + " --input " + peer.outPortName() + " --seconds 4 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char line[4096];
    // The command says so once its input is open and recording runs.
    while (output.find("Recording from") == std::string::npos && std::fgets(line, sizeof line, pipe)) output += line;
    ASSERT_NE(output.find("Recording from"), std::string::npos) << output;
    // A JACK MIDI buffer holds about a kilobyte: the dump goes out in pieces, one a period.
    constexpr size_t kPiece = 512;
    for (size_t at = 0; at < dump.size(); at += kPiece)
        peer.play(std::vector<uint8_t>(dump.begin() + long(at), dump.begin() + long(std::min(at + kPiece, dump.size()))));
    size_t n;
    while ((n = std::fread(line, 1, sizeof line, pipe)) > 0) output.append(line, n);
    EXPECT_EQ(pclose(pipe), 0) << output;
    EXPECT_NE(output.find("SYSEX recorded!\n" + std::to_string(dump.size()) + " bytes in 1 chunks"), std::string::npos)
        << output;
    EXPECT_TRUE(std::filesystem::exists(out));
    std::filesystem::remove(out);
}

}  // namespace

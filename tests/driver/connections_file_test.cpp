/*
 * Stores own-port and peer name pairs with writeConnections and reads them back with
 * readConnections. A read replaces the list's contents. A missing file fails the read and leaves
 * the list empty, and a write into a missing folder fails. Damaged lines are dropped one at a time
 * while the rest of the file is still read, and the number of entries read is capped at
 * kMaxRememberedConnections.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "driver/connections_file.h"
#include "tests/files/song_fixture.h"

namespace {

using Connections = std::vector<midi::PortConnection>;

std::vector<std::string> lines(const Connections& connections) {
    std::vector<std::string> result;
    for (const auto& c : connections) result.push_back(c.ownPort + "=" + c.peer);
    return result;
}

TEST(ConnectionsFile, WrittenConnectionsReadBack) {
    ScratchFolder folder;
    const std::string path = folder.file("TAVELO.CON");
    // The peer is kept whole after the first '=', including spaces and a further '=', and two
    // entries may share an own port.
    const Connections written{{"port_a", "fluidsynth:midi_00"},
                              {"port_a", "a2j:USB MIDI Interface [20] (playback): USB MIDI Interface MIDI 1"},
                              {"input", "keys:out = with an equals sign"}};
    ASSERT_TRUE(writeConnections(path, written));
    Connections read{{"x", "y"}};
    ASSERT_TRUE(readConnections(path, read));
    EXPECT_EQ(lines(read), lines(written));
    EXPECT_FALSE(readConnections(folder.file("none"), read));
    EXPECT_TRUE(read.empty());
    EXPECT_FALSE(writeConnections(folder.file("no/such/folder/TAVELO.CON"), written));
}

// The file is untrusted: what is not a plain line of a known form is skipped, never cut to
// something else, and only so many lines are read.
TEST(ConnectionsFile, DamagedLinesAreSkipped) {
    ScratchFolder folder;
    const std::string path = folder.file("TAVELO.CON");
    // A peer of kProductNameLength - 1 characters is the longest that is kept; one character more
    // drops the whole line.
    const std::string longest(kProductNameLength - 1, 'n');
    const struct {
        std::string text;
        std::vector<std::string> read;
    } cases[] = {
        {"port_a=synth:in\r\nport_b=synth:in2\n", {"port_a=synth:in", "port_b=synth:in2"}},
        {"no equals sign\n=synth:in\nport_a=\n", {}},
        {"Port_A=synth:in\nport a=synth:in\n" + std::string(40, 'p') + "=synth:in\n", {}},
        {"port_a=" + longest + "\nport_a=" + longest + "x\n", {"port_a=" + longest}},
        {std::string("port_a=syn\0th:in\nport_b=tab\there\n", 33) + "input=ok:port", {"input=ok:port"}},
        {std::string("\xff\xfe\x00\x01", 4), {}},
    };
    for (const auto& c : cases) {
        std::ofstream(path, std::ios::binary) << c.text;
        Connections read;
        ASSERT_TRUE(readConnections(path, read));
        EXPECT_EQ(lines(read), c.read) << c.text;
    }

    std::ofstream file(path, std::ios::binary);
    for (int i = 0; i < 1000; ++i) file << "port_a=client:port " << i << "\n";
    file.close();
    Connections read;
    ASSERT_TRUE(readConnections(path, read));
    ASSERT_EQ(read.size(), kMaxRememberedConnections) << "no more than can be remembered";
    // The first kMaxRememberedConnections lines are kept in file order and the rest are ignored.
    EXPECT_EQ(read.back().peer, "client:port " + std::to_string(kMaxRememberedConnections - 1));
}

}  // namespace

// tavelo-cli following and leading the JACK transport, with another client on the same
// server (tests/jack_transport/transport_peer.py, through python3-jack-client) moving and
// reading the transport and listening to the song on its MIDI input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/cli_run.h"

namespace {

// `launcher` goes before the peer's command line (the environment and pw-jack for PipeWire).
CliRun runPeer(const std::string& scenario, const std::string& launcher = "") {
    const std::string work = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                             "/tavelo-transport-" + scenario + "-" + std::to_string(getpid());
    const CliRun run = runCommand(launcher + "/usr/bin/python3 " + std::string(TAVELO_SOURCE_DIR) +
                                  "/tests/jack_transport/transport_peer.py " + scenario + " " + TAVELO_BINARY_DIR +
                                  "/tavelo-cli " + work + " 2>&1");
    std::filesystem::remove_all(work);
    return run;
}

bool needsKlick(const std::string& scenario) { return scenario.starts_with("klick"); }

void expectPeerContent(const CliRun& run) {
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("ok   "), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("FAIL"), std::string::npos) << run.output;
}

class TransportPeerTest : public ::testing::TestWithParam<const char*> {};

// follow: the command's Play starts the transport; the peer's stop, locate (to a bar beyond
// a tempo change, found through the tempo track) and start, and a locate while rolling, stop,
// place and start the song. lead: the peer reads bar, beat, tick, tempo, signature and state
// in every cycle while the song plays through a tempo and a meter change, from the master's
// first answer to the stop at the song's end. klick: klick leads at 120 and the command
// follows a click song, from the third beat within 1 ms of klick's clicks. klick_master:
// asked to lead beside klick as master, the command leaves it the timebase, says so once and
// follows. taken: another client takes the timebase from the leading command, which says so
// once, follows on and leaves the transport rolling at its song's end. lead_start: leading,
// the transport rolls from time 0, the frame of the song's first tick, and the first note goes
// out at that frame (three starts). klick_follows: klick following the transport the command
// leads clicks the first downbeat with the song's first note.
TEST_P(TransportPeerTest, PeerSeesAndHearsTheSongMoveWithTheTransport) {
    if (needsKlick(GetParam()) && access("/usr/bin/klick", X_OK) != 0) GTEST_SKIP() << "klick is not installed";
    expectPeerContent(runPeer(GetParam()));
}

// The same through PipeWire's JACK library (pw-jack), on a headless PipeWire server of the
// suite's own (scripts/pipewire_server.sh).
class PipeWireTransportPeerTest : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite() {
        server = runCommand(std::string(TAVELO_SOURCE_DIR) + "/scripts/pipewire_server.sh start 2>&1");
    }
    static void TearDownTestSuite() { runCommand(std::string(TAVELO_SOURCE_DIR) + "/scripts/pipewire_server.sh stop 2>&1"); }
    static CliRun server;  // its output: the environment its clients take
};
CliRun PipeWireTransportPeerTest::server;

TEST_P(PipeWireTransportPeerTest, PeerSeesAndHearsTheSongMoveWithTheTransport) {
    if (server.status != 0) GTEST_SKIP() << "PipeWire cannot start here: " << server.output;
    if (needsKlick(GetParam()) && access("/usr/bin/klick", X_OK) != 0) GTEST_SKIP() << "klick is not installed";
    std::string environment;
    for (char c : server.output) environment += c == '\n' ? ' ' : c;
    expectPeerContent(runPeer(GetParam(), environment + "TRANSPORT_PEER_SERVER=pipewire pw-jack "));
}

// Only follow and lead (or off) follow the flag; anything else is a wrong argument.
TEST(TransportFlag, WrongValuesAreWrongArguments) {
    for (const char* arguments : {"play song.mid --jack-transport sideways", "play song.mid --jack-transport",
                                  "play song.mid --jack-transport Follow"})
        EXPECT_EQ(runCli(arguments).status, 2) << arguments;
}

INSTANTIATE_TEST_SUITE_P(Transport, TransportPeerTest, ::testing::Values("follow", "lead", "klick", "klick_master", "taken",
                                                                  "lead_start", "klick_follows"));
INSTANTIATE_TEST_SUITE_P(PipeWire, PipeWireTransportPeerTest, ::testing::Values("follow", "lead", "klick"));

}  // namespace

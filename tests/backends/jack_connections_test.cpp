#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "state/exports.h"
#include "platform/midi/jack/jack_backend.h"
#include "platform/midi/jack/peer/jack_ports_client.h"
#include "platform/midi/jack/peer/jack_test_client.h"
#include "tests/files/song_fixture.h"
#include "tests/support/library_on_ports.h"

namespace {

std::string fileText(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Another tool (as jack_connect) links the library's port B to a synthesizer whose port has
// a long name. The library remembers its ports' connections by whole name when it closes,
// and makes them again when it starts; a remembered port that is not there is kept for a
// later run, and damaged lines are skipped.
TEST(JackConnections, RememberedWhenClosingAndMadeAgainAtStart) {
    JackTestClient::silenceJackMessages();
    JackTestClient peer;
    if (!peer.ready()) GTEST_SKIP() << "no JACK server reachable";
    const JackPortsClient synth("remembered-synthesizer", {"MIDI input of a synthesizer with a long descriptive port name"}, {});
    ASSERT_TRUE(synth.ready());
    const std::string synthName = synth.receiverName(0);
    ASSERT_GT(synthName.size(), 64u);

    ScratchFolder folder;
    const std::string path = folder.file("TAVELO.CON");
    const std::string absent = "port_a=a synthesizer not started this time:midi in";
    std::ofstream(path) << absent << "\nno form at all\ninput=" << std::string(5000, 'x') << "\nport_b=\n"
                        << "Port_B=upper case:x\r\n";

    SequencerState& state = *GET_POINTER_TO_DLL_DATA();
    LibraryPorts ports{peer.inPortName(), peer.outPortName()};
    ports.connectionsPath = path;
    ASSERT_NO_FATAL_FAILURE(startLibraryOnPorts(state, ports));
    const std::string own = midi::jack::clientName();
    ASSERT_TRUE(peer.connect(own + ":port_b", synthName));
    CLEANUP_FUNC_IN_DLL();

    const std::string saved = fileText(path);
    for (const std::string& line : {"port_b=" + synthName, "port_a=" + peer.inPortName(), "input=" + peer.outPortName(), absent})
        EXPECT_NE(saved.find(line + "\n"), std::string::npos) << line << " in\n" << saved;
    EXPECT_EQ(saved.find("xxxxx"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("no form"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("upper case"), std::string::npos) << saved;

    ASSERT_TRUE(synth.disconnect(own + ":port_b", synthName));
    ASSERT_FALSE(synth.receiverConnectedTo(0, own + ":port_b"));
    ASSERT_NO_FATAL_FAILURE(startLibraryOnPorts(state, ports));
    EXPECT_TRUE(synth.receiverConnectedTo(0, own + ":port_b")) << "made again at start";
    CLEANUP_FUNC_IN_DLL();
    EXPECT_NE(fileText(path).find(absent + "\n"), std::string::npos) << "still remembered";
}

// A connection from one of the program's ports to another (port A into its own input, with
// thru on a key would play itself over and over) is never made from the file, and never
// saved, whoever made it.
TEST(JackConnections, ConnectionsBetweenTheProgramsOwnPortsAreRefused) {
    JackTestClient::silenceJackMessages();
    JackTestClient peer;
    if (!peer.ready()) GTEST_SKIP() << "no JACK server reachable";
    const std::string own = midi::jack::clientName();
    ASSERT_FALSE(own.empty());
    ScratchFolder folder;
    const std::string path = folder.file("TAVELO.CON");
    std::ofstream(path) << "port_a=" << own << ":input\nport_b=" << own << ":input\ninput=" << own << ":port_a\n";

    SequencerState& state = *GET_POINTER_TO_DLL_DATA();
    LibraryPorts ports{peer.inPortName()};
    ports.connectionsPath = path;
    ASSERT_NO_FATAL_FAILURE(startLibraryOnPorts(state, ports));
    EXPECT_TRUE(peer.connect(own + ":port_a", own + ":input")) << "not made from the file";
    EXPECT_TRUE(peer.connect(own + ":port_b", own + ":input")) << "not made from the file";
    CLEANUP_FUNC_IN_DLL();
    const std::string saved = fileText(path);
    EXPECT_EQ(saved.find(own + ":input"), std::string::npos) << saved;
    EXPECT_EQ(saved.find(own + ":port_a"), std::string::npos) << saved;
    EXPECT_NE(saved.find("port_a=" + peer.inPortName() + "\n"), std::string::npos) << saved;
}

// Two programs are connected to port B during the run. One quits: its connection stays
// remembered, as one absent at start would. The other's connection is undone while it runs
// on: that one is forgotten.
TEST(JackConnections, AConnectionToAProgramThatQuitIsKept) {
    JackTestClient::silenceJackMessages();
    JackTestClient peer;
    if (!peer.ready()) GTEST_SKIP() << "no JACK server reachable";
    auto quitting = std::make_unique<JackPortsClient>("quitting-synthesizer", std::vector<std::string>{"midi in"},
                                                      std::vector<std::string>{});
    const JackPortsClient staying("staying-synthesizer", {"midi in"}, {});
    ASSERT_TRUE(quitting->ready());
    ASSERT_TRUE(staying.ready());
    const std::string quitName = quitting->receiverName(0);
    ScratchFolder folder;
    const std::string path = folder.file("TAVELO.CON");

    SequencerState& state = *GET_POINTER_TO_DLL_DATA();
    LibraryPorts ports{peer.inPortName()};
    ports.connectionsPath = path;
    ASSERT_NO_FATAL_FAILURE(startLibraryOnPorts(state, ports));
    const std::string own = midi::jack::clientName();
    ASSERT_TRUE(peer.connect(own + ":port_b", quitName));
    ASSERT_TRUE(peer.connect(own + ":port_b", staying.receiverName(0)));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the library takes note
    ASSERT_TRUE(staying.disconnect(own + ":port_b", staying.receiverName(0)));
    quitting.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    CLEANUP_FUNC_IN_DLL();

    const std::string saved = fileText(path);
    EXPECT_NE(saved.find("port_b=" + quitName + "\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("staying-synthesizer"), std::string::npos) << saved;
    EXPECT_NE(saved.find("port_a=" + peer.inPortName() + "\n"), std::string::npos) << saved;
}

// Port A at no device, port B on a synthesizer: port B's device sits on port_b, not on the
// first free port. The next run sets both ports; each device is on its own port only, so
// port A's tracks never reach port B's instrument, and so it is remembered again.
TEST(JackConnections, EachPortKeepsItsOwnDeviceAcrossARestart) {
    JackTestClient::silenceJackMessages();
    const JackPortsClient synthA("synthesizer-of-port-a", {"midi in"}, {});
    const JackPortsClient synthB("synthesizer-of-port-b", {"midi in"}, {});
    if (!synthA.ready() || !synthB.ready()) GTEST_SKIP() << "no JACK server reachable";
    const std::string nameA = synthA.receiverName(0), nameB = synthB.receiverName(0);
    ScratchFolder folder;
    const std::string path = folder.file("TAVELO.CON");
    SequencerState& state = *GET_POINTER_TO_DLL_DATA();

    ASSERT_NO_FATAL_FAILURE(startLibraryOnPorts(state, {.connectionsPath = path, .portB = nameB}));
    std::string own = midi::jack::clientName();
    EXPECT_TRUE(synthB.receiverConnectedTo(0, own + ":port_b"));
    EXPECT_FALSE(synthB.receiverConnectedTo(0, own + ":port_a")) << "port B's device on port A's port";
    CLEANUP_FUNC_IN_DLL();

    ASSERT_NO_FATAL_FAILURE(startLibraryOnPorts(state, {.portA = nameA, .connectionsPath = path, .portB = nameB}));
    own = midi::jack::clientName();
    EXPECT_TRUE(synthA.receiverConnectedTo(0, own + ":port_a"));
    EXPECT_FALSE(synthA.receiverConnectedTo(0, own + ":port_b"));
    EXPECT_TRUE(synthB.receiverConnectedTo(0, own + ":port_b"));
    EXPECT_FALSE(synthB.receiverConnectedTo(0, own + ":port_a")) << "port A's tracks play on port B's instrument";
    CLEANUP_FUNC_IN_DLL();

    const std::string saved = fileText(path);
    EXPECT_NE(saved.find("port_a=" + nameA + "\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("port_b=" + nameB + "\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("port_a=" + nameB), std::string::npos) << saved;
    EXPECT_EQ(saved.find("port_b=" + nameA), std::string::npos) << saved;
}

}  // namespace

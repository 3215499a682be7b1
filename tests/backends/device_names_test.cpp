/*
 * Checks the settings companion file that keeps device names beside the numeric choices: its path,
 * a write and read round trip, and how damaged lines, values and missing files are read. Autosave
 * seconds and the JACK transport mode are parsed from the same file, each falling back to a fixed
 * value when unreadable. Remembered names then move a stored choice index to where that name now
 * sits in a device list, and choice names are read back out of the state's lists. A last test
 * checks which output a fresh install picks for port A.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "driver/device_names.h"
#include "files/device_names_file.h"
#include "platform/midi/devices.h"
#include "platform/midi/jack/jack_backend.h"
#include "platform/midi/loopback/loopback.h"
#include "platform/midi/synth/synth_backend.h"

namespace {

// Each test gets its own temporary folder; TearDown deletes the one file the tests write before
// the folder, because removing a directory only succeeds once it is empty.
struct DeviceNamesTest : ::testing::Test {
    std::string folder;
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array, not a
        // string literal.
        char pattern[] = "/tmp/tavelo-devnames-XXXXXX";
        folder = mkdtemp(pattern);
    }
    void TearDown() override {
        midi::loopback::setDevices({}, {});
        std::remove((folder + "/TAVELO.DEV").c_str());
        std::remove(folder.c_str());
    }
};

TEST_F(DeviceNamesTest, CompanionBesideTheSettingsFile) {
    EXPECT_EQ(deviceNamesPath("/home/u/songs/TAVELO.SET"), "/home/u/songs/TAVELO.DEV");
    EXPECT_EQ(deviceNamesPath("TAVELO.SET"), "TAVELO.DEV");
}

TEST_F(DeviceNamesTest, WrittenNamesReadBackAndDamageIsHarmless) {
    const std::string path = folder + "/TAVELO.DEV";
    const DeviceNames written{"Built-in synthesizer", "", "USB Keys:USB Keys MIDI 1"};
    ASSERT_TRUE(writeDeviceNames(path, written));
    // Every field starts non-empty, so an empty result proves the read overwrote it.
    DeviceNames read{"x", "y", "z"};
    ASSERT_TRUE(readDeviceNames(path, read));
    EXPECT_EQ(read.portA, written.portA);
    EXPECT_EQ(read.portB, "");
    EXPECT_EQ(read.input, written.input);

    // One line without '=', an over-long port B ending in CRLF, a bare key and two stray bytes;
    // only port B survives, and the fields with no readable line come back empty.
    std::ofstream(path) << "garbage\nport_b=" << std::string(400, 'n') << "\r\ninput\n\xff\xfe";
    ASSERT_TRUE(readDeviceNames(path, read));
    EXPECT_EQ(read.portA, "");
    // The cut keeps one byte of the caps field free, presumably for the terminator: length
    // kProductNameLength - 1.
    EXPECT_EQ(read.portB, std::string(kProductNameLength - 1, 'n')) << "cut to the caps field";
    EXPECT_EQ(read.input, "");
    // A missing file and a missing folder are both reported as failure rather than read as empty.
    EXPECT_FALSE(readDeviceNames(folder + "/none", read));
    EXPECT_FALSE(writeDeviceNames(folder + "/no/such/folder/TAVELO.DEV", written));
}

// autosave=SECONDS: written and read back; a value out of range or unreadable, or none at
// all, gives the default, never a wrong interval.
TEST_F(DeviceNamesTest, AutosaveIntervalReadBackAndDamageGivesTheDefault) {
    const std::string path = folder + "/TAVELO.DEV";
    DeviceNames written;
    // 0 means autosave off and must not be taken for the default.
    written.autosaveSeconds = 0;
    ASSERT_TRUE(writeDeviceNames(path, written));
    DeviceNames read;
    ASSERT_TRUE(readDeviceNames(path, read));
    EXPECT_EQ(read.autosaveSeconds, 0) << "0 = off survives the round trip";

    const struct {
        const char* line;
        int expected;
    } cases[] = {
        {"autosave=300\n", 300},
        {"autosave=3600\n", 3600},
        {"autosave=3601\n", kDefaultAutosaveSeconds},
        {"autosave=99999999999\n", kDefaultAutosaveSeconds},
        {"autosave=-5\n", kDefaultAutosaveSeconds},
        {"autosave=12x\n", kDefaultAutosaveSeconds},
        {"autosave=\n", kDefaultAutosaveSeconds},
        {"autosave=45\r\n", 45},
        {"port_a=Loop A\n", kDefaultAutosaveSeconds},
    };
    for (const auto& k : cases) {
        std::ofstream(path) << k.line;
        // Reset before each read so a value left from the case before cannot pass.
        read.autosaveSeconds = -1;
        ASSERT_TRUE(readDeviceNames(path, read));
        EXPECT_EQ(read.autosaveSeconds, k.expected) << k.line;
    }
}

// jack_transport=off|follow|lead: written and read back; a file from before it, or a damaged
// value, leaves the transport off.
TEST_F(DeviceNamesTest, JackTransportReadBackAndDamageLeavesItOff) {
    const std::string path = folder + "/TAVELO.DEV";
    for (JackTransportMode mode : {JackTransportMode::follow, JackTransportMode::lead, JackTransportMode::off}) {
        DeviceNames written;
        written.jackTransport = mode;
        ASSERT_TRUE(writeDeviceNames(path, written));
        DeviceNames read;
        // Seven is no named mode, so a matching result must come from the file.
        read.jackTransport = JackTransportMode(7);
        ASSERT_TRUE(readDeviceNames(path, read));
        EXPECT_EQ(read.jackTransport, mode);
    }
    const struct {
        const char* text;
        JackTransportMode expected;
    } cases[] = {
        {"jack_transport=lead\n", JackTransportMode::lead},
        {"jack_transport=follow\r\n", JackTransportMode::follow},
        {"port_a=Loop A\nautosave=60\n", JackTransportMode::off},
        {"jack_transport=Lead\n", JackTransportMode::off},
        {"jack_transport=leader\n", JackTransportMode::off},
        {"jack_transport=2\n", JackTransportMode::off},
        {"jack_transport=\n", JackTransportMode::off},
        {"jack_transport=follow\njack_transport=\xff\n", JackTransportMode::off},
    };
    for (const auto& k : cases) {
        std::ofstream(path) << k.text;
        DeviceNames read;
        // Starting at lead, every off in the table has to be written by the read.
        read.jackTransport = JackTransportMode::lead;
        ASSERT_TRUE(readDeviceNames(path, read));
        EXPECT_EQ(read.jackTransport, k.expected) << k.text;
    }
}

// The choice index of the settings file follows its device to a new place in the list.
TEST_F(DeviceNamesTest, ChoicesFollowTheirDeviceNames) {
    // Entry 0 is "No device"; b and c are the indices of the two real outputs.
    MidiDeviceCaps outputs[3] = {{"No device"}, {"Loop B"}, {"Loop C"}};
    const int16_t b = 1, c = 2;
    const struct {
        int16_t storedA;
        const char* nameA;
        int16_t expectedA;
    } cases[] = {
        {c, "Loop B", b},       // moved: found by name
        {b, "Loop B", b},       // in place
        {b, "Gone away", 0},    // name not present: no other device by its old index
        {0, "Loop B", b},       // a name without an index: the fresh-install default
        {99, "Loop C", c},      // past the list's end
        {c, "", c},             // no name remembered
    };
    for (const auto& k : cases) {
        SequencerState state{};
        state.portAChoice = k.storedA;
        // The name is remembered first, then resolved against the three-entry list; for example,
        // stored 2 with "Loop B" ends at 1, where that name is found.
        rememberDeviceNames(state, DeviceNames{k.nameA, "", ""});
        resolveDeviceChoice(state.portAChoice, state.portAName, outputs, 3);
        EXPECT_EQ(state.portAChoice, k.expectedA) << k.nameA << " at " << k.storedA;
    }
}

TEST_F(DeviceNamesTest, ChoiceNamesComeFromTheStateLists) {
    MidiDeviceCaps outputs[3] = {{"No device"}, {"Built-in synthesizer"}, {"synth:midi_in"}};
    MidiDeviceCaps inputs[2] = {{"No device"}, {"keys:out"}};
    SequencerState state{};
    state.outputDeviceList = outputs;
    state.outputDeviceCount = 3;
    state.inputDeviceList = inputs;
    state.inputDeviceCount = 2;
    state.portAChoice = 2;
    // Index 3 in a three-entry list yields an empty name instead of reading past the end.
    state.portBChoice = 3;  // past the end
    state.inputChoice = 1;
    const DeviceNames names = choiceNames(state);
    EXPECT_EQ(names.portA, "synth:midi_in");
    EXPECT_EQ(names.portB, "");
    EXPECT_EQ(names.input, "keys:out");

    // A keyboard unplugged at start-up: its choice is 0, its name is kept for the next start.
    rememberDeviceNames(state, DeviceNames{"synth:midi_in", "", "USB Keys"});
    // With the choice at 0 the remembered name is returned, not "No device", so it survives to the
    // next start.
    state.inputChoice = 0;
    EXPECT_EQ(choiceNames(state).input, "USB Keys");
}

}  // namespace

namespace {

// A fresh install plays through the built-in synthesizer when it can make sound.
TEST(DefaultPortA, BuiltInSynthesizerWhenItOpens) {
    // With a SoundFont path that cannot exist, the synthesizer is not offered and the default
    // falls to 0.
    midi::synth::setSoundFont("/nonexistent/none.sf2");
    EXPECT_EQ(defaultPortAChoice(), 0) << "not listed without its SoundFont";
    midi::synth::setSoundFont("");
    // A sample rate of 0 from the JACK server is taken to mean there is no audio output to open
    // the synthesizer on.
    if (midi::jack::serverSampleRate() == 0) GTEST_SKIP() << "no audio output to open it on";
    const int16_t choice = defaultPortAChoice();
    EXPECT_EQ(choice, outputChoiceByName(midi::synth::kSynthDeviceName));
    EXPECT_GT(choice, 0);
}

}  // namespace

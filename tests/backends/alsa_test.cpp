/*
 * Checks the ALSA sequencer side of the MIDI backend through its free functions; only the last
 * test touches the machine's sequencer device. Port filtering decides which sequencer ports are
 * offered as outputs and inputs. Announcement filtering decides when those lists are taken again.
 * Two clock conversions map microsecond stamps onto real time on a queue, and queue times back
 * onto the millisecond clock, both relative to the millisecond value at which the queue started. A
 * parser from makeParser turns raw MIDI bytes into sequencer events and back, and the final test
 * runs only where no sequencer device can be opened.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "platform/midi/alsa/alsa_backend.h"
#include "platform/midi/alsa/alsa_events.h"
#include "platform/midi/alsa/alsa_ports.h"

namespace {

using midi::alsa::SeqPort;
using Bytes = std::vector<uint8_t>;

// A port needs both plain access and subscription access in a direction to be offered that way;
// the Half case below has write access without subscription write and is offered as neither.
constexpr unsigned kWritable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
constexpr unsigned kReadable = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
constexpr unsigned kMidi = SND_SEQ_PORT_TYPE_MIDI_GENERIC;

TEST(AlsaPorts, WhichPortsAreOffered) {
    // Ports with this client number are never offered, whatever their capabilities, so the backend
    // does not list its own ports back to the user.
    const int own = 129;
    const struct {
        SeqPort port;
        bool output;
        bool input;
    } cases[] = {
        {{128, 0, "FLUID Synth", "Synth input port", kWritable, kMidi | SND_SEQ_PORT_TYPE_SYNTH}, true, false},
        {{20, 0, "USB Keys", "USB Keys MIDI 1", kWritable | kReadable, kMidi | SND_SEQ_PORT_TYPE_HARDWARE}, true, true},
        {{14, 0, "Midi Through", "Midi Through Port-0", kWritable | kReadable, kMidi}, true, true},
        {{own, 0, "Tavelo", "Port A", kReadable, kMidi}, false, false},
        {{own, 2, "Tavelo", "Input", kWritable, kMidi}, false, false},
        {{0, 1, "System", "Announce", kReadable, 0}, false, false},
        {{130, 0, "Hidden", "out", kReadable | SND_SEQ_PORT_CAP_NO_EXPORT, kMidi}, false, false},
        {{131, 0, "Half", "no subscription", SND_SEQ_PORT_CAP_WRITE, kMidi}, false, false},
        {{132, 0, "Audio", "pcm", kWritable, 0}, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(midi::alsa::offeredAsOutput(c.port, own), c.output) << c.port.clientName << " " << c.port.portName;
        EXPECT_EQ(midi::alsa::offeredAsInput(c.port, own), c.input) << c.port.clientName << " " << c.port.portName;
    }
    // A device name joins the client name and the port name with a colon; openOutput in the last
    // test is given a name of the same form.
    EXPECT_EQ(midi::alsa::deviceName(cases[0].port), "FLUID Synth:Synth input port");
}

// Only the system's announcements of clients and ports make the lists worth taking again;
// the same kinds of event from another sender, and MIDI, do not.
TEST(AlsaAnnouncements, ClientsAndPortsComingAndGoing) {
    // Only this client and port pair counts as an announcement: the system client's timer port,
    // and the same event types from client 20, give no change.
    const int system = SND_SEQ_CLIENT_SYSTEM, announce = SND_SEQ_PORT_SYSTEM_ANNOUNCE;
    const struct {
        int client;
        int port;
        snd_seq_event_type_t type;
        bool change;
    } cases[] = {
        {system, announce, SND_SEQ_EVENT_PORT_START, true},
        {system, announce, SND_SEQ_EVENT_PORT_EXIT, true},
        {system, announce, SND_SEQ_EVENT_PORT_CHANGE, true},
        {system, announce, SND_SEQ_EVENT_CLIENT_START, true},
        {system, announce, SND_SEQ_EVENT_CLIENT_EXIT, true},
        {system, announce, SND_SEQ_EVENT_CLIENT_CHANGE, true},
        {system, announce, SND_SEQ_EVENT_PORT_SUBSCRIBED, false},
        {system, announce, SND_SEQ_EVENT_NOTEON, false},
        {system, SND_SEQ_PORT_SYSTEM_TIMER, SND_SEQ_EVENT_PORT_START, false},
        {20, announce, SND_SEQ_EVENT_PORT_START, false},
        {20, 0, SND_SEQ_EVENT_NOTEON, false},
    };
    for (const auto& c : cases) {
        snd_seq_event_t event{};
        event.source.client = uint8_t(c.client);
        event.source.port = uint8_t(c.port);
        event.type = c.type;
        EXPECT_EQ(midi::alsa::announcesDeviceChange(event), c.change) << c.client << ":" << c.port << " type " << c.type;
    }
}

TEST(AlsaQueue, StampsBecomeRealTimeOnTheQueue) {
    const struct {
        uint64_t stampUs;
        uint32_t start;
        uint32_t seconds;
        uint32_t nanoseconds;
    } cases[] = {
        {1000000, 1000, 0, 0},
        {1001000, 1000, 0, 1000000},
        {4750000, 1000, 3, 750000000},
        {1000250, 1000, 0, 250000},           // a fraction of a millisecond
        {900000, 1000, 0, 0},                 // already past: at once
        {999999, 1000, 0, 0},
        {5333, 0xFFFFFFF0u, 0, 21333000},     // across the clock's wrap
        {0xFFFFFFF0ull * 1000, 5, 0, 0},      // far behind, not far ahead
    };
    for (const auto& c : cases) {
        const midi::alsa::QueueTime time = midi::alsa::queueTimeOfStamp(MidiStamp{c.stampUs}, c.start);
        EXPECT_EQ(time.seconds, c.seconds) << c.stampUs;
        EXPECT_EQ(time.nanoseconds, c.nanoseconds) << c.stampUs;
    }
}

// An input event's arrival on the queue, back on the millisecond clock.
TEST(AlsaQueue, ArrivalTimesComeBackToTheMillisecondClock) {
    const struct {
        midi::alsa::QueueTime time;
        uint32_t start;
        uint32_t ms;
    } cases[] = {
        {{0, 0}, 1000, 1000},
        {{3, 750999999}, 1000, 4750},
        {{0, 21333000}, 0xFFFFFFF0u, 5},  // across the clock's wrap
    };
    // Nanoseconds below a millisecond are dropped, so 3 s and 750999999 ns give 3750 ms, and
    // adding start 1000 gives 4750. The sum wraps like the clock: 21 ms after 0xFFFFFFF0 is 5.
    for (const auto& c : cases) EXPECT_EQ(midi::alsa::msOfQueueTime(c.time, c.start), c.ms) << c.time.seconds;
}

// What the backend hands the sequencer for each message: from its port to the port's
// subscribers, scheduled on its queue at the stamp's real time, never direct.
TEST(AlsaEvents, MessagesAreScheduledOnTheQueueAtTheirStamp) {
    // Creating the parser can fail, hence the ASSERT; the same parser then serves both messages.
    auto parser = midi::alsa::makeParser();
    ASSERT_TRUE(parser);
    const Bytes note{0x91, 64, 90};
    snd_seq_event_t event;
    // Stamp 2020250 µs against queue start 1000 ms is 1020.25 ms on queue 3, which gives the 1 s
    // and 20250000 ns checked below; the final 1 is the source port.
    ASSERT_TRUE(midi::alsa::scheduledEvent(parser.get(), note.data(), note.size(), MidiStamp{2020250}, 3, 1000, 1,
                                           event));
    EXPECT_EQ(event.type, SND_SEQ_EVENT_NOTEON);
    // Channel 1 is the low nibble of status 0x91.
    EXPECT_EQ(event.data.note.channel, 1);
    EXPECT_EQ(event.queue, 3);
    EXPECT_EQ(event.flags & SND_SEQ_TIME_STAMP_MASK, unsigned(SND_SEQ_TIME_STAMP_REAL));
    EXPECT_EQ(event.flags & SND_SEQ_TIME_MODE_MASK, unsigned(SND_SEQ_TIME_MODE_ABS));
    EXPECT_EQ(event.time.time.tv_sec, 1u);
    EXPECT_EQ(event.time.time.tv_nsec, 20250000u);
    EXPECT_EQ(event.source.port, 1);
    // The destination is whoever subscribes to the source port, not a fixed client.
    EXPECT_EQ(event.dest.client, SND_SEQ_ADDRESS_SUBSCRIBERS);

    // A note-on without its velocity byte is incomplete, so no event is produced and the call
    // returns false.
    const Bytes broken{0x90, 60};
    EXPECT_FALSE(midi::alsa::scheduledEvent(parser.get(), broken.data(), broken.size(), MidiStamp{0}, 3, 0, 1, event));
}

// Each message goes from bytes to an event and back to bytes through one parser. A note-off keeps
// its release velocity 64, and the system-exclusive message keeps its 0xF0 and 0xF7.
TEST(AlsaEvents, MessagesEncodeAndDecodeToTheSameBytes) {
    auto parser = midi::alsa::makeParser();
    ASSERT_TRUE(parser);
    const struct {
        Bytes bytes;
        int type;
    } cases[] = {
        {{0x93, 60, 100}, SND_SEQ_EVENT_NOTEON},  {{0x80, 60, 64}, SND_SEQ_EVENT_NOTEOFF},
        {{0xB0, 7, 90}, SND_SEQ_EVENT_CONTROLLER}, {{0xC5, 12}, SND_SEQ_EVENT_PGMCHANGE},
        {{0xE0, 0, 64}, SND_SEQ_EVENT_PITCHBEND},  {{0xD2, 33}, SND_SEQ_EVENT_CHANPRESS},
        {{0xF8}, SND_SEQ_EVENT_CLOCK},             {{0xFA}, SND_SEQ_EVENT_START},
        {{0xF2, 8, 0}, SND_SEQ_EVENT_SONGPOS},     {{0xF0, 0x7E, 0x7F, 9, 1, 0xF7}, SND_SEQ_EVENT_SYSEX},
    };
    for (const auto& c : cases) {
        snd_seq_event_t event;
        ASSERT_TRUE(midi::alsa::encodeMessage(parser.get(), c.bytes.data(), c.bytes.size(), event)) << int(c.bytes[0]);
        EXPECT_EQ(event.type, c.type) << int(c.bytes[0]);
        uint8_t back[64] = {};
        // decodeEvent writes into back and returns how many bytes it wrote, so only that many are
        // compared.
        const size_t count = midi::alsa::decodeEvent(parser.get(), event, back, sizeof back);
        EXPECT_EQ(Bytes(back, back + count), c.bytes) << int(c.bytes[0]);
    }
}

TEST(AlsaEvents, SysexChunksGoAsTheyAreAndBrokenMessagesAreRefused) {
    auto parser = midi::alsa::makeParser();
    ASSERT_TRUE(parser);
    Bytes middle(1000, 0x22);  // a chunk from the middle of a long message: no 0xF0, no 0xF7
    snd_seq_event_t event;
    ASSERT_TRUE(midi::alsa::encodeMessage(parser.get(), middle.data(), middle.size(), event));
    EXPECT_EQ(event.type, SND_SEQ_EVENT_SYSEX);
    EXPECT_EQ(event.data.ext.len, 1000u);
    // The event points straight into the caller's buffer, so middle must outlive any use of the
    // event.
    EXPECT_EQ(event.data.ext.ptr, middle.data());

    // Empty input, a note missing its velocity and a program change missing its number are all
    // refused.
    for (const Bytes& broken : {Bytes{}, Bytes{0x90, 60}, Bytes{0xC0}}) {
        EXPECT_FALSE(midi::alsa::encodeMessage(parser.get(), broken.data(), broken.size(), event)) << broken.size();
    }
}

// This machine may have no sequencer device: then the backend lists nothing and refuses
// to open, quietly.
TEST(AlsaBackend, WithoutASequencerListsNothing) {
    // Where the device can be opened, this test has nothing to show and is skipped.
    if (access("/dev/snd/seq", R_OK | W_OK) == 0) GTEST_SKIP() << "a sequencer is present";
    // Standard error is captured so that the last check can require that listing and opening fail
    // without printing anything.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(midi::alsa::backend().outputNames().empty());
    EXPECT_TRUE(midi::alsa::backend().inputNames().empty());
    EXPECT_EQ(midi::alsa::backend().openOutput("Midi Through:Midi Through Port-0", midi::PortRole::portA), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace

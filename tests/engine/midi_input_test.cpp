/*
 * Runs MIDI input through the engine and checks what it records and sends on. Bytes reach the
 * engine either straight through the byte queue (queueByte) or through the loopback input port
 * with an arrival time (inject). On each tick() the engine parses them into event records written
 * at state->recordWrite in the pool. It also sends thru copies to an output port and posts
 * messages to the program, such as a returned input buffer or a locate request. The fixture starts
 * the library and points the recording at the pool's first slot before each test, and recorded()
 * reads the records back from there. A separate test checks positionAtArrival, which turns an
 * arrival time into a song tick.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "driver/device_open.h"
#include "driver/engine.h"
#include "driver/midi_input.h"
#include "driver/midi_input_acknowledge.h"
#include "driver/output.h"
#include "song/song_structure.h"
#include "song/timebase.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/pool_checker.h"

namespace {

using Bytes = std::vector<uint8_t>;

// first marks where the current recording began, so recorded() knows where to start walking.
struct MidiInput : EngineTest {
    EventRecord* first = nullptr;

    void SetUp() override {
        EngineTest::SetUp();
        startLibrary();
        startRecording();
    }
    void startRecording() {
        // Both the write pointer and first go to the pool's first slot, so a recording restarted
        // inside a test is read from its own start. Thru channel 16 keeps each message's own
        // channel, as the first thru case shows.
        state->recordWrite = first = state->poolFirstSlot;
        state->writeBlock = state->poolHead;
        state->recordEnabled.store(1);
        state->thruChannel = 16;
    }
    void queue(const Bytes& bytes) {
        // Bytes go straight into the byte queue, bypassing the input port, so no input buffer is
        // filled or posted and no arrival time is attached.
        for (uint8_t b : bytes) queueByte(*state, b);
    }
    void inject(const Bytes& bytes, uint32_t arrivalMs) {
        // An ASSERT in this helper only leaves the helper, not the test that calls it.
        ASSERT_TRUE(midi::loopback::inject("Loop In", bytes, arrivalMs));
    }
    // The records written so far (the pool's slots from the recording's start).
    Events recorded() {
        Events records;
        // nextSlot steps from one pool slot to the next, following block links, until the write
        // pointer is reached.
        for (EventRecord* p = first; p != state->recordWrite; p = nextSlot(*state, p)) {
            records.push_back(*p);
            if (p + 1 == state->recordWrite) break;  // the last block's forward-link slot
        }
        return records;
    }
    // The data bytes of the system-exclusive message recorded first, up to its 0xF7.
    static Bytes sysexData(const Events& records) {
        Bytes data;
        // An empty result means the first record is no system-exclusive head.
        if (records.empty() || records[0].status() != 0xF0) return data;
        // The head record carries the first two data bytes; each continuation record carries six.
        // For {0xF0, 1..10, 0xF7} this gives the head 1,2, then 3..8, then 9,10,0xF7 followed by
        // zero padding.
        data = {records[0].bytes[0], records[0].bytes[1]};
        // Collecting stops at the first 0xF7, so padding after it is left out. Without a 0xF7,
        // every later record's bytes are appended.
        for (size_t i = 1; i < records.size() && data.back() != 0xF7; ++i)
            for (uint8_t b : records[i].bytes)
                if (data.back() != 0xF7) data.push_back(b);
        return data;
    }
    // Plays the message into the input in pieces, the engine running after each; the
    // program answers the returned buffers when `answer` is set.
    int playInPieces(const Bytes& message, bool answer) {
        // Each 1000-byte piece is injected at the current clock and followed by a tick, so the
        // engine sees buffers fill one after another. wParam of each posted input-buffer message
        // is the buffer's index.
        constexpr size_t kPiece = 1000;
        int returned = 0;
        for (size_t at = 0; at < message.size(); at += kPiece) {
            inject(Bytes(message.begin() + long(at), message.begin() + long(std::min(at + kPiece, message.size()))),
                   clockMs);
            tick();
            for (const Posted& p : posted()) {
                if (p.message != kInputBufferMessage) continue;
                ++returned;
                if (answer) acknowledgeInputBuffer(*state, int(p.wParam));
            }
            // Clearing the posts keeps each pass from counting the same buffer again.
            posted().clear();
        }
        // A last tick parses whatever the final piece left behind.
        tick();
        return returned;
    }
    static Bytes longSysex(size_t dataBytes) {
        Bytes message{0xF0};
        // Every data byte stays below 128, so none can be taken for a status. The i / 128 term
        // makes the pattern differ from one run of 128 bytes to the next, so a buffer recorded
        // twice or out of order would not compare equal.
        for (size_t i = 0; i < dataBytes; ++i) message.push_back(uint8_t((i * 7 + i / 128) % 128));
        message.push_back(0xF7);
        return message;
    }
    static std::vector<Bytes> bytesOf(const std::vector<midi::loopback::SentMessage>& sent) {
        std::vector<Bytes> result;
        for (const auto& message : sent) result.push_back(message.bytes);
        return result;
    }
};

TEST_F(MidiInput, RunningStatusGivesOneRecordPerPairStampedAtItsFirstDataByte) {
    // Each record's tick is the position minus recordOffset: 3100 - 100 = 3000, then 3100 and
    // 3200.
    state->recordOffset = 100;
    state->position.store(3100);
    queue({0x93, 60, 100});
    tick();
    state->position.store(3200);
    // No status byte: running status 0x93 applies to this pair and the next one.
    queue({62, 90});
    tick();
    state->position.store(3300);
    queue({60, 0});
    tick();
    const Events records = recorded();
    ASSERT_EQ(records.size(), 3u);
    const uint32_t ticks[] = {3000, 3100, 3200};
    const uint8_t keys[] = {60, 62, 60};
    // A note-on with velocity 0 is stored as it came, still 0x93 with velocity 0.
    const uint8_t velocities[] = {100, 90, 0};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i].status(), 0x93);
        EXPECT_EQ(records[i].tick(), ticks[i]) << i;
        EXPECT_EQ(records[i].data1(), keys[i]);
        EXPECT_EQ(records[i].data2(), velocities[i]);
    }
    EXPECT_EQ(state->recordedSomething.load(), 1);
    EXPECT_EQ(state->recordedThisPass.load(), 1);
}

TEST_F(MidiInput, TwoByteMessagesAndStrayBytes) {
    state->position.store(3072);
    // A stray data byte, unknown statuses and a tune request are passed over.
    queue({5, 0xF4, 7, 0xF6, 0xC2, 9, 10, 0xD1, 50, 0xE0, 0, 64, 0xF1, 3, 44});
    tick();
    const Events records = recorded();
    ASSERT_EQ(records.size(), 4u);
    const Bytes statuses{records[0].status(), records[1].status(), records[2].status(), records[3].status()};
    EXPECT_EQ(statuses, (Bytes{0xC2, 0xC2, 0xD1, 0xE0}));
    EXPECT_EQ(records[1].data1(), 10) << "running status of a program change";
    EXPECT_EQ(records[3].data2(), 64);
}

TEST_F(MidiInput, SysexOfTenBytesIsAHeadAndTwoContinuationRecords) {
    // Twelve bytes in all. sysexBytesReceived counts both 0xF0 and 0xF7.
    inject({0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xF7}, clockMs);
    tick();
    const Events records = recorded();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].status(), 0xF0);
    EXPECT_EQ(records[0].tick(), 3072u);
    EXPECT_EQ((Bytes{records[0].bytes[0], records[0].bytes[1]}), (Bytes{1, 2}));
    EXPECT_EQ(Bytes(records[1].bytes, records[1].bytes + 6), (Bytes{3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(Bytes(records[2].bytes, records[2].bytes + 6), (Bytes{9, 10, 0xF7, 0, 0, 0}));
    EXPECT_EQ(state->sysexMessagesRecorded, 1);
    EXPECT_EQ(state->sysexOpen, 0);
    EXPECT_EQ(state->sysexInProgress.load(), 0);
    EXPECT_EQ(state->sysexBytesReceived.load(), 12u);
    // returnedInputBuffers is a bit mask of buffers handed to the program and not yet answered;
    // here bit 0 is set for buffer 0.
    EXPECT_EQ(state->returnedInputBuffers.load(), 1u);
    ASSERT_EQ(posted().size(), 1u);
    EXPECT_EQ(posted()[0].message, kInputBufferMessage);
    EXPECT_EQ(posted()[0].wParam, 0u);
}

// Together the input buffers hold this many bytes; a longer dump can only get through by reusing
// them.
constexpr size_t kAllInputBuffers = size_t(kInputBufferCount) * kInputBufferBytes;

// A dump longer than all sixteen input buffers together: every buffer the program answers
// goes back to the input, so nothing is lost.
TEST_F(MidiInput, LongSysexIsRecordedCompletelyWhenTheProgramAnswersEveryBuffer) {
    const Bytes message = longSysex(kAllInputBuffers + 5000);
    const int returned = playInPieces(message, true);
    EXPECT_EQ(sysexData(recorded()), Bytes(message.begin() + 1, message.end()));
    // Every full buffer is posted, plus the last partly filled one. That is the message size
    // divided by the buffer size, rounded up.
    EXPECT_EQ(returned, int((message.size() + kInputBufferBytes - 1) / kInputBufferBytes));
    EXPECT_EQ(state->sysexBytesReceived.load(), message.size());
    // Zero, because every posted buffer was answered within the same pass.
    EXPECT_EQ(state->returnedInputBuffers.load(), 0u);
    EXPECT_EQ(state->sysexInProgress.load(), 0);
    EXPECT_EQ(state->sysexMessagesRecorded, 1);
    EXPECT_TRUE(poolConsistent(*state));
}

// Without answers the input stops once all sixteen buffers are full: what they hold is
// recorded unchanged, the rest is dropped, and answering late lets the input go on.
TEST_F(MidiInput, UnansweredBuffersStallTheInputWithoutOverwritingThem) {
    const Bytes message = longSysex(kAllInputBuffers + 5000);
    // Only sixteen posts, and all sixteen mask bits stay set (0xFFFF). Bytes received stop at the
    // buffers' total capacity.
    EXPECT_EQ(playInPieces(message, false), kInputBufferCount);
    EXPECT_EQ(state->returnedInputBuffers.load(), 0xFFFFu);
    EXPECT_EQ(state->sysexBytesReceived.load(), kAllInputBuffers);
    // The 0xF0 is not part of sysexData, so the kept data is one byte shorter than the capacity.
    const Bytes kept(message.begin() + 1, message.begin() + long(kAllInputBuffers));
    Bytes data = sysexData(recorded());
    ASSERT_GE(data.size(), kept.size());
    // Up to five zero bytes of padding may follow in the last six-byte continuation record.
    ASSERT_LT(data.size(), kept.size() + 6) << "only the last record's unused bytes follow";
    data.resize(kept.size());
    EXPECT_EQ(data, kept);
    EXPECT_EQ(state->sysexInProgress.load(), 1) << "the message's end never came";

    // Answering every buffer clears the mask on the next tick. A fresh short dump is then recorded
    // as a head plus one continuation: 1,2 and 3,0xF7.
    for (int i = 0; i < kInputBufferCount; ++i) acknowledgeInputBuffer(*state, i);
    tick();
    EXPECT_EQ(state->returnedInputBuffers.load(), 0u);
    inject({0xF0, 1, 2, 3, 0xF7}, clockMs);
    tick();
    const Events records = recorded();
    ASSERT_GE(records.size(), 2u);
    const EventRecord& head = records[records.size() - 2];
    EXPECT_EQ(head.status(), 0xF0);
    EXPECT_EQ((Bytes{head.bytes[0], head.bytes[1]}), (Bytes{1, 2}));
    EXPECT_EQ((Bytes{records.back().bytes[0], records.back().bytes[1]}), (Bytes{3, 0xF7}));
    EXPECT_EQ(state->sysexInProgress.load(), 0);
    EXPECT_TRUE(poolConsistent(*state));
}

TEST_F(MidiInput, AnAnswerOutOfRangeChangesNothing) {
    state->returnedInputBuffers.store(0x8001);
    // -1, 16, 31 and 1000 all fall outside 0 to kInputBufferCount - 1, so mask 0x8001 stays as it
    // is. Answering 15 clears bit 15 and leaves 1.
    for (int index : {-1, kInputBufferCount, 31, 1000}) acknowledgeInputBuffer(*state, index);
    EXPECT_EQ(state->returnedInputBuffers.load(), 0x8001u);
    acknowledgeInputBuffer(*state, 15);
    EXPECT_EQ(state->returnedInputBuffers.load(), 1u);
}

TEST_F(MidiInput, FilteredSysexIsNotRecorded) {
    // With the filter on, no record is written and no message is opened, but the filled buffer is
    // posted all the same.
    state->filterSysex = 1;
    inject({0xF0, 1, 2, 3, 0xF7}, clockMs);
    tick();
    EXPECT_TRUE(recorded().empty());
    EXPECT_EQ(state->sysexOpen, 0);
    ASSERT_EQ(posted().size(), 1u) << "the buffer still goes back to the program";
}

TEST_F(MidiInput, SongPositionPointerAsksForALocateWithExternalSync) {
    // Song position 8 (LSB 8, MSB 0) becomes a locate to 3072 + 384, i.e. 48 ticks per unit
    // counted from 3072. A song position is never recorded.
    inject({0xF2, 8, 0}, clockMs);
    tick();
    EXPECT_TRUE(posted().empty()) << "ignored without external sync";
    state->externalSync.store(1);
    inject({0xF2, 8, 0}, clockMs);
    tick();
    ASSERT_EQ(posted().size(), 1u);
    EXPECT_EQ(posted()[0].message, kLocateMessage);
    EXPECT_EQ(posted()[0].lParam, 3072 + 384);
    EXPECT_EQ(state->syncLocated.load(), 1);
    EXPECT_TRUE(recorded().empty());
}

TEST_F(MidiInput, FiltersDropEventsBeforeRecordingAndThru) {
    struct Case {
        const char* what;
        // A pointer to the filter field and the value that switches it on. The controller filters'
        // values equal the controller numbers they drop.
        uint8_t SequencerState::*filter;
        uint8_t value;
        Bytes message;
        Bytes before = {};  // played first with the filters off: the note a note-off ends
    } cases[] = {
        {"notes", &SequencerState::filterNotes, 1, {0x90, 60, 100}},
        {"note-offs", &SequencerState::filterNotes, 1, {0x80, 60, 0}, {0x90, 60, 100}},
        {"poly pressure", &SequencerState::filterPolyPressure, 1, {0xA0, 60, 10}},
        {"controller 1", &SequencerState::filterController1, 1, {0xB0, 1, 10}},
        {"controller 2", &SequencerState::filterController2, 11, {0xB0, 11, 10}},
        {"program", &SequencerState::filterProgram, 1, {0xC0, 5}},
        {"channel pressure", &SequencerState::filterChannelPressure, 1, {0xD0, 5}},
        {"pitch wheel", &SequencerState::filterPitchWheel, 1, {0xE0, 0, 70}},
    };
    for (const Case& c : cases) {
        // The recording restarts for each case, so before counts only this case's records.
        startRecording();
        if (!c.before.empty()) inject(c.before, clockMs);
        // This tick runs even with no lead-in message, so that each case begins with nothing left
        // to parse.
        tick();
        const size_t before = recorded().size();
        // Clearing the sent messages lets the thru check see only the filtered message.
        midi::loopback::clearSent();
        (*state).*c.filter = c.value;
        inject(c.message, clockMs);
        tick();
        EXPECT_EQ(recorded().size(), before) << c.what;
        // A filtered message is neither recorded nor sent through thru.
        EXPECT_TRUE(sentTo("Loop A").empty()) << c.what;
        (*state).*c.filter = (c.filter == &SequencerState::filterController1 ||
                              c.filter == &SequencerState::filterController2) ? 0xFF : 0;
        inject(c.message, clockMs);
        tick();
        EXPECT_EQ(recorded().size(), before + 1) << c.what << " passes with the filter off";
    }
}

TEST_F(MidiInput, RemapChangesTheControllerNumber) {
    state->remapOn = 1;
    state->remapFrom = 1;
    state->remapTo = 11;
    // The remap on controller 1 applies to both the record and the thru copy. Controller 2 and the
    // channel are left alone.
    inject({0xB2, 1, 50}, clockMs);
    inject({0xB2, 2, 50}, clockMs);
    tick();
    const Events records = recorded();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].data1(), 11);
    EXPECT_EQ(records[1].data1(), 2);
    EXPECT_EQ(bytesOf(sentTo("Loop A")), (std::vector<Bytes>{{0xB2, 11, 50}, {0xB2, 2, 50}}));
}

TEST_F(MidiInput, ThruAppliesTheCurrentTrackSettings) {
    struct Case {
        // channel, transpose, velocity and compress are the thru settings. level is the inputLevel
        // expected afterwards: the outgoing velocity for a note-on with nonzero velocity, 0x80 for
        // anything else.
        uint8_t channel;
        int8_t transpose, velocity;
        uint8_t compress;
        Bytes in, out;
        uint8_t level;
    } cases[] = {
        {16, 0, 0, 0, {0x94, 60, 100}, {0x94, 60, 100}, 100},
        {2, 0, 0, 0, {0x94, 60, 100}, {0x92, 60, 100}, 100},
        {16, 5, 0, 0, {0x84, 60, 30}, {0x84, 65, 30}, 0x80},
        {16, 100, 0, 0, {0xA4, 60, 30}, {0xA4, 127, 30}, 0x80},
        {16, -10, 0, 0, {0xB4, 60, 30}, {0xB4, 60, 30}, 0x80},  // a controller number is no note
        {16, 0, -100, 0, {0x94, 60, 50}, {0x94, 60, 1}, 1},
        {16, 0, 10, 2, {0x94, 60, 100}, {0x94, 60, 83}, 83},      // (36 >> 2) + 64 + 10
        {16, 0, 10, 2, {0x94, 60, 0}, {0x94, 60, 0}, 0x80},
        {5, 0, 0, 0, {0xC4, 7}, {0xC5, 7}, 0x80},
    };
    for (const Case& c : cases) {
        midi::loopback::clearSent();
        state->thruChannel = c.channel;
        state->thruTranspose = c.transpose;
        state->thruVelocity = c.velocity;
        state->thruCompress = c.compress;
        // inputActivity is cleared first, so each case proves its own message sets it.
        state->inputActivity.store(0);
        inject(c.in, clockMs);
        tick();
        EXPECT_EQ(bytesOf(sentTo("Loop A")), (std::vector<Bytes>{c.out})) << int(c.in[0]) << " " << int(c.in[1]);
        EXPECT_EQ(state->inputLevel.load(), c.level) << int(c.in[0]);
        EXPECT_EQ(state->inputActivity.load(), 1);
    }
}

TEST_F(MidiInput, ThruGoesToPortBAndStopsOnTheThruOffChannel) {
    state->thruPort = 1;
    state->thruChannel = 3;
    inject({0x90, 60, 100}, clockMs);
    tick();
    EXPECT_EQ(bytesOf(sentTo("Loop B")), (std::vector<Bytes>{{0x93, 60, 100}}));
    // The stamp is the parse time in microseconds, not a tick on the engine's grid.
    EXPECT_EQ(sentTo("Loop B")[0].stampUs, uint64_t(clockMs) * 1000) << "thru goes out when parsed, not on the grid";
    midi::loopback::clearSent();
    // With the thru-off channel equal to the thru channel 3, nothing goes out on any port.
    state->thruOffChannel = 3;
    inject({0x90, 62, 100}, clockMs);
    tick();
    EXPECT_TRUE(midi::loopback::sentMessages().empty());
    EXPECT_EQ(recorded().size(), 2u) << "recording goes on";
}

TEST_F(MidiInput, ReleaseThruEndsTheNotesStillSounding) {
    state->thruPort = 1;
    state->thruTranspose = 2;
    // Thru sends 62, 64 and 66. The note-off for 60 ends 62, and the note-on with velocity 0 for
    // 64 ends 66, so only 64 still sounds.
    inject({0x91, 60, 100, 0x91, 62, 100, 0x91, 64, 100, 0x81, 60, 0, 0x91, 64, 0}, clockMs);
    tick();
    midi::loopback::clearSent();
    state->releaseThruRequest.store(1);
    runFor(30);
    EXPECT_EQ(state->releaseThruRequest.load(), 0);
    // The release sends a note-off with velocity 64 for the one note still sounding.
    EXPECT_EQ(bytesOf(sentTo("Loop B")), (std::vector<Bytes>{{0x81, 64, 64}})) << "62 + 2 still sounds";
    midi::loopback::clearSent();
    // A second release finds no sounding note and sends nothing.
    state->releaseThruRequest.store(1);
    runFor(30);
    EXPECT_TRUE(midi::loopback::sentMessages().empty());
}

TEST_F(MidiInput, StepInputCollectsAChordAndTakesTheSustainPedalAsARest) {
    // Step input works with recording turned off; stepPosition gives the chord's position.
    state->stepInput.store(1);
    state->recordEnabled.store(0);
    state->stepPosition = 4000;
    // Sustain pedal (controller 64) asks for a rest and adds nothing to the chord.
    inject({0xB0, 64, 100}, clockMs);
    tick();
    EXPECT_EQ(state->stepRestRequest.load(), 1);
    EXPECT_EQ(state->stepChordReady.load(), 0);
    EXPECT_EQ(state->stepHeldKeys, 0);

    inject({0x90, 60, 100, 0x90, 64, 90}, clockMs);
    tick();
    EXPECT_EQ(state->stepHeldKeys, 2);
    EXPECT_EQ(state->stepChordReady.load(), 0);
    // A note-off and a note-on with velocity 0 both count as releases. The chord becomes ready
    // once no key is held.
    inject({0x80, 60, 0, 0x90, 64, 0}, clockMs);
    tick();
    EXPECT_EQ(state->stepChordReady.load(), 1);
    EXPECT_EQ(state->stepChordSize, 2);
    EXPECT_EQ(state->stepChordPosition, 4000u);
    EXPECT_EQ(state->stepChord[0].data1(), 60);
    EXPECT_EQ(state->stepChord[1].data1(), 64);
    // The chord keeps the note-on's velocity, 90, not the release's.
    EXPECT_EQ(state->stepChord[1].data2(), 90);
    EXPECT_EQ(state->stepChord[0].bytes[4] & 0x80, 0) << "released marks are cleared";
}

// A dump that a status byte cuts off before its 0xF7 is kept as a message of its own, closed
// with 0xF7; the messages after it are recorded in their order and the input goes on.
TEST_F(MidiInput, ACutOffDumpIsClosedAndTheInputGoesOn) {
    state->position.store(3072);
    // 0x90 cuts off the dump after 1, 2, 3. The dump becomes a head (1,2) and a continuation
    // (3,0xF7), between the note on 60 and the note on 62.
    inject({0x90, 60, 100, 0xF0, 1, 2, 3, 0x90, 62, 100, 0x80, 62, 0}, clockMs);
    tick();
    inject({0x90, 64, 100}, clockMs);
    tick();
    const Events records = recorded();
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[0].status(), 0x90);
    EXPECT_EQ(sysexData(Events(records.begin() + 1, records.end())), (Bytes{1, 2, 3, 0xF7}));
    // Records 3 to 5 are note-on 62, note-off 62 and, from the second inject, note-on 64.
    const Bytes after{records[3].status(), records[3].data1(), records[4].status(), records[5].data1()};
    EXPECT_EQ(after, (Bytes{0x90, 62, 0x80, 64}));
    EXPECT_EQ(state->sysexOpen, 0);
    EXPECT_EQ(state->sysexInProgress.load(), 0);
    EXPECT_TRUE(poolConsistent(*state));
}

// A dump begun before the recording started ends inside it: its 0xF7 has no counted 0xF0
// and is passed over, so the recording stays storable.
TEST_F(MidiInput, AnEndOfADumpBegunBeforeTheRecordingIsIgnored) {
    state->recordEnabled.store(0);
    const Bytes dump = longSysex(kInputBufferBytes + 100);
    // With recording off, the dump's start fills buffer 0, which is posted. Its 0xF0 is counted by
    // no recording.
    inject(Bytes(dump.begin(), dump.begin() + kInputBufferBytes + 10), clockMs);
    tick();
    startRecording();
    state->sysexOpen = 0;  // as the recording's start sets it
    // Answering buffer 0 lets the input take the rest of the dump, whose 0xF7 then arrives.
    acknowledgeInputBuffer(*state, 0);
    inject(Bytes(dump.begin() + kInputBufferBytes + 10, dump.end()), clockMs);
    inject({0x90, 60, 100}, clockMs);
    tick();
    const Events records = recorded();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].status(), 0x90);
    EXPECT_EQ(state->sysexOpen, 0);
}

// A flood of bytes, stray data and an endless sysex neither crash nor block; what does not
// fit is dropped and the input works again afterwards.
TEST_F(MidiInput, FloodAndMalformedInputAreSurvived) {
    // Far more bytes than the queue holds (511), with stray data among them.
    for (int i = 0; i < 5000; ++i) queueByte(*state, uint8_t(i * 37));
    tick();
    std::vector<uint8_t> endless{0xF0};
    // 40000 data bytes with no 0xF7, then 300 note-ons, all injected before a single tick.
    for (int i = 0; i < 40000; ++i) endless.push_back(uint8_t(i % 128));
    inject(endless, clockMs);
    for (int i = 0; i < 300; ++i) inject({0x90, 60, 100}, clockMs);
    tick();
    startRecording();
    // The unfinished dump is cleared by hand, so that the stray 0xF7 below meets no open message.
    state->sysexInProgress.store(0);
    inject({0xF7, 0x92, 61, 100}, clockMs);
    tick();
    const Events records = recorded();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().status(), 0x92);
    EXPECT_EQ(records.back().data1(), 61);
    EXPECT_TRUE(poolConsistent(*state));
}

TEST_F(MidiInput, ByteQueueHolds511Bytes) {
    state->position.store(3072);
    state->thruOn.store(0);
    state->recordEnabled.store(1);
    // 600 bytes arrive before one tick. The queue keeps 511, that is 170 whole messages plus the
    // first byte of the 171st.
    for (int i = 0; i < 200; ++i) queue({0xB0, 7, uint8_t(i % 128)});  // 600 bytes
    tick();
    EXPECT_EQ(recorded().size(), 170u) << "511 bytes are 170 whole messages";
}

struct RecordTiming : MidiInput, ::testing::WithParamInterface<uint32_t> {};

// A note played at arrival time a lands on the tick heard at a, within one tick, whatever
// the timer period.
TEST_P(RecordTiming, RecordedTicksFollowTheArrivalTime) {
    const uint32_t period = GetParam();
    startAt(3072);
    std::vector<uint32_t> arrivals;
    // An arrival every 37 ms; each is injected before the tick whose period contains it, so notes
    // land inside a period and not only at its start.
    for (uint32_t a = startMs + 50; a < startMs + 3000; a += 37) arrivals.push_back(a);
    size_t next = 0;
    while (clockMs < startMs + 3100) {
        const uint32_t now = clockMs + period;
        for (; next < arrivals.size() && arrivals[next] <= now; ++next) inject({0x90, 60, 100}, arrivals[next]);
        tick(period);
    }
    const Events records = recorded();
    ASSERT_EQ(records.size(), arrivals.size());
    for (size_t i = 0; i < records.size(); ++i) {
        // The note is heard output latency after it arrives. Milliseconds since startMs are turned
        // into ticks through engineSpeed(12000) / 2 / kAccumulatorUnit and added to 3072.
        const double heard = double(arrivals[i] - kOutputLatencyMs - startMs) * engineSpeed(12000) / 2 / kAccumulatorUnit + 3072;
        EXPECT_LE(std::abs(double(records[i].tick()) - std::floor(heard)), 1.0) << "arrival " << arrivals[i];
    }
}

// Timer periods of 1, 6 and 20 ms.
INSTANTIATE_TEST_SUITE_P(TimerPeriods, RecordTiming, ::testing::Values(1u, 6u, 20u));

TEST_F(MidiInput, RunningOutOfMemoryStopsRecordingAndKeepsWhatCanBeStored) {
    // Leave three free blocks besides the conductor chains' and the song's.
    const uint32_t keep = 3;
    // The filler takes every free block but three, so the recording runs out of memory after a few
    // blocks.
    const uint32_t blocks = state->freeBlocks - keep;
    Events filler(blocks * kRecordsPerBlock - 1, controller(3072, 7, 100));
    writeTrack(kTakePattern, kTracksPerPattern - 1, filler);
    ASSERT_EQ(state->freeBlocks, keep);
    startRecording();
    state->thruOn.store(0);
    state->position.store(3072);
    // Twenty notes per tick until the engine reports no memory, at most 100 ticks.
    for (int i = 0; i < 100 && state->memoryAvailable.load(); ++i) {
        for (int k = 0; k < 20; ++k) queue({0x90, 60, 100});
        tick();
    }
    EXPECT_EQ(state->memoryAvailable.load(), 0);
    // Running out turns recording off as well.
    EXPECT_EQ(state->recordEnabled.load(), 0);
    EXPECT_TRUE(poolConsistent(*state));
    const size_t kept = recorded().size();
    EXPECT_GT(kept, 0u);

    // The program can still close the recording and store it as a track.
    ASSERT_TRUE(endChain(*state, state->recordWrite));
    storeChain(*state, 0, 0, detachChain(*state));
    EXPECT_TRUE(poolConsistent(*state));
    EXPECT_EQ(chainTicks(*state, trackSlot(*state, 0, 0).firstEvent).size(), kept);
}

}  // namespace

namespace {

// The song position heard at an arrival time, from the engine's time grid.
TEST(PositionAtArrival, FollowsTheGridAndKeepsToTheCyclePass) {
    // A state built by hand, without the engine: running, next due time 5000 ms, accumulator at
    // tick 3080, position 3081, left locator 3072.
    SequencerState state{};
    state.stopped.store(0);
    state.nextDueTime = 5000;
    state.positionAccumulator = 3080u * kAccumulatorUnit;
    state.tempoIncrement.store(engineSpeed(12000));
    state.position.store(3081);
    state.leftLocator.store(3072);
    // setLastIncrement takes no state, so it is reset at the end.
    setLastIncrement(engineSpeed(12000));
    // A tick lasts 2604.2 us at 120 beats per minute.
    struct Case {
        int32_t usFromDue;  // arrival - output latency - nextDueTime
        uint8_t cycleOn;
        uint32_t expected;  // the nearest tick
    } cases[] = {
        {500, 0, 3080},     // 0.19 tick later
        {1300, 0, 3080},    // 0.499 tick later: in the same millisecond as the next one
        {1305, 0, 3081},    // 0.501 tick later
        {1500, 0, 3081},    // 0.58 tick later
        {2500, 0, 3081},    // 0.96 tick later
        {6500, 0, 3082},    // 2.5 ticks later, just short of the half
        {-5500, 0, 3078},   // 2.1 ticks earlier
        {-29500, 0, 3069},  // before the left locator
        {-29500, 1, 3072},  // after a cycle jump: the new pass, not before it
    };
    // dueUs is the due time plus output latency in microseconds; each case adds its offset to it.
    const int64_t dueUs = (int64_t(state.nextDueTime) + kOutputLatencyMs) * 1000;
    for (const Case& c : cases) {
        state.cycleOn.store(c.cycleOn);
        EXPECT_EQ(positionAtArrival(state, uint64_t(dueUs + c.usFromDue)), c.expected)
            << c.usFromDue << " " << int(c.cycleOn);
    }
    // The millisecond clock wraps after 49 days; the microsecond line goes on.
    state.cycleOn.store(0);
    // Due just before the millisecond clock wraps. The arrival is 2 ms plus 500 us after it, 2500
    // us in all, and lands on 3081 like the 2500 case.
    state.nextDueTime = 0xFFFFFFFF;
    EXPECT_EQ(positionAtArrival(state, (uint64_t(1) << 32 | uint64_t(1 + kOutputLatencyMs)) * 1000 + 500), 3081u)
        << "2.5 ms after a due time just before the wrap";
    state.stopped.store(1);
    // While stopped, the arrival time plays no part.
    EXPECT_EQ(positionAtArrival(state, 4000000), 3081u) << "stopped: the position itself";
    setLastIncrement(0);
}

}  // namespace

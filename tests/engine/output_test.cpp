/*
 * Checks what the engine sends to the loopback output ports and the books it keeps on what it
 * sent. sendShort and sendUntracked send one message to a port; the first also updates the port's
 * mixer values per channel and marks the port in mixerChangedPorts. Requests are flags in the
 * shared state that the engine handles and clears while runFor or tick advances the clock:
 * preview, housekeeping, chase and pending mixer values. When recording is on, sent messages can
 * come back into the recording through the byte queue. The last tests open a device that fails and
 * record what port A plays.
 */
#include <gtest/gtest.h>

#include "driver/midi_input.h"
#include "driver/output.h"
#include "song/song_structure.h"
#include "tests/engine/engine_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Output : EngineTest {
    void SetUp() override {
        EngineTest::SetUp();
        startLibrary();
    }
    static std::vector<Bytes> bytesOf(const std::vector<midi::loopback::SentMessage>& sent) {
        std::vector<Bytes> result;
        for (const auto& message : sent) result.push_back(message.bytes);
        return result;
    }
};

TEST_F(Output, TrackSentKeepsTheMixerValues) {
    MixerPortBlock& b = state->mixerPort[1];
    // Port 1, status 0xB4: channel 4's volume becomes 99, and bit 1 of the changed-ports mask
    // gives 2.
    sendShort(*state, stampAtMs(clockMs), 1, 0xB4, 7, 99);
    EXPECT_EQ(b.sentVolume[4].load(), 99);
    EXPECT_EQ(state->mixerChangedPorts.load(), 2);
    sendShort(*state, stampAtMs(clockMs), 1, 0xB4, 10, 20);
    sendShort(*state, stampAtMs(clockMs), 1, 0xB4, 91, 30);
    // Controllers 10, 91 and 93 set pan, reverb and chorus; 0xC4 sets the program.
    sendShort(*state, stampAtMs(clockMs), 1, 0xB4, 93, 40);
    sendShort(*state, stampAtMs(clockMs), 1, 0xC4, 12, 0);
    EXPECT_EQ(b.sentPan[4].load(), 20);
    EXPECT_EQ(b.sentReverb[4].load(), 30);
    EXPECT_EQ(b.sentChorus[4].load(), 40);
    EXPECT_EQ(b.sentProgram[4].load(), 12);

    // A bank LSB arriving twice after one MSB adds twice, at most 16383.
    const struct {
        uint8_t msb, lsb;
        int16_t expected;
    } banks[] = {{3, 5, 3 * 128 + 10}, {127, 100, 16383}, {0, 0, 0}};
    for (const auto& bank : banks) {
        sendShort(*state, stampAtMs(clockMs), 1, 0xB4, 0, bank.msb);
        sendShort(*state, stampAtMs(clockMs), 1, 0xB4, 32, bank.lsb);
        sendShort(*state, stampAtMs(clockMs), 1, 0xB4, 32, bank.lsb);
        EXPECT_EQ(b.sentBank[4].load(), bank.expected) << int(bank.msb) << " " << int(bank.lsb);
    }

    state->mixerChangedPorts.store(0);
    sendShort(*state, stampAtMs(clockMs), 1, 0xB4, 1, 64);  // modulation is no mixer value
    sendShort(*state, stampAtMs(clockMs), 1, 0x94, 60, 64);
    EXPECT_EQ(state->mixerChangedPorts.load(), 0);
    sendUntracked(*state, stampAtMs(clockMs), 0, 0xB2, 7, 11);
    EXPECT_EQ(state->mixerPort[0].sentVolume[2].load(), 0) << "untracked sends keep no books";
    // Port B got 16 messages: five values, three bank pairs of three messages each, plus the
    // modulation and the note. Port A got only the untracked one.
    EXPECT_EQ(sentTo("Loop B").size(), 16u);
    EXPECT_EQ(sentTo("Loop A").size(), 1u);
}

TEST_F(Output, FirstFaderMessageAfterADragStartClearsTheGroupOverflow) {
    MixerPortBlock& a = state->mixerPort[0];
    for (int16_t& overflow : a.groupOverflow) overflow = 5;
    // A valid flag of 0 marks the start of a drag.
    a.groupOverflowValid = 0;
    sendShort(*state, stampAtMs(clockMs), 0, 0xB0, 7, 1);
    for (int16_t overflow : a.groupOverflow) EXPECT_EQ(overflow, 0);
    EXPECT_EQ(a.groupOverflowValid, 1);
    a.groupOverflow[3] = 9;
    // A second fader message, on another channel, finds the flag set and leaves entry 3 alone.
    sendShort(*state, stampAtMs(clockMs), 0, 0xB1, 7, 2);
    EXPECT_EQ(a.groupOverflow[3], 9) << "only the first message after the drag start clears";
}

TEST_F(Output, LongSystemExclusiveGoesOutInChunksOf1000) {
    struct Case {
        size_t dataBytes;
        std::vector<size_t> chunks;
    } cases[] = {{2498, {1000, 1000, 500}}, {8, {10}}, {998, {1000}}, {999, {1000, 1}}};
    for (const Case& c : cases) {
        std::vector<uint8_t> body(c.dataBytes);
        for (size_t i = 0; i < body.size(); ++i) body[i] = uint8_t(i % 128);
        body.push_back(0xF7);
        // Each case rewrites track 0 and restarts at 3072, so only this case's message is sent.
        writeTrack(0, 0, joined({sysexRecords(3072, body), {noteOn(3072, 60)}}));
        midi::loopback::clearSent();
        startAt(3072);
        runFor(12);
        const auto sent = sentTo("Loop A");
        ASSERT_EQ(sent.size(), c.chunks.size() + 1) << c.dataBytes;
        std::vector<uint8_t> all;
        for (size_t i = 0; i < c.chunks.size(); ++i) {
            EXPECT_EQ(sent[i].bytes.size(), c.chunks[i]) << c.dataBytes << " chunk " << i;
            all.insert(all.end(), sent[i].bytes.begin(), sent[i].bytes.end());
        }
        EXPECT_EQ(all.front(), 0xF0);
        EXPECT_EQ(all.back(), 0xF7);
        EXPECT_EQ(std::vector<uint8_t>(all.begin() + 1, all.end()), body);
        EXPECT_EQ(sent.back().bytes, (Bytes{0x90, 60, 100})) << "the event after the message still plays";
    }
}

TEST_F(Output, PreviewNoteEndsAfter250To272Ms) {
    state->previewStatus = 0x91;
    state->previewNote = 60;
    state->previewVelocity = 90;
    state->previewPort = 1;
    state->previewRequest.store(1);
    // 600 ms is more than the note's length, so its end is seen.
    runFor(600);
    EXPECT_EQ(state->previewRequest.load(), 0);
    const auto sent = sentTo("Loop B");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].bytes, (Bytes{0x91, 60, 90}));
    EXPECT_EQ(sent[1].bytes, (Bytes{0x91, 60, 0}));
    // The note's end is a note-on with velocity 0, between 250 and 272 ms after the start.
    const uint32_t length = sent[1].stampMs - sent[0].stampMs;
    EXPECT_GE(length, 250u);
    EXPECT_LE(length, 272u);
}

TEST_F(Output, SecondPreviewEndsTheFirstAtOnce) {
    state->previewStatus = 0x90;
    state->previewNote = 60;
    state->previewVelocity = 90;
    state->previewRequest.store(1);
    runFor(60);
    // 60 still sounds when the second request comes, so a velocity-0 note-on for 60 goes out
    // before 62 starts.
    state->previewNote = 62;
    state->previewRequest.store(1);
    runFor(60);
    EXPECT_EQ(bytesOf(sentTo("Loop A")), (std::vector<Bytes>{{0x90, 60, 90}, {0x90, 60, 0}, {0x90, 62, 90}}));
    // A system message through the same request does not sound, so nothing ends it.
    midi::loopback::clearSent();
    // After 400 ms the 62 preview has ended on its own, as the expected messages show.
    runFor(400);
    state->previewStatus = 0xFA;
    state->previewRequest.store(1);
    runFor(400);
    EXPECT_EQ(bytesOf(sentTo("Loop A")), (std::vector<Bytes>{{0x90, 62, 0}, {0xFA}}));
}

TEST_F(Output, HousekeepingRequestsSendTheirMessages) {
    struct Case {
        // A pointer to the request flag; total counts the messages on both ports together.
        Shared<uint8_t> SequencerState::*request;
        std::vector<Bytes> perChannel;  // channel 0's messages on port A; the same follow on B
        size_t total;
    } cases[] = {
        {&SequencerState::allNotesOffRequest, {{0xB0, 123, 0}}, 32},
        {&SequencerState::fullVolumeRequest, {{0xB0, 7, 127}}, 32},
        {&SequencerState::resetControllersRequest,
         {{0xE0, 0, 64}, {0xB0, 1, 0}, {0xD0, 0}, {0xB0, 64, 0}, {0xB0, 123, 0}},
         160},
    };
    for (const Case& c : cases) {
        midi::loopback::clearSent();
        ((*state).*c.request).store(1);
        runFor(30);
        EXPECT_EQ(((*state).*c.request).load(), 0);
        const auto a = bytesOf(sentTo("Loop A"));
        const auto b = bytesOf(sentTo("Loop B"));
        EXPECT_EQ(a.size() + b.size(), c.total);
        ASSERT_GE(a.size(), c.perChannel.size());
        EXPECT_EQ(std::vector<Bytes>(a.begin(), a.begin() + long(c.perChannel.size())), c.perChannel);
        EXPECT_EQ(a, b);
        // The last message on port A is for channel 15.
        EXPECT_EQ(a.back()[0] & 0x0F, 15);
    }
}

TEST_F(Output, ChaseSendsItsItemsInOrderBeforeAnyTick) {
    // Every chase item starts with tick -1, so only the items set below are sent.
    for (auto& port : state->chase)
        for (auto& channel : port)
            for (ChaseItem& item : channel) item.tick = -1;
    // program, bank MSB, bank LSB, volume, reverb, chorus, pan, expression, pitch bend
    const uint8_t values[kChaseItems] = {5, 1, 2, 100, 40, 30, 64, 110, 70};
    const uint8_t statuses[kChaseItems] = {0xC3, 0xB3, 0xB3, 0xB3, 0xB3, 0xB3, 0xB3, 0xB3, 0xE3};
    // Port 1, channel 3 gets all nine items; port 0, channel 0 gets only item 3, a volume.
    for (int i = 0; i < kChaseItems; ++i) state->chase[1][3][i] = {3072, statuses[i], values[i]};
    state->chase[0][0][3] = {3072, 0xB0, 99};
    writeTrack(0, 0, {noteOn(3072, 60)});
    startAt(3072);
    state->chaseSendRequest.store(1);
    tick();
    EXPECT_EQ(state->chaseSendRequest.load(), 0);
    // The order sent differs from the array: bank MSB and LSB, program, volume, reverb, pan,
    // expression, chorus, pitch bend. The pitch bend goes out as LSB 64, MSB 70.
    EXPECT_EQ(bytesOf(sentTo("Loop B")),
              (std::vector<Bytes>{{0xB3, 0, 1}, {0xB3, 32, 2}, {0xC3, 5}, {0xB3, 7, 100}, {0xB3, 91, 40},
                                  {0xB3, 10, 64}, {0xB3, 11, 110}, {0xB3, 93, 30}, {0xE3, 64, 70}}));
    // The chased volume goes out before the note at the same tick.
    EXPECT_EQ(bytesOf(sentTo("Loop A")), (std::vector<Bytes>{{0xB0, 7, 99}, {0x90, 60, 100}}));
    // Chase sends keep the books: 1 * 128 + 2 = 130.
    EXPECT_EQ(state->mixerPort[1].sentBank[3].load(), 130);
}

TEST_F(Output, PendingMixerValuesGoOutInOrder) {
    MixerPortBlock& b = state->mixerPort[1];
    b.pendingVolume[2].store(90);
    b.pendingPan[2].store(20);
    // Bank 3 * 128 + 4 goes out as MSB 3 and LSB 4.
    b.pendingBank[1].store(3 * 128 + 4);
    b.mixerProgram[1].store(8);
    b.pendingChorus[1].store(10);
    state->pendingMixerPort.store(1);
    runFor(30);
    EXPECT_EQ(state->pendingMixerPort.load(), -1);
    // Channel 1's values go out before channel 2's; within a channel the bank comes first, then
    // the program, then the controllers.
    EXPECT_EQ(bytesOf(sentTo("Loop B")),
              (std::vector<Bytes>{{0xB1, 0, 3}, {0xB1, 32, 4}, {0xC1, 8}, {0xB1, 93, 10}, {0xB2, 7, 90}, {0xB2, 10, 20}}));
    // Each sent pending value is reset to -1, and the port to -1 as well.
    EXPECT_EQ(b.pendingVolume[2].load(), -1);
    EXPECT_EQ(b.pendingBank[1].load(), -1);
    EXPECT_EQ(b.sentVolume[2].load(), 0) << "pending values go out untracked";
}

// While recording, a mixer bank change takes the way through the byte queue: its nine
// bytes are recorded as three events and reach the output through thru.
TEST_F(Output, BankChangeWhileRecordingGoesThroughTheByteQueue) {
    state->recording.store(1);
    state->recordEnabled.store(1);
    state->recordWrite = state->poolFirstSlot;
    state->writeBlock = state->poolHead;
    state->thruChannel = 16;
    EventRecord* first = state->recordWrite;
    MixerPortBlock& a = state->mixerPort[0];
    // Bank 2 * 128 + 5 is sent as MSB 2 and LSB 5, followed by program 7, all on channel 6 of port
    // 0.
    a.pendingBank[6].store(2 * 128 + 5);
    a.mixerProgram[6].store(7);
    state->pendingMixerPort.store(0);
    runFor(30);
    EXPECT_EQ(bytesOf(sentTo("Loop A")), (std::vector<Bytes>{{0xB6, 0, 2}, {0xB6, 32, 5}, {0xC6, 7}}));
    // Three records follow the first slot directly: the two bank controllers and the program
    // change.
    ASSERT_EQ(state->recordWrite - first, 3);
    const Bytes statuses{first[0].status(), first[1].status(), first[2].status()};
    EXPECT_EQ(statuses, (Bytes{0xB6, 0xB6, 0xC6}));
    EXPECT_EQ(first[1].data1(), 32);
    EXPECT_EQ(first[1].data2(), 5);
    EXPECT_EQ(first[2].data1(), 7);
}

TEST_F(Output, SendAndEchoQueuesOnlyForTheRecordedPort) {
    state->recordEnabled.store(1);
    state->recordWrite = state->poolFirstSlot;
    state->writeBlock = state->poolHead;
    state->thruOn.store(0);
    EventRecord* first = state->recordWrite;
    state->internalRecordSource = 2;  // port B
    sendAndEcho(*state, stampAtMs(clockMs), 0, 0x90, 60, 100);
    // A program change is a two-byte message; its third value 0 does not appear in the record.
    sendAndEcho(*state, stampAtMs(clockMs), 1, 0xC1, 9, 0);
    sendAndEcho(*state, stampAtMs(clockMs), 1, 0x91, 61, 100);
    runFor(6);
    // Only the two sends to port 1 are recorded; the send to port 0 goes out without being
    // recorded.
    ASSERT_EQ(state->recordWrite - first, 2);
    EXPECT_EQ(first[0].status(), 0xC1);
    EXPECT_EQ(first[0].data1(), 9);
    EXPECT_EQ(first[1].status(), 0x91);
    EXPECT_EQ(sentTo("Loop A").size(), 1u);
    EXPECT_EQ(sentTo("Loop B").size(), 2u);
}

// No SetUp override, so the failing device can be chosen before the library starts.
struct MissingDevice : EngineTest {};

TEST_F(MissingDevice, PortThatFailsToOpenStaysSilentAndTheEngineRuns) {
    midi::loopback::setFailingDevice("Loop A");
    startLibrary();
    // The failed port is flagged as missing and has no output handle.
    EXPECT_EQ(state->deviceMissing.load(), 1);
    EXPECT_EQ(state->midiOutA.load(), 0);
    writeTrack(0, 0, {noteOn(3072, 60), noteOn(3080, 61)});
    writeTrack(0, 1, {noteOn(3072, 62)});
    // Track 0,1 plays on port 1 (B), which opened.
    trackSlot(*state, 0, 1).port = 1;
    startAt(3072);
    runFor(100);
    // The position moves past 3100, so the engine runs on without port A.
    EXPECT_GT(state->position.load(), 3100u);
    EXPECT_TRUE(sentTo("Loop A").empty());
    EXPECT_EQ(sentTo("Loop B").size(), 1u);
}

}  // namespace

namespace {

// Recording what port A plays: the parser runs every 100 echoed bytes, so a long message
// reaches the recording whole through the 512-byte queue.
TEST_F(Output, InternalRecordingTakesALongSysexWhole) {
    std::vector<uint8_t> body(1500);
    // 1500 data bytes, all below 128, then 0xF7.
    for (size_t i = 0; i < body.size(); ++i) body[i] = uint8_t((i * 7) % 128);
    body.push_back(0xF7);
    writeTrack(0, 0, joined({sysexRecords(3072, body), {noteOn(3072, 60)}}));
    // Source 1 records what port A plays.
    state->internalRecordSource = 1;
    state->recordEnabled.store(1);
    state->thruOn.store(0);
    state->recordWrite = state->poolFirstSlot;
    state->writeBlock = state->poolHead;
    EventRecord* first = state->recordWrite;
    startAt(3072);
    runFor(12);
    // Stopping before the chain is closed keeps the engine from writing more records into it.
    state->stopped.store(1);
    ASSERT_TRUE(endChain(*state, state->recordWrite));
    storeChain(*state, 0, 5, detachChain(*state));
    // The stored track begins at the recording's first slot, so its head is the first record
    // written.
    EventRecord* recorded = trackSlot(*state, 0, 5).firstEvent;
    ASSERT_EQ(recorded, first);
    EXPECT_EQ(recorded->status(), 0xF0);
    // readSysex gives the data without the 0xF0, through the 0xF7.
    EXPECT_EQ(readSysex(*state, recorded), body);
    EventRecord* note = nextEvent(*state, recorded);
    EXPECT_EQ(note->status(), 0x90);
    EXPECT_EQ(note->data1(), 60);
}

}  // namespace

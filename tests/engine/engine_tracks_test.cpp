/*
 * Tests of how the engine plays tracks. Each test writes events into track slots through the
 * fixture, sets fields on the shared SequencerState, starts play at a song tick with startAt and
 * advances with runFor. It then checks the messages captured on the loopback ports "Loop A" and
 * "Loop B", comparing their bytes and, through gridTime, their stamps. Looped cases reuse one
 * state, so each case resets every field it touches and clears the captured messages before it
 * starts.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "driver/output.h"
#include "song/song_structure.h"
#include "tests/engine/engine_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The library is started after the base SetUp, so every test begins with the engine running.
struct EngineTracks : EngineTest {
    void SetUp() override {
        EngineTest::SetUp();
        startLibrary();
    }
    // Takes the track first and the pattern second, which is the reverse of trackSlot's order; the
    // pattern defaults to 0.
    TrackSlot& slot(int track, int pattern = 0) { return trackSlot(*state, pattern, track); }
    // Drops the stamps so that whole message lists can be compared by bytes alone.
    static std::vector<Bytes> bytesOf(const std::vector<midi::loopback::SentMessage>& sent) {
        std::vector<Bytes> result;
        for (const auto& message : sent) result.push_back(message.bytes);
        return result;
    }
};

// Each case passes a note-on recorded on channel 3 through one track's channel, transpose,
// velocity and compress settings. For example, transpose 12 turns key 60 into 72, and compress 1
// turns velocity 100 into (100 - 64) / 2 + 64 = 82.
TEST_F(EngineTracks, TrackSettingsTransformTheMessage) {
    struct Case {
        uint8_t channel;
        int8_t transpose;
        int8_t velocity;
        uint8_t compress;
        uint8_t key;
        uint8_t inVelocity;
        Bytes expected;
    } cases[] = {
        {16, 0, 0, 0, 60, 100, {0x93, 60, 100}},    // 16 keeps the recorded channel
        {5, 0, 0, 0, 60, 100, {0x95, 60, 100}},
        {16, 12, 0, 0, 60, 100, {0x93, 72, 100}},
        {16, -70, 0, 0, 60, 100, {0x93, 0, 100}},    // clamped at 0
        {16, 100, 0, 0, 60, 100, {0x93, 127, 100}},  // clamped at 127
        {16, 0, 40, 0, 60, 100, {0x93, 60, 127}},
        {16, 0, -120, 0, 60, 100, {0x93, 60, 1}},    // a note-on never becomes a note-off
        {16, 0, 0, 1, 60, 100, {0x93, 60, 82}},      // (100 - 64) / 2 + 64
        {16, 0, 0, 2, 60, 20, {0x93, 60, 53}},       // (20 - 64) >> 2 = -11
        {16, 0, 10, 1, 60, 0, {0x93, 60, 0}},        // velocity 0 stays 0
    };
    for (const Case& c : cases) {
        // The track is written anew for every case, so the previous case's play record is not
        // reused.
        writeTrack(0, 0, {noteOn(3072, c.key, c.inVelocity, 3)});
        slot(0).channel = c.channel;
        slot(0).transpose = c.transpose;
        slot(0).velocity = c.velocity;
        slot(0).compress = c.compress;
        midi::loopback::clearSent();
        startAt(3072);
        runFor(12);
        const auto sent = sentWithStatus("Loop A", 0x90, 0xF0);
        // Exactly one note-on must come out per case, so a transform never drops or doubles the
        // note.
        ASSERT_EQ(sent.size(), 1u) << int(c.channel) << " " << int(c.transpose);
        EXPECT_EQ(sent[0].bytes, c.expected) << int(c.channel) << " " << int(c.transpose) << " " << int(c.velocity);
    }
}

// There are four independent ways to silence track 4. Every case clears all four, then sets just
// one.
TEST_F(EngineTracks, MutedDisabledOrMaskedTracksStaySilent) {
    struct Case {
        const char* what;
        void (*silence)(SequencerState&);
    } cases[] = {
        {"mute flag", [](SequencerState& s) { trackSlot(s, 0, 4).mute = 1; }},
        {"enable flag", [](SequencerState& s) { s.trackEnabled[0][4] = 0; }},
        {"entry mask", [](SequencerState& s) { arrangementEntry(s, 0).muteMask = 1u << 4; }},
        {"mixer mute", [](SequencerState& s) { s.mixerPort[0].mute[4] = 1; }},
    };
    for (const Case& c : cases) {
        writeTrack(0, 4, {noteOn(3072, 60), noteOff(3100, 60)});
        slot(4).mute = 0;
        state->trackEnabled[0][4] = 1;
        arrangementEntry(*state, 0).muteMask = 0;
        state->mixerPort[0].mute[4] = 0;
        c.silence(*state);
        midi::loopback::clearSent();
        startAt(3072);
        runFor(200);
        EXPECT_TRUE(sentTo("Loop A").empty()) << c.what;
        // A silenced track still walks its events, so it does not fall behind the song.
        EXPECT_EQ(slot(4).playEvent->status(), kStatusEndOfTrack) << c.what << ": the play record moves on all the same";
    }
}

// A delay of 10 ticks moves the note-on from tick 3072 to the grid time of tick 3082.
TEST_F(EngineTracks, DelayShiftsTheTrack) {
    writeTrack(0, 0, {noteOn(3072, 60)});
    slot(0).delay = 10;
    startAt(3072);
    runFor(100);
    const auto sent = sentTo("Loop A");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].stampMs, gridTime(startMs, 3072, 3082));
}

TEST_F(EngineTracks, LoopOfOneBarRepeatsTheBarIncludingItsLastTick) {
    writeTrack(0, 0, {noteOn(3072, 60), noteOff(3100, 60), noteOn(3839, 61), noteOn(3900, 62)});
    // The loop end is inclusive: 3071 + 768 = 3839, so the loop is exactly one 768-tick bar. Its
    // events repeat at 3840 and 4608, and the key 62 at 3900 lies beyond it.
    slot(0).loopEnd = 3071 + 768;
    startAt(3072);
    runFor(4100);  // a little over two bars

    struct Expected {
        Bytes bytes;
        uint32_t songTick;
    } expected[] = {
        {{0x90, 60, 100}, 3072}, {{0x80, 60, 64}, 3100}, {{0x90, 61, 100}, 3839},
        {{0x80, 61, 64}, 3839},  // sounding notes end when the loop turns
        {{0x90, 60, 100}, 3840}, {{0x80, 60, 64}, 3868}, {{0x90, 61, 100}, 4607},
        {{0x80, 61, 64}, 4607},  {{0x90, 60, 100}, 4608},
    };
    const auto sent = sentTo("Loop A");
    // This is at least, not equal, because runFor can reach past tick 4608 and capture later
    // messages.
    ASSERT_GE(sent.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(sent[i].bytes, expected[i].bytes) << i;
        EXPECT_EQ(sent[i].stampMs, gridTime(startMs, 3072, expected[i].songTick)) << i;
    }
    for (const auto& message : sent) EXPECT_NE(message.bytes[1], 62) << "the event past the loop never plays";
}

// Tracks 0 and 1 are on port 0, and track 2 is on port 1. Soloing track 1 in port 0's mixer
// silences track 0. Track 2 still plays, because port 1 has no solo.
TEST_F(EngineTracks, SoloActsPerPort) {
    writeTrack(0, 0, {noteOn(3072, 60, 100, 1)});
    writeTrack(0, 1, {noteOn(3072, 61, 100, 2)});
    writeTrack(0, 2, {noteOn(3072, 62, 100, 2)});
    // Channel 16 keeps each note's recorded channel, so the notes come out on channels 1 and 2 as
    // 0x91 and 0x92.
    for (int t = 0; t < 3; ++t) slot(t).channel = 16;
    slot(2).port = 1;
    state->mixerPort[0].anySolo = 1;
    state->mixerPort[0].solo[1] = 1;
    startAt(3072);
    runFor(20);
    EXPECT_EQ(bytesOf(sentTo("Loop A")), (std::vector<Bytes>{{0x91, 60, 100}}));
    EXPECT_EQ(bytesOf(sentTo("Loop B")), (std::vector<Bytes>{{0x92, 62, 100}}));
    EXPECT_EQ(state->trackActivity[1].load(), 1) << "activity shows even for a soloed-out track";
}

// The song entry transposes by 5, so track 0's key 60 on channel 0 sounds as 65. Track 1's channel
// 9 is flagged exempt and stays 36, and the parallel pattern's key 50 is untouched.
TEST_F(EngineTracks, SongTransposeSparesFlaggedChannelsAndTheParallelPattern) {
    writeTrack(0, 0, {noteOn(3072, 60, 100, 0)});
    writeTrack(0, 1, {noteOn(3072, 36, 100, 9)});
    writeTrack(kParallelPattern, 0, {noteOn(3072, 50, 100, 0)});
    for (int t = 0; t < 2; ++t) slot(t).channel = 16;
    slot(0, kParallelPattern).channel = 16;
    state->noSongTranspose[0][9] = 1;
    arrangementEntry(*state, 0).transpose = 5;
    state->songMode = 1;
    startAt(3072);
    // The parallel pattern is started by hand: its play record is set to its first event and every
    // position in trackPosition[1] to 3072.
    TrackSlot& parallel = slot(0, kParallelPattern);
    parallel.playEvent = parallel.firstEvent;
    for (uint32_t& p : state->trackPosition[1]) p = 3072;
    runFor(20);
    EXPECT_EQ(bytesOf(sentTo("Loop A")), (std::vector<Bytes>{{0x90, 65, 100}, {0x99, 36, 100}, {0x90, 50, 100}}));
}

// The first entry ends at 3840, and the second plays pattern 1 until 4608 with an upbeat of 96.
// Pattern tick 2976 (3072 - 96) therefore sounds at 3744 and tick 3072 at 3840. Tick 3900 would
// fall at 4668, past the entry's end. The third entry's stop flag ends the song.
TEST_F(EngineTracks, SongAdvancesWithUpbeatAndStopsAtTheEndOfSong) {
    ArrangementEntry& first = arrangementEntry(*state, 0);
    ArrangementEntry& second = arrangementEntry(*state, 1);
    ArrangementEntry& last = arrangementEntry(*state, 2);
    first.end = 3072 + 768;
    second.pattern = &state->patternTable[1];
    second.patternNumber = 1;
    second.upbeat = 96;
    second.end = 3072 + 2 * 768;
    last.stop = 1;
    last.patternNumber = 7;
    writeTrack(1, 0, {noteOn(2976, 40), noteOn(3072, 41), noteOn(3900, 42)});
    state->songMode = 1;
    startAt(3072);
    runFor(4200);

    const auto sent = sentWithStatus("Loop A", 0x90);
    ASSERT_EQ(sent.size(), 2u) << "the second entry ends before its note at 3900";
    EXPECT_EQ(sent[0].bytes[1], 40);
    EXPECT_EQ(sent[0].stampMs, gridTime(startMs, 3072, 3840 - 96)) << "the upbeat starts early";
    EXPECT_EQ(sent[1].bytes[1], 41);
    EXPECT_EQ(sent[1].stampMs, gridTime(startMs, 3072, 3840));
    EXPECT_EQ(state->songEnded.load(), 1);
    EXPECT_EQ(state->stopped.load(), 1);
    EXPECT_EQ(state->songEntry.load(), 2);
    EXPECT_EQ(state->songPattern.load(), 7);
    EXPECT_EQ(state->position.load(), 3072u + 2 * 768) << "the song stops at the end of the second entry";
}

// Track 0 holds sustain (controller 64 at 127) and two keys on port 0, and track 1 holds a key on
// port 1.
TEST_F(EngineTracks, ReleaseAllEndsSoundingNotesAndSustain) {
    writeTrack(0, 0, {controller(3072, 64, 127, 0), noteOn(3072, 60), noteOn(3073, 64)});
    writeTrack(0, 1, {noteOn(3072, 70, 100, 1)});
    slot(0).channel = 16;
    slot(1).channel = 16;
    slot(1).port = 1;
    startAt(3072);
    runFor(30);
    midi::loopback::clearSent();
    state->releaseAllRequest.store(1);
    runFor(30);
    EXPECT_EQ(state->releaseAllRequest.load(), 0);
    // Release-all sends the note-offs first and then sustain off, each on the port and channel the
    // note went out on.
    EXPECT_EQ(bytesOf(sentTo("Loop A")), (std::vector<Bytes>{{0x80, 60, 64}, {0x80, 64, 64}, {0xB0, 64, 0}}));
    EXPECT_EQ(bytesOf(sentTo("Loop B")), (std::vector<Bytes>{{0x81, 70, 64}}));
    midi::loopback::clearSent();
    // A second release finds nothing sounding and sends nothing at all.
    state->releaseAllRequest.store(1);
    runFor(30);
    EXPECT_TRUE(midi::loopback::sentMessages().empty()) << "nothing sounds any more";
}

// With the left locator at 3072, a cycle 191 ticks long jumps, while one 190 ticks long lets play
// run past the right locator. Swapped locators jump as soon as play passes the right one.
TEST_F(EngineTracks, CycleJumpsOnlyWhenLongEnoughOrReversed) {
    struct Case {
        uint32_t left, right;
        bool jumps;
    } cases[] = {
        {3072, 3072 + 191, true},
        {3072, 3072 + 190, false},
        {3500, 3200, true},  // right before left: passing the right locator jumps
    };
    for (const Case& c : cases) {
        state->leftLocator.store(c.left);
        state->rightLocator.store(c.right);
        state->cycleOn.store(1);
        state->cycleJumped.store(0);
        state->cycleEntry[0] = &arrangementEntry(*state, 0);
        startAt(3072);
        runFor(700);
        EXPECT_EQ(state->cycleJumped.load(), c.jumps ? 1 : 0) << c.left << ".." << c.right;
        if (!c.jumps) {
            EXPECT_GT(state->position.load(), c.right);
        }
    }
}

// A cycle from 3072 to 3456 in 4/4, its start stored with track 1 at its first event.
void storeHalfBarCycle(SequencerState& state, EventRecord* firstOfTrack1) {
    // 3456 - 3072 = 384, which is half of a 768-tick bar of four 192-tick beats.
    state.leftLocator.store(3072);
    state.rightLocator.store(3456);
    state.cycleOn.store(1);
    state.cycleEntry[0] = &arrangementEntry(state, 0);
    state.cycleTrackEvent[0] = firstOfTrack1;
    for (uint32_t& p : state.cycleTrackPosition) p = 3072;
    state.activeSignature.cycleTicksPerBeat = 192;
    state.activeSignature.cycleBeatsPerBar = 4;
    // The signature record stored for the cycle start is the one now playing.
    state.activeSignature.cycleEvent = state.activeSignature.playEvent;
}

// Key 61 from 3400 is still sounding at the jump tick 3456. The first three messages are on 60,
// off 60 and on 61.
TEST_F(EngineTracks, CycleReplaysFromTheLeftLocatorOnTheGrid) {
    writeTrack(0, 0, {noteOn(3072, 60), noteOff(3300, 60), noteOn(3400, 61)});
    storeHalfBarCycle(*state, slot(0).firstEvent);
    startAt(3072);
    runFor(1300);

    const auto sent = sentTo("Loop A");
    ASSERT_GE(sent.size(), 5u);
    EXPECT_EQ(sent[3].bytes, (Bytes{0x80, 61, 64})) << "the jump ends what sounds";
    EXPECT_EQ(sent[3].stampMs, gridTime(startMs, 3072, 3456));
    EXPECT_EQ(sent[4].bytes, (Bytes{0x90, 60, 100}));
    EXPECT_EQ(sent[4].stampMs, gridTime(startMs, 3072, 3456)) << "the left locator plays in the right locator's place";
    EXPECT_EQ(state->cycleJumped.load(), 1);
}

// A track written anew after the cycle start was stored plays its new chain after the jump,
// never the freed one the cycle start kept a place in.
TEST_F(EngineTracks, CycleJumpPlaysTheTrackWrittenSinceTheCycleStartWasStored) {
    // The first chain is stored as the cycle start's place, then replaced by a chain with key 70.
    writeTrack(0, 0, {noteOn(3072, 60), noteOff(3200, 60)});
    storeHalfBarCycle(*state, slot(0).firstEvent);
    writeTrack(0, 0, {noteOn(3072, 70), noteOff(3200, 70)});
    startAt(3072);
    runFor(1300);

    std::vector<int> played;
    for (const auto& sent : sentTo("Loop A"))
        if (sent.bytes.size() == 3 && (sent.bytes[0] & 0xF0) == 0x90 && sent.bytes[2] > 0) played.push_back(sent.bytes[1]);
    ASSERT_GE(played.size(), 2u) << "played before and after the jump";
    // Every note-on, before and after the jump, must be the rewritten key 70.
    for (int key : played) EXPECT_EQ(key, 70);
    EXPECT_EQ(state->cycleJumped.load(), 1);
}

// A device slaved to the clock follows each jump back: the song position pointer of the
// left locator (rounded up to a sixteenth), and clocks again from that sixteenth on.
TEST_F(EngineTracks, CycleJumpTellsTheClockSlaveWhereThePassBegins) {
    // The pointer counts sixteenths of 48 ticks from 3072, rounded up. For example, 790 / 48 is
    // about 16.5, giving 17 and a first clock at 17 × 48 = 816. 200 sixteenths split into the
    // 7-bit bytes 72 and 1.
    struct Case {
        uint32_t left;
        Bytes pointer;
        uint32_t firstClock;
    } cases[] = {
        {3072 + 768, {0xF2, 16, 0}, 3072 + 768},
        {3072 + 790, {0xF2, 17, 0}, 3072 + 816},
        {3072 + 48 * 200, {0xF2, 200 % 128, 1}, 3072 + 48 * 200},
    };
    for (const Case& c : cases) {
        midi::loopback::clearSent();
        state->clockOut = 1;
        state->countInTicks.store(0);
        state->leftLocator.store(c.left);
        // A 384-tick cycle started 300 ticks in reaches its right locator 84 ticks later.
        state->rightLocator.store(c.left + 384);
        state->cycleOn.store(1);
        state->cycleEntry[0] = &arrangementEntry(*state, 0);
        startAt(c.left + 300);
        runFor(400);
        ASSERT_EQ(state->cycleJumped.load(), 1);
        const auto sent = sentTo("Loop A");
        const auto pointer = std::find_if(sent.begin(), sent.end(), [](const auto& m) { return m.bytes[0] == 0xF2; });
        ASSERT_NE(pointer, sent.end()) << c.left;
        EXPECT_EQ(pointer->bytes, c.pointer);
        // The pointer goes out at the right locator's time, where the jump happens.
        EXPECT_EQ(pointer->stampMs, gridTime(startMs, c.left + 300, c.left + 384));
        ASSERT_NE(pointer + 1, sent.end());
        EXPECT_EQ((pointer + 1)->bytes, Bytes{0xF8}) << "then the clock goes on";
        // The first clock waits for the rounded-up sixteenth, so with a left locator of 790 it
        // comes 26 ticks after the jump.
        EXPECT_EQ((pointer + 1)->stampMs, gridTime(startMs, c.left + 300, c.left + 384 + c.firstClock - c.left));
    }
}

// Track 3 on channel 3 and track 4 on channel 4 both sound. Release set 0, index 3 ends only track
// 3's key.
TEST_F(EngineTracks, ReleaseTrackEndsOnlyThatTracksNotes) {
    writeTrack(0, 3, {noteOn(3072, 60, 100, 3)});
    writeTrack(0, 4, {noteOn(3072, 62, 100, 4)});
    startAt(3072);
    runFor(20);
    midi::loopback::clearSent();
    state->releaseTrackSet = 0;
    state->releaseTrackIndex = 3;
    state->releaseTrackRequest.store(1);
    runFor(30);
    EXPECT_EQ(state->releaseTrackRequest.load(), 0);
    EXPECT_EQ(bytesOf(sentTo("Loop A")), (std::vector<Bytes>{{0x83, 60, 64}}));
}

TEST_F(EngineTracks, PlayingNoteListHolds45NotesAndTheLastGivesWay) {
    Events chord;
    // This writes 46 keys, from 20 to 65, one more than the list holds.
    for (uint8_t key = 20; key < 20 + 46; ++key) chord.push_back(noteOn(3072, key));
    writeTrack(0, 0, chord);
    startAt(3072);
    runFor(20);
    midi::loopback::clearSent();
    state->releaseAllRequest.store(1);
    runFor(30);
    const auto released = bytesOf(sentTo("Loop A"));
    ASSERT_EQ(released.size(), 45u);
    // Releases follow list order, so index 43 is key 63. The 45th place, which held key 64, now
    // holds key 65, and key 64 is never released.
    EXPECT_EQ(released[43], (Bytes{0x80, 63, 64}));
    EXPECT_EQ(released[44], (Bytes{0x80, 65, 64})) << "the 46th note took the 45th's place";
}

}  // namespace

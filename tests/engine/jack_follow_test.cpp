// The engine following a JACK transport, against a transport of the test's own whose period
// clock runs 0.1 % slow against the millisecond clock (as a dummy server's may): the notes
// must land on the frames the transport gives their ticks.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "driver/jack_sync.h"
#include "driver/output.h"
#include "song/arrangement.h"
#include "state/engine_lock.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/wait_until.h"

namespace {

constexpr uint32_t kRate = 48000;
constexpr uint32_t kPeriodFrames = 256;
constexpr double kCycleUs = kPeriodFrames * 1e6 / kRate * 1.001;
constexpr uint32_t kFramesPerTick = kRate / 384;  // 120 quarter notes a minute

// JACK's transport as a client sees it: requests take effect two cycles after they are made,
// a locate while rolling rolls on from the new frame.
class TestTransport final : public midi::TransportClient {
public:
    // Rolling cycles the view still shows the transport standing: the engine sees a start late.
    int hiddenCycles = 0;
    // A timebase master's bars (4/4 at 120 from frame 0, 1920 ticks a beat), given of this
    // many cycles before; -1 = none.
    int barsCyclesBehind = -1;
    struct Roll {
        int64_t cycle;
        uint32_t frame;
    };
    std::vector<Roll> rolls;  // every start and every jump while rolling

    void catchUp(uint64_t nowUs) {
        now_ = int64_t(double(nowUs) / kCycleUs);
        for (const Request& r : requests_) {
            if (r.cycle > now_) continue;
            const uint32_t before = frameAt(r.cycle);
            if (r.locate) {
                if (r.frame != before) ++jumps_;
                locatesDone_ = r.number;
                if (rolling_) rolls.push_back({r.cycle, r.frame});
                standFrame_ = r.frame;
            } else if (!rolling_) {
                rolling_ = true;
                rolls.push_back({r.cycle, standFrame_});
            }
        }
        std::erase_if(requests_, [&](const Request& r) { return r.cycle <= now_; });
    }

    // When the transport plays frame f, rolling on from `roll`.
    static double usOfFrame(const Roll& roll, uint32_t f) {
        return (double(roll.cycle) + (double(f) - double(roll.frame)) / kPeriodFrames) * kCycleUs;
    }

    bool open(bool) override { return true; }
    void close() override {}
    bool alive() const override { return true; }
    midi::TransportView view() const override {
        midi::TransportView v;
        const bool shown = rolling_ && now_ - rolls.back().cycle >= hiddenCycles;
        v.rolling = shown;
        v.frame = shown ? frameAt(now_) : rolls.empty() ? standFrame_ : rolls.back().frame;
        v.rollFrame = rolls.empty() ? 0 : rolls.back().frame;
        v.cycleUs = uint64_t(double(now_) * kCycleUs);
        v.sampleRate = kRate;
        v.periodFrames = kPeriodFrames;
        v.usPerFrame = kCycleUs / kPeriodFrames;
        if (barsCyclesBehind >= 0 && shown) {
            const uint32_t behind = uint32_t(barsCyclesBehind) * kPeriodFrames;
            const double beats = double(v.frame - std::min(v.frame, behind)) / (kRate / 2);
            v.bbtValid = true;
            v.bar = int32_t(beats / 4) + 1;
            v.beat = int32_t(std::fmod(beats, 4)) + 1;
            v.tick = int32_t((beats - std::floor(beats)) * 1920);
            v.ticksPerBeat = 1920;
        }
        v.jumps = jumps_;
        v.locatesDone = locatesDone_;
        return v;
    }
    void start() override { requests_.push_back({now_ + 2, false, 0, 0}); }
    void stop() override {}
    uint32_t locate(uint32_t frame) override {
        requests_.push_back({now_ + 2, true, frame, ++locatesAsked_});
        return locatesAsked_;
    }
    // A follower never leads.
    void startAt(uint32_t, uint64_t) override {}
    void lead(const midi::LeadPosition&) override {}
    uint64_t timebaseAnswers() const override { return 0; }
    midi::Timebase timebase() const override { return midi::Timebase::notAsked; }
    void takeTimebase() override {}

private:
    struct Request {
        int64_t cycle;
        bool locate;
        uint32_t frame;
        uint32_t number;
    };
    uint32_t frameAt(int64_t cycle) const {
        if (!rolling_) return standFrame_;
        for (auto r = rolls.rbegin(); r != rolls.rend(); ++r)
            if (r->cycle <= cycle) return r->frame + uint32_t(cycle - r->cycle) * kPeriodFrames;
        return standFrame_;
    }
    std::vector<Request> requests_;
    int64_t now_ = 0;
    bool rolling_ = false;
    uint32_t standFrame_ = 0;
    uint32_t jumps_ = 0;
    uint32_t locatesDone_ = 0;
    uint32_t locatesAsked_ = 0;
};

struct JackFollow : EngineTest {
    TestTransport transport;

    void SetUp() override {
        EngineTest::SetUp();
        startLibrary();
        useTransportClient(&transport);
        // A client joins once it has seen a cycle.
        turns(uint32_t(kCycleUs / 1000) + 1);
        state->jackTransport.mode.store(uint8_t(JackTransportMode::follow));
        ASSERT_TRUE(waitUntil([&] { return state->jackTransport.connected.load() != 0; }, std::chrono::seconds(5)));
        turns(30);
    }
    void TearDown() override {
        state->jackTransport.mode.store(uint8_t(JackTransportMode::off));
        waitUntil([&] { return state->jackTransport.connected.load() == 0; }, std::chrono::seconds(5));
        followJackTransport(*state);
        useTransportClient(nullptr);
        EngineTest::TearDown();
    }
    void turns(uint32_t ms) {
        for (uint32_t end = clockMs + ms; clockMs < end;) {
            clockMs += 6;
            transport.catchUp(uint64_t(clockMs) * 1000);
            TIMEFUNC(state->timerId.load(), 0, 0, 0, 0);
        }
    }
    // Play as the command does: the song at t, the transport asked there and to start.
    void play(uint32_t t) {
        startAt(t);
        state->stopped.store(1);
        state->jackTransport.locateTick.store(t);
        state->jackTransport.locateRequest.store(1);
        state->jackTransport.startRequest.store(1);
    }
};

Events beats(uint32_t from, int count, uint32_t length = 96) {
    Events events;
    for (int i = 0; i < count; ++i) {
        events.push_back(noteOn(from + 192 * uint32_t(i), uint8_t(60 + i % 12)));
        events.push_back(noteOff(from + 192 * uint32_t(i) + length, uint8_t(60 + i % 12)));
    }
    return events;
}

// The Play locates the transport to where it stands already, which makes no jump; the song
// still locks, and stays so while the transport's clock runs slow.
TEST_F(JackFollow, NotesLandOnTheTransportsFramesAfterALocateToWhereItStands) {
    constexpr int kBeats = 60;
    writeTrack(0, 0, beats(kBarOne, kBeats));
    play(kBarOne);
    turns(kBeats * 500 + 200);
    const auto sent = sentWithStatus("Loop A", 0x90);
    ASSERT_EQ(sent.size(), size_t(kBeats));
    ASSERT_EQ(transport.rolls.size(), 1u);
    for (int i = 2; i < kBeats; ++i) {
        const double expectedUs = TestTransport::usOfFrame(transport.rolls[0], uint32_t(i) * 192 * kFramesPerTick);
        EXPECT_NEAR(double(sent[i].stampUs), expectedUs, 1000.0) << "beat " << i;
    }
}

struct JackFollowBars : JackFollow, ::testing::WithParamInterface<int> {};

// A master whose bars agree with the song's tempo map, also when the server gives them of the
// cycle before (PipeWire does), moves nothing: the song locks to the frames.
TEST_P(JackFollowBars, TheMastersBarsOfTheCycleBeforeDoNotMoveTheLock) {
    constexpr int kBeats = 12;
    transport.barsCyclesBehind = GetParam();
    transport.hiddenCycles = 3;
    writeTrack(0, 0, beats(kBarOne, kBeats));
    play(kBarOne);
    turns(kBeats * 500 + 200);
    const auto sent = sentWithStatus("Loop A", 0x90);
    ASSERT_EQ(sent.size(), size_t(kBeats));
    for (int i = 2; i < kBeats; ++i) {
        const double expectedUs = TestTransport::usOfFrame(transport.rolls[0], uint32_t(i) * 192 * kFramesPerTick);
        EXPECT_NEAR(double(sent[i].stampUs), expectedUs, 1000.0) << "beat " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(CyclesBehind, JackFollowBars, ::testing::Values(0, 1));

// The song's own cycle jump moves the transport to the left locator; once the transport
// has arrived there the song locks to it again, pass after pass.
TEST_F(JackFollow, EachCyclePassLocksAgainOnceTheTransportHasArrived) {
    constexpr uint32_t kPassBeats = 8;
    writeTrack(0, 0, beats(kBarOne, kPassBeats));
    state->leftLocator.store(kBarOne);
    state->rightLocator.store(kBarOne + 192 * kPassBeats);
    state->cycleOn.store(1);
    play(kBarOne);
    {
        EngineHalt halt(*state);
        storeCycleStart(*state);
    }
    turns(3 * kPassBeats * 500 + 200);
    ASSERT_GE(transport.rolls.size(), 3u) << "a start and two jumps";
    std::vector<uint64_t> ons;
    for (const auto& m : sentWithStatus("Loop A", 0x90)) ons.push_back(m.stampUs);
    ASSERT_GE(ons.size(), 3 * kPassBeats - 1);
    for (size_t pass = 0; pass < 3; ++pass) {
        // The song moves the transport to where it is as it notices its jump, a few ticks on.
        const TestTransport::Roll& roll = transport.rolls[pass];
        for (uint32_t i = 2; i < kPassBeats && pass * kPassBeats + i < ons.size(); ++i) {
            const double expectedUs = TestTransport::usOfFrame(roll, i * 192 * kFramesPerTick);
            EXPECT_NEAR(double(ons[pass * kPassBeats + i]), expectedUs, 1000.0) << "pass " << pass << ", beat " << i;
        }
    }
}

struct JackFollowLateStart : JackFollow, ::testing::WithParamInterface<int> {};

// The engine sees the transport roll only some cycles after it began: the notes due since
// then go out at once, in order, each note-on before its note-off, none left out.
TEST_P(JackFollowLateStart, TheFirstNotesGoOutAtOnceInOrder) {
    transport.hiddenCycles = GetParam();
    Events notes;
    for (uint32_t t = kBarOne; t < kBarOne + 48; t += 4) {
        notes.push_back(noteOn(t, uint8_t(40 + (t - kBarOne) / 4)));
        notes.push_back(noteOff(t + 2, uint8_t(40 + (t - kBarOne) / 4)));
    }
    writeTrack(0, 0, notes);
    play(kBarOne);
    turns(400);
    const auto sent = sentTo("Loop A");
    std::vector<uint8_t> played;
    for (const auto& m : sent)
        if ((m.bytes[0] & 0xE0) == 0x80) played.push_back(m.bytes[0] & 0xF0), played.push_back(m.bytes[1]);
    std::vector<uint8_t> expected;
    for (const EventRecord& r : notes) expected.push_back(r.status() & 0xF0), expected.push_back(r.data1());
    EXPECT_EQ(played, expected) << "every note-on with its note-off, in the song's order";
    for (size_t k = 1; k < sent.size(); ++k) EXPECT_LE(sent[k - 1].stampUs, sent[k].stampUs) << k;
    ASSERT_FALSE(sent.empty());
    const double seenUs = TestTransport::usOfFrame(transport.rolls[0], uint32_t(GetParam()) * kPeriodFrames);
    EXPECT_LE(double(sent.front().stampUs), seenUs + 6000) << "the first note goes out as the start is seen";
}

INSTANTIATE_TEST_SUITE_P(HiddenCycles, JackFollowLateStart, ::testing::Values(1, 3, 5));

}  // namespace

/*
 * Runs the sequencer engine on its own timer thread against loopback MIDI devices while other
 * threads halt it, rewrite chains, raise request flags, drive the transport, swap port A's device
 * and inject input. SetUp resets the shared state, initialises the library and builds the
 * conductor chains and an empty song with the engine halted. startPlayback then sets positions,
 * tempo and cycle under the engine lock. Each test polls the state from the main thread, stops its
 * helper threads, and finally checks with the engine halted that the record pool is still
 * consistent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <set>
#include <thread>

#include "driver/device_names.h"
#include "driver/engine.h"
#include "driver/midi_input_acknowledge.h"
#include "state/engine_lock.h"
#include "state/exports.h"
#include "platform/midi/devices.h"
#include "platform/midi/loopback/loopback.h"
#include "platform/midi/timer.h"
#include "song/chain.h"
#include "song/conductor_chains.h"
#include "song/song_structure.h"
#include "song/timebase.h"
#include "tests/support/chain_fixture.h"
#include "tests/support/pool_checker.h"
#include "transport/record_store.h"
#include "transport/transport_control.h"

namespace {

using namespace std::chrono_literals;

// The least time each test runs; the loops below stretch it when the helper threads have not yet
// had enough turns.
constexpr auto kRunTime = 1500ms;
// Incremented by the post callbacks and read by the main thread. It is never reset in this file,
// so a test's check may also count posts from earlier tests.
std::atomic<int> postedMessages{0};

// Counts a post without answering it.
void countPost(uint16_t, uint32_t, uintptr_t, intptr_t) { ++postedMessages; }

// The window's answer: every input buffer that comes back is given back at once.
void answerPost(uint16_t, uint32_t message, uintptr_t wParam, intptr_t) {
    ++postedMessages;
    // An input-buffer message carries the buffer's number in wParam, which is handed straight back
    // to the library.
    if (message == kInputBufferMessage) acknowledgeInputBuffer(*GET_POINTER_TO_DLL_DATA(), int(wParam));
}

// One note pair every 24 ticks from tick 3072 over 768 * 8 = 6144 ticks, so 256 pairs. The key is
// 40 + track and the channel is the track, and each note-off lies 12 ticks after its note-on.
Events denseTrack(int track) {
    Events events;
    for (uint32_t t = 3072; t < 3072 + 768 * 8; t += 24) {
        events.push_back(noteOn(t, uint8_t(40 + track), 100, uint8_t(track)));
        events.push_back(noteOff(t + 12, uint8_t(40 + track), uint8_t(track)));
    }
    return events;
}

// Program side: replaces a chain with the engine halted, as a track function does.
void rewriteTrack(SequencerState& state, int track, const Events& events) {
    // The halt lasts for the whole function, so the engine never plays from a chain that is half
    // stored or from a stale play pointer.
    EngineHalt halt(state);
    // An ASSERT in a void function only returns from it; the calling test goes on but is marked
    // failed.
    ASSERT_NE(storeRecords(state, 0, track, events), nullptr);
    TrackSlot& slot = trackSlot(state, 0, track);
    // The play pointer is looked up again from the track's current position, because the chain it
    // pointed into has just been replaced.
    int32_t t = int32_t(state.trackPosition[0][track]);
    slot.playEvent = findPlayPosition(state, slot.firstEvent, t, slot.loopEnd);
}

// Sets a request and waits until the engine has served it.
bool request(Shared<uint8_t>& flag) {
    // The engine clears the flag once it has served the request. A flag still set after 2 s
    // returns false, which the tests count as refused or unanswered.
    flag.store(1);
    const auto giveUp = std::chrono::steady_clock::now() + 2s;
    while (flag.load() != 0)
        if (std::chrono::steady_clock::now() > giveUp) return false;
        else std::this_thread::sleep_for(1ms);
    return true;
}

// Fixture that gives each test an initialised library playing on loopback devices, with its song
// set up but not yet started.
struct EngineStress : ::testing::Test {
    SequencerState* state = nullptr;

    void SetUp() override {
        // Two loopback outputs and one input, which the choices below pick by name.
        midi::loopback::setDevices({"Loop A", "Loop B"}, {"Loop In"});
        // The timer runs on a thread, so the engine plays concurrently with the test threads.
        midi::setTimerMode(midi::TimerMode::thread);
        state = GET_POINTER_TO_DLL_DATA();
        *state = SequencerState{};
        state->segmentsRequested = 4;
        state->timerDelayMs = 1;
        state->faderController = 7;
        state->portAChoice = outputChoiceByName("Loop A");
        state->portBChoice = outputChoiceByName("Loop B");
        state->inputChoice = inputChoiceByName("Loop In");
        // Every track of every player is switched on.
        for (auto& player : state->trackEnabled)
            for (uint8_t& enabled : player) enabled = 1;
        // Posts are only counted until a test installs a different callback.
        state->postMessage = countPost;
        // Initialisation reports success with 0.
        ASSERT_EQ(INIT_FUNC_IN_DLL(), 0);
        // The halt covers building the conductor chains and the song, and is released when SetUp
        // returns.
        EngineHalt halt(*state);
        ASSERT_TRUE(makeConductorChains(*state));
        makeEmptySong(*state);
        state->playEntry[0] = &arrangementEntry(*state, 0);
        state->playEntry[1] = &arrangementEntry(*state, kParallelEntry);
        state->playEntry[2] = &arrangementEntry(*state, kTakeEntry);
    }

    void TearDown() override {
        // Cleanup comes first, then the device lists are emptied so the next SetUp starts from
        // nothing.
        CLEANUP_FUNC_IN_DLL();
        midi::loopback::setDevices({}, {});
    }

    // Everything is set under the engine lock, so the engine sees the new start, tempo and cycle
    // all at once and never a mix of old and new.
    void startPlayback() {
        lockEngine(*state);
        for (int i = 0; i < kTracksPerPattern; ++i) {
            TrackSlot& slot = trackSlot(*state, 0, i);
            // Only tracks that hold data get their play pointer rewound.
            if (slot.hasData) slot.playEvent = slot.firstEvent;
            state->trackPosition[0][i] = 3072;
        }
        state->targetPosition = 3072;
        state->position.store(3072);
        // The accumulator is kept in kAccumulatorUnit steps and must agree with position 3072.
        state->positionAccumulator = 3072 * kAccumulatorUnit;
        // Eight times the speed for 12000 makes each timer turn pass many dense-track events.
        state->tempoIncrement.store(engineSpeed(12000) * 8);  // fast, to pass many events
        state->ticksPerBeat = 192;
        state->beatsPerBar = 4;
        state->cycleOn.store(1);
        state->leftLocator.store(3072);
        // With 192 ticks a beat and 4 beats a bar, the cycle spans 768 * 4 = 3072 ticks, from 3072
        // to 6144. That is half of the 6144 ticks each dense track spans, so playback keeps
        // jumping back.
        state->rightLocator.store(3072 + 768 * 4);
        state->cycleEntry[0] = state->playEntry[0];
        for (uint32_t& p : state->cycleTrackPosition) p = 3072;
        // Where each track restarts when the cycle jumps back.
        for (int i = 0; i < kTracksPerPattern; ++i) state->cycleTrackEvent[i] = trackSlot(*state, 0, i).firstEvent;
        state->activeSignature.cycleTicksPerBeat = 192;
        state->activeSignature.cycleBeatsPerBar = 4;
        state->clockOut = 1;
        state->playClick = 1;
        // Clearing stopped is the last step, still under the lock, so playback starts only once
        // every other field is in place.
        state->stopped.store(int16_t(0));
        unlockEngine(*state);
    }
};

// Playback runs on the timer's thread while the program halts it and rewrites chains, sets
// requests and reads the displays, and input arrives on another thread.
TEST_F(EngineStress, PlaybackWithHaltsEditsRequestsAndInput) {
    // All eight dense tracks are stored before playback starts.
    for (int t = 0; t < 8; ++t) rewriteTrack(*state, t, denseTrack(t));
    startPlayback();
    std::atomic<bool> stop{false};
    std::atomic<int> edits{0}, served{0}, refused{0};

    // The program's one window thread: edits with the engine halted, then requests.
    std::thread program([&] {
        // A fixed seed repeats the same edits and truncations, though their interleaving with the
        // engine still varies from run to run.
        std::mt19937 random(7);
        while (!stop) {
            const int track = int(random() % 8);
            Events events = denseTrack(track);
            // Keeps a random prefix of 0 to 511 of the track's 512 events, so a track may end up
            // empty.
            events.resize(random() % events.size());
            rewriteTrack(*state, track, events);
            ++edits;
            Shared<uint8_t>* flags[] = {&state->releaseAllRequest, &state->allNotesOffRequest, &state->releaseThruRequest,
                                &state->fullVolumeRequest};
            // Each flag is raised and waited for in turn; one the engine does not clear within 2 s
            // counts as refused.
            for (Shared<uint8_t>* flag : flags) (request(*flag) ? served : refused)++;
            // The preview is a note-on: status 0x90, key 60, velocity 80.
            state->previewStatus = 0x90;
            state->previewNote = 60;
            state->previewVelocity = 80;
            (request(state->previewRequest) ? served : refused)++;
            // A pending volume for entry 3 of mixer port 0, with pendingMixerPort naming port 0 as
            // having pending values.
            state->mixerPort[0].pendingVolume[3].store(int16_t(100));
            state->pendingMixerPort.store(int16_t(0));
            state->releaseTrackSet = 0;
            state->releaseTrackIndex = 2;
            (request(state->releaseTrackRequest) ? served : refused)++;
        }
    });
    std::thread player([&] {
        uint8_t velocity = 1;
        while (!stop) {
            // A note-on, a note-off and a clock byte in one injection. The velocity cycles 1..127
            // and wraps from 127 back to 1, so it is never 0.
            midi::loopback::inject("Loop In", {0x90, 60, velocity, 0x80, 60, 0, 0xF8}, midi::msClock());
            // A short system-exclusive message, sent next to the channel messages.
            midi::loopback::inject("Loop In", {0xF0, 1, 2, 3, 0xF7}, midi::msClock());
            velocity = uint8_t(velocity % 127 + 1);
            std::this_thread::sleep_for(200us);
        }
    });
    uint32_t lastPosition = 3072;
    int activity = 0;
    // At least the run time, and on a loaded machine on until the program thread has had
    // its turns (within a generous limit).
    const auto end = std::chrono::steady_clock::now() + kRunTime;
    const auto giveUp = end + 20s;
    const auto running = [&] {
        const auto now = std::chrono::steady_clock::now();
        // Runs until the run time is over, and after that only while edits or served is still 10
        // or less, up to 20 s more.
        return now < end || ((edits <= 10 || served <= 10) && now < giveUp);
    };
    while (running()) {
        // The maximum is kept because the cycle keeps moving the position back to the left
        // locator.
        lastPosition = std::max(lastPosition, state->position.load());
        activity += state->trackActivity[0].load();
        // Cleared after each read, so each poll adds only what the engine reported since the last
        // one.
        state->trackActivity[0].store(uint8_t(0));
        std::this_thread::sleep_for(1ms);
    }
    // The helper threads are stopped and joined before any check, so nothing changes state while
    // it is checked.
    stop = true;
    program.join();
    player.join();

    EXPECT_GT(edits.load(), 10);
    EXPECT_GT(served.load(), 10);
    EXPECT_EQ(refused.load(), 0);
    EXPECT_GT(activity, 0);
    EXPECT_GT(lastPosition, 3072u) << "the position was seen moving";
    EXPECT_GT(postedMessages.load(), 0) << "input buffers came back";
    // The halt keeps the engine from changing cycleJumped and the pool while they are read.
    EngineHalt halt(*state);
    EXPECT_EQ(state->cycleJumped.load(), 1);
    EXPECT_TRUE(poolConsistent(*state));
}

// The data of every system-exclusive message in a chain, in order.
std::vector<std::vector<uint8_t>> sysexMessages(const SequencerState& state, EventRecord* first) {
    // Walks the chain's events and starts each message from the first two data bytes of a sysex
    // record. It then adds bytes from the continuation slots that follow, until 0xF7. Any bytes
    // after 0xF7 in the same slot are dropped, and the 0xF0 is not part of the data.
    std::vector<std::vector<uint8_t>> messages;
    for (EventRecord* p = first; p && !isChainEnd(p); p = nextEvent(state, p)) {
        if (p->status() != kStatusSysex) continue;
        std::vector<uint8_t> data{p->bytes[0], p->bytes[1]};
        for (EventRecord* c = nextSlot(state, p); data.back() != 0xF7 && isContinuation(c); c = nextSlot(state, c))
            for (uint8_t b : c->bytes)
                if (data.back() != 0xF7) data.push_back(b);
        messages.push_back(data);
    }
    return messages;
}

// Polls every 1 ms and gives up with false after 10 s.
bool waitFor(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    while (!done())
        if (std::chrono::steady_clock::now() > giveUp) return false;
        else std::this_thread::sleep_for(1ms);
    return true;
}

// The program drives the transport as a user would (locate, stop, pause, play, cycle,
// recordings with internal echo, mixer values) while the engine plays on its timer thread
// and input arrives on another. Then one recording with internal echo of port A, with keys
// and dumps played into the input meanwhile, must hold exactly what was played in and only
// what went out of port A, and no dump split by the library's own bytes.
TEST_F(EngineStress, TransportAndRecordingsWhileInputArrives) {
    for (int t = 0; t < 8; ++t) rewriteTrack(*state, t, denseTrack(t));
    {
        EngineHalt halt(*state);
        // The callback is swapped with the engine halted. answerPost gives each input buffer back,
        // so recording can keep taking input.
        state->postMessage = answerPost;
    }
    state->leftLocator.store(3072);
    // A one-bar cycle: 768 ticks from 3072.
    state->rightLocator.store(3072 + 768);
    Transport transport;
    transport.state = state;
    // Every question is answered yes, so no transport call waits for a user.
    transport.ask = [](const char*, bool) { return Answer::yes; };
    std::atomic<bool> stop{false};
    std::atomic<int> steps{0};
    std::thread program([&] {
        std::mt19937 random(11);
        while (!stop) {
            // Eight kinds of step in turn; steps also counts how many turns the program thread has
            // had.
            switch (steps++ % 8) {
            case 0: playFromStart(transport); break;
            case 1: locate(transport, 3072 + random() % 3000); break;
            case 2: toggleCycle(transport); break;
            case 3: pauseContinue(transport); break;
            case 4:
                setInternalRecording(transport, true, 1);
                recordToggle(transport, false);
                std::this_thread::sleep_for(20ms);
                break;
            case 5:
                // A random volume 0..127 for a random one of the 16 entries of port 0.
                state->mixerPort[0].pendingVolume[random() % 16].store(int16_t(random() % 128));
                state->pendingMixerPort.store(int16_t(0));
                std::this_thread::sleep_for(20ms);
                break;
            case 6:
                stopTransport(transport, 1);
                setInternalRecording(transport, false, 1);
                break;
            default: pauseContinue(transport); break;
            }
        }
        // Leaves the transport stopped and internal recording off before the controlled recording
        // starts.
        stopTransport(transport, 1);
        setInternalRecording(transport, false, 1);
    });
    std::thread player([&] {
        while (!stop) {
            // Channel 16 (0x9F). The dense tracks play on channels 1 to 8, so the recorded events
            // can be told apart by channel.
            midi::loopback::inject("Loop In", {0x9F, 90, 100, 0x8F, 90, 0}, midi::msClock());
            midi::loopback::inject("Loop In", {0xF0, 1, 2, 3, 0xF7}, midi::msClock());
            std::this_thread::sleep_for(300us);
        }
    });
    const auto end = std::chrono::steady_clock::now() + kRunTime;
    while (std::chrono::steady_clock::now() < end || (steps < 40 && std::chrono::steady_clock::now() < end + 20s))
        std::this_thread::sleep_for(5ms);
    stop = true;
    program.join();
    player.join();
    // A run that times out before 40 steps fails here.
    EXPECT_GE(steps.load(), 40);
    {
        EngineHalt halt(*state);
        EXPECT_TRUE(poolConsistent(*state));
    }

    // The controlled recording, into the empty track 24 of pattern 1.
    if (state->cycleOn.load()) {
        // The cycle is turned off before the controlled recording.
        ASSERT_TRUE(toggleCycle(transport));
    }
    state->currentPattern = 0;
    // The last track of the first pattern, which no rewrite has filled.
    state->currentTrack = kTracksPerPattern - 1;
    setInternalRecording(transport, true, 1);
    locate(transport, 3072);
    // Sent messages are cleared just before recording, so sentOut holds only what went out from
    // here on.
    midi::loopback::clearSent();
    recordToggle(transport, false);
    // Playback is started here after locating to 3072.
    pauseContinue(transport);
    // Keys heard before the recording's start would all land on its first tick, in any order.
    ASSERT_TRUE(waitFor([&] { return state->recordEnabled.load() && state->position.load() > 3072 + 96; }));
    std::vector<int> keysIn;
    int dumpsIn = 0;
    for (int i = 0; i < 200; ++i) {
        // 200 keys, 0..99 twice, each with its note-off, 1 ms apart.
        const uint8_t key = uint8_t(i % 100);
        midi::loopback::inject("Loop In", {0x9F, key, 100, 0x8F, key, 0}, midi::msClock());
        keysIn.push_back(key);
        // A dump after every fourth key (i = 0, 4, ..., 196), so 50 dumps.
        if (i % 4 == 0) {
            midi::loopback::inject("Loop In", {0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xF7}, midi::msClock());
            ++dumpsIn;
        }
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(waitFor([&] { return state->position.load() > 3072 + 400; }));
    stopTransport(transport, 1);
    setInternalRecording(transport, false, 1);

    EngineHalt halt(*state);
    EXPECT_TRUE(poolConsistent(*state));
    EventRecord* first = trackSlot(*state, 0, kTracksPerPattern - 1).firstEvent;
    std::vector<int> keysRecorded;
    std::multiset<std::pair<int, int>> echoed;
    for (EventRecord* p = first; p && !isChainEnd(p); p = nextEvent(*state, p)) {
        if (!isNoteOn(p)) continue;
        // Channel 16 is what was played in; every other channel is an echo of the engine's own
        // output.
        if ((p->status() & 0x0F) == 0x0F)
            keysRecorded.push_back(p->data1());
        else
            echoed.insert({p->status() & 0x0F, p->data1()});
    }
    EXPECT_EQ(keysRecorded, keysIn) << "every key played in, once, in order";
    std::multiset<std::pair<int, int>> sentOut;
    for (const auto& m : midi::loopback::sentMessages())
        if (m.device == "Loop A" && m.bytes.size() == 3 && (m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] > 0)
            sentOut.insert({m.bytes[0] & 0x0F, m.bytes[1]});
    EXPECT_FALSE(echoed.empty());
    // std::includes on sorted multisets also checks counts: an echoed note recorded twice needs
    // two matching sends.
    EXPECT_TRUE(std::includes(sentOut.begin(), sentOut.end(), echoed.begin(), echoed.end()))
        << "only what port A sent was echoed into the recording";
    const auto dumps = sysexMessages(*state, first);
    EXPECT_EQ(dumps.size(), size_t(dumpsIn));
    // Each dump must be whole: no bytes of other messages inside it, and none of its own lost.
    for (const auto& dump : dumps) EXPECT_EQ(dump, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0xF7}));
}

// The MIDI setup moves port A between two devices again and again while the engine plays
// on its timer thread and input arrives: each new device is handed over without the engine
// lock, so the engine never skips a turn, and the song goes on at every device port A got.
TEST_F(EngineStress, PortASwappedWhileTheEngineSends) {
    for (int t = 0; t < 8; ++t) rewriteTrack(*state, t, denseTrack(t));
    // Every channel's sounds set, for each new device to get again.
    Events sounds;
    for (uint8_t channel = 0; channel < 16; ++channel) {
        // For each channel, controllers 0, 32, 7, 10, 91 and 93 with value channel + 1, and a
        // program change to channel + 20, all at tick 3072.
        for (uint8_t number : {0, 32, 7, 10, 91, 93}) sounds.push_back(controller(3072, number, uint8_t(channel + 1), channel));
        sounds.push_back(makeRecord(uint8_t(0xC0 | channel), 3072, uint8_t(channel + 20)));
    }
    // The sounds go on a ninth track, next to the eight dense ones.
    rewriteTrack(*state, 8, sounds);
    startPlayback();
    std::atomic<bool> stop{false};
    std::thread player([&] {
        while (!stop) {
            midi::loopback::inject("Loop In", {0x90, 61, 90, 0x80, 61, 0}, midi::msClock());
            std::this_thread::sleep_for(300us);
        }
    });
    // A baseline, so only turns skipped from here on count.
    const uint32_t skipped = engineSkippedTurns();
    const char* devices[] = {"Loop B", "Loop A"};
    int swaps = 0, failed = 0, unanswered = 0;
    const auto end = std::chrono::steady_clock::now() + kRunTime;
    const auto giveUp = end + 20s;
    // Alternates between the two devices until the run time is over and at least 40 swaps are
    // done, giving up 20 s after the run time.
    while (std::chrono::steady_clock::now() < giveUp && (std::chrono::steady_clock::now() < end || swaps < 40)) {
        const std::string name = devices[swaps % 2];
        std::fill(std::begin(state->portAName), std::end(state->portAName), '\0');
        // The name is zero-filled first and at most kDeviceNameLength - 1 characters are copied,
        // so a terminating zero always remains.
        name.copy(state->portAName, kDeviceNameLength - 1);
        if (!request(state->deviceSetupRequest)) ++unanswered;
        // A nonzero setup result counts as a failed swap.
        failed += state->deviceSetupResult.load() != 0;
        ++swaps;
        // Clearing first means only note-ons sent after this swap can satisfy the wait below.
        midi::loopback::clearSent();
        const bool heard = waitFor([&] {
            for (const auto& m : midi::loopback::sentMessages())
                if (m.device == name && (m.bytes[0] & 0xF0) == 0x90) return true;
            return false;
        });
        EXPECT_TRUE(heard) << "notes at " << name << " after swap " << swaps;
        // Stops at the first device that stays silent, instead of adding a 10 s wait for each
        // later swap.
        if (!heard) break;
    }
    stop = true;
    player.join();
    EXPECT_GE(swaps, 40);
    EXPECT_EQ(unanswered, 0);
    EXPECT_EQ(failed, 0);
    // The count must not have grown over all the swaps.
    EXPECT_EQ(engineSkippedTurns(), skipped) << "a swap never holds the engine up";
    EngineHalt halt(*state);
    EXPECT_TRUE(poolConsistent(*state));
}

}  // namespace

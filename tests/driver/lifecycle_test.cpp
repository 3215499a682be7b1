/*
 * Drives the library's init and cleanup through LifecycleTest and checks what they leave in the
 * shared SequencerState: default values, allocated tables and queues, device lists, opened
 * loopback ports, the timer and the error numbers. Each test sets device choices on the state
 * block, or faults on the allocator, loopback and timer hooks, before it calls init. Ownership is
 * checked through the fixture's liveBuffers map. Tests that loop over cases call cleanup at the
 * end of each case, so the next case starts with nothing allocated or open.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "driver/device_open.h"
#include "driver/event_pool.h"
#include "tests/driver/lifecycle_fixture.h"

namespace {

// The address returned by GET_POINTER_TO_DLL_DATA must be the same before init, after init and
// after cleanup.
TEST_F(LifecycleTest, StateBlockAddressStaysTheSame) {
    SequencerState* before = GET_POINTER_TO_DLL_DATA();
    ASSERT_EQ(init(), 0);
    EXPECT_EQ(GET_POINTER_TO_DLL_DATA(), before);
    cleanup();
    EXPECT_EQ(GET_POINTER_TO_DLL_DATA(), before);
}

TEST_F(LifecycleTest, DefaultsOverwriteWhateverWasThere) {
    // Every byte becomes 0x5A, so any field that init leaves untouched shows up below as a wrong
    // value; only the fields set after this line hold chosen values.
    std::memset(static_cast<void*>(state), 0x5A, sizeof *state);
    state->segmentsRequested = 1;
    state->timerDelayMs = 6;
    // Choice 0 means no device, as kNone shows in MissingDevicesReported, so no loopback port is
    // opened here.
    state->portAChoice = state->portBChoice = state->inputChoice = 0;
    // Cleared so the 0x5A filler does not leave the lock nonzero when init starts.
    state->engineLock.store(0);
    ASSERT_EQ(init(), 0);
    using Field = std::function<long(const SequencerState&)>;
    const struct {
        const char* name;
        Field field;
        long expected;
    } cases[] = {
        {"longMessageDone", [](auto& s) { return s.longMessageDone.load(); }, 1},
        {"stopped", [](auto& s) { return s.stopped.load(); }, 1},
        {"position", [](auto& s) { return s.position.load(); }, 3072},
        {"leftLocator", [](auto& s) { return s.leftLocator.load(); }, 3072},
        {"rightLocator", [](auto& s) { return s.rightLocator.load(); }, 6144},
        {"stepPosition", [](auto& s) { return s.stepPosition; }, 3072},
        {"displayTempo", [](auto& s) { return s.displayTempo.load(); }, 120},
        {"songPattern", [](auto& s) { return s.songPattern.load(); }, 0xFF},
        {"tempoIncrement", [](auto& s) { return s.tempoIncrement.load(); }, 12000},
        {"memoryAvailable", [](auto& s) { return s.memoryAvailable.load(); }, 1},
        {"thruOffChannel", [](auto& s) { return s.thruOffChannel; }, 0xFF},
        {"thruOn", [](auto& s) { return s.thruOn.load(); }, 1},
        {"filterController1", [](auto& s) { return s.filterController1; }, 0xFF},
        {"filterController2", [](auto& s) { return s.filterController2; }, 0xFF},
        {"ticksPerBeat", [](auto& s) { return s.ticksPerBeat; }, 192},
        {"clickChannel", [](auto& s) { return s.clickChannel; }, 9},
        {"clickNote", [](auto& s) { return s.clickNote; }, 37},
        {"clickVelocity", [](auto& s) { return s.clickVelocity; }, 127},
        {"clickPort", [](auto& s) { return s.clickPort; }, 0},
        {"recordFollowsSong", [](auto& s) { return s.recordFollowsSong; }, 1},
        {"pendingMixerPort", [](auto& s) { return s.pendingMixerPort.load(); }, -1},
        {"bankMsbController", [](auto& s) { return s.bankMsbController; }, 0},
        {"bankLsbController", [](auto& s) { return s.bankLsbController; }, 32},
        {"panController", [](auto& s) { return s.panController; }, 10},
        {"reverbController", [](auto& s) { return s.reverbController; }, 91},
        {"chorusController", [](auto& s) { return s.chorusController; }, 93},
        {"outputMapperPresent", [](auto& s) { return s.outputMapperPresent; }, 0},
        {"inputMapperPresent", [](auto& s) { return s.inputMapperPresent; }, 0},
        {"segmentsRequested", [](auto& s) { return s.segmentsRequested; }, 1},
        {"freeBlocks", [](auto& s) { return s.freeBlocks; }, 320},
        {"thru-note list empty", [](auto& s) { return *s.thruNotesStart; }, 0},
        {"thru-note list write at start", [](auto& s) { return s.thruNotesWrite - s.thruNotesStart; }, 0},
    };
    // The streamed name tells which field failed, since all cases share one EXPECT line.
    for (const auto& c : cases) EXPECT_EQ(c.field(*state), c.expected) << c.name;
    // Each mask entry holds the single bit of its index: entry 5 is 1u << 5 = 32.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(state->bitMask16[i], 1u << i);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(state->bitMask32[i], 1u << i);
    for (int p = 0; p < kPortCount; ++p) {
        const MixerPortBlock& port = state->mixerPort[p];
        for (int n = 0; n < kChannelCount; ++n) {
            // All six pending mixer values of every port and channel must read -1, while the sent
            // and mixer pan values start at 64.
            const int16_t pending[] = {port.pendingVolume[n].load(),  port.pendingPan[n].load(),     port.pendingReverb[n].load(),
                                       port.pendingChorus[n].load(), port.pendingProgram[n].load(), port.pendingBank[n].load()};
            for (int16_t value : pending) EXPECT_EQ(value, -1) << "port " << p << " channel " << n;
            EXPECT_EQ(port.sentPan[n].load(), 64);
            EXPECT_EQ(port.mixerPan[n].load(), 64);
        }
    }
}

TEST_F(LifecycleTest, SongTablesAndQueuesAllocated) {
    ASSERT_EQ(init(), 0);
    // The map is keyed by address, so counting one kind means scanning every live entry.
    auto sizeOf = [](LibraryBuffer which) {
        size_t found = 0;
        for (auto& [memory, kind] : liveBuffers())
            if (kind == which) ++found;
        return found;
    };
    EXPECT_EQ(sizeOf(LibraryBuffer::patternTable), 1u);
    EXPECT_EQ(sizeOf(LibraryBuffer::arrangementTable), 1u);
    EXPECT_EQ(sizeOf(LibraryBuffer::sysexOutput), 2u);
    // Sixteen input buffers and two exclusive output buffers are expected, one of each table.
    EXPECT_EQ(sizeOf(LibraryBuffer::input), 16u);

    // The arrangement pointer is one entry into its block, so entry -1 is inside it.
    ArrangementEntry* base = state->arrangementTable - 1;
    // Only the block start is a key in liveBuffers, so base, one entry before arrangementTable, is
    // what must be found.
    ASSERT_TRUE(liveBuffers().count(base));
    EXPECT_EQ(liveBuffers()[base], LibraryBuffer::arrangementTable);
    ASSERT_TRUE(liveBuffers().count(state->patternTable));
    const auto* patternBytes = reinterpret_cast<const uint8_t*>(state->patternTable);
    // The fixture's calloc zeroes each block, so any nonzero byte means init wrote into the table;
    // ASSERT stops at the first one and prints its offset.
    for (size_t i = 0; i < kPatternCount * sizeof(Pattern); ++i) ASSERT_EQ(patternBytes[i], 0) << i;
    const auto* entryBytes = reinterpret_cast<const uint8_t*>(base);
    for (size_t i = 0; i < kArrangementEntries * sizeof(ArrangementEntry); ++i) ASSERT_EQ(entryBytes[i], 0) << i;

    // Playing-note lists: 100 bytes apart, the first 4 bytes into the block, write = start.
    const uint8_t* first = state->playingNotes[0].start[0];
    // first - 4 is the block start the allocator recorded.
    ASSERT_TRUE(liveBuffers().count(const_cast<uint8_t*>(first - 4)));
    for (int player = 0; player < kPlayerCount; ++player)
        for (int track = 0; track < kTracksPerPattern; ++track) {
            // Lists lie player after player, track after track: player p, track t sits at (p *
            // kTracksPerPattern + t) * 100 bytes, so track 2 of player 0 is at 200.
            EXPECT_EQ(state->playingNotes[player].start[track] - first, (player * kTracksPerPattern + track) * 100);
            // An empty list has its write pointer at its start.
            EXPECT_EQ(state->playingNotes[player].write[track], state->playingNotes[player].start[track]);
        }
    ASSERT_NE(state->byteQueue, nullptr);
    ASSERT_NE(state->sysexRing, nullptr);
    // Writing the last byte of each, index 511 and 2047, lets a memory checker catch a queue
    // shorter than 512 or a ring shorter than 2048 bytes.
    state->byteQueue[511] = 1;  // the whole queue and ring are usable
    state->sysexRing[2047] = 1;

    for (int i = 0; i < kInputBufferCount; ++i) {
        const MidiHeader* header = state->inputHeaders[i];
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->bufferLength, 2048u);
        // user holds the header's own index, so header i carries i.
        EXPECT_EQ(header->user, uintptr_t(i));
        EXPECT_TRUE(liveBuffers().count(header->data));
    }
    // Both exclusive headers exist and point at tracked buffers even though no output was chosen.
    for (const MidiHeader* header : {state->sysexHeaderA, state->sysexHeaderB}) {
        ASSERT_NE(header, nullptr);
        EXPECT_TRUE(liveBuffers().count(header->data));
    }
}

TEST_F(LifecycleTest, NoDeviceChosenStillRunsTheTimer) {
    // The real timer thread is used here instead of the fixture's manual mode, so ticks advance on
    // their own.
    midi::setTimerMode(midi::TimerMode::thread);
    state->timerDelayMs = 1;
    ASSERT_EQ(init(), 0);
    EXPECT_EQ(state->deviceMissing.load(), 1);
    EXPECT_EQ(state->midiOutA.load(), 0);
    EXPECT_EQ(state->midiOutB.load(), 0);
    EXPECT_EQ(state->midiIn.load(), 0);
    ASSERT_NE(state->timerId.load(), 0);
    // With a 1 ms delay the timer resolution must come out as 1.
    EXPECT_EQ(state->timerResolution, 1);
    // Polls for up to ten seconds until five ticks are counted, so a slow machine does not fail
    // the test while a timer that never fires still does.
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (midi::timerTicks(state->timerId.load()) < 5 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GE(midi::timerTicks(state->timerId.load()), 5u);
    // With no device open, nothing may reach the loopback.
    EXPECT_TRUE(midi::loopback::sentMessages().empty());
}

TEST_F(LifecycleTest, DeviceListsStartWithNoDevice) {
    ASSERT_EQ(init(), 0);
    const struct {
        const char* what;
        MidiDeviceCaps* list;
        int16_t count;
        int devices;
        const char* loopbackName;
    } lists[] = {
        {"outputs", state->outputDeviceList, state->outputDeviceCount, midi::outputCount(), "Loop B"},
        {"inputs", state->inputDeviceList, state->inputDeviceCount, midi::inputCount(), "Loop In"},
    };
    for (const auto& l : lists) {
        ASSERT_NE(l.list, nullptr) << l.what;
        // Entry 0 is the "No device" placeholder, so each list holds one more entry than there are
        // devices.
        EXPECT_EQ(l.count, l.devices + 1) << l.what;
        EXPECT_STREQ(l.list[0].productName, "No device") << l.what;
        bool listed = false;
        // The search starts after the placeholder and does not depend on the order of the devices.
        for (int i = 1; i < l.count; ++i) listed |= std::string(l.list[i].productName) == l.loopbackName;
        EXPECT_TRUE(listed) << l.what;
    }
}

// The lists change between runs; a remembered name wins over a stale index, also for the
// fresh-install default that names a device without an index. A device no longer listed is
// missing: no other device is opened in its place.
TEST_F(LifecycleTest, RememberedNamesOpenTheirDevicesWhereverTheyMoved) {
    // Port A's index points at Loop A but its name says Loop B, so the name must win; port B has
    // index 0 with a name, like the fresh-install default; the input name is not listed at all.
    state->portAChoice = outputChoiceByName("Loop A");
    state->portBChoice = 0;
    state->inputChoice = inputChoiceByName("Loop In");
    std::strcpy(state->portAName, "Loop B");
    std::strcpy(state->portBName, "Loop A");
    std::strcpy(state->inputName, "Gone away");
    ASSERT_EQ(init(), 0);
    EXPECT_STREQ(state->outputDeviceList[state->portAChoice].productName, "Loop B");
    EXPECT_STREQ(state->outputDeviceList[state->portBChoice].productName, "Loop A");
    EXPECT_EQ(state->inputChoice, 0) << "not \"Loop In\" by the old index";
    EXPECT_EQ(state->midiIn.load(), 0);
    // Both outputs open by name, while the missing input stays closed.
    EXPECT_NE(state->midiOutA.load(), 0);
    EXPECT_NE(state->midiOutB.load(), 0);
    EXPECT_EQ(state->deviceMissing.load(), 1) << "the start-up hint names the missing input";
}

TEST_F(LifecycleTest, ChosenLoopbackPortsOpen) {
    state->portAChoice = outputChoiceByName("Loop B");
    state->portBChoice = outputChoiceByName("Loop A");
    state->inputChoice = inputChoiceByName("Loop In");
    ASSERT_EQ(init(), 0);
    EXPECT_STREQ(state->outputDeviceList[state->portAChoice].productName, "Loop B");
    EXPECT_STREQ(state->inputDeviceList[state->inputChoice].productName, "Loop In");
    EXPECT_EQ(state->deviceMissing.load(), 0);
    ASSERT_NE(state->midiOutA.load(), 0);
    ASSERT_NE(state->midiOutB.load(), 0);
    ASSERT_NE(state->midiIn.load(), 0);
    // Each opened output has its exclusive header prepared; each input header is prepared and
    // queued, so incoming data has a buffer to land in.
    EXPECT_TRUE(state->sysexHeaderA->flags & kHeaderPrepared);
    EXPECT_TRUE(state->sysexHeaderB->flags & kHeaderPrepared);
    for (const MidiHeader* header : state->inputHeaders) EXPECT_EQ(header->flags, kHeaderPrepared | kHeaderQueued);

    // Port A was chosen as Loop B and port B as Loop A, so the two sends must arrive under the
    // swapped names.
    midi::sendShort(state->midiOutA.load(), 0x90, 60, 100, stampAtMs(10));
    midi::sendShort(state->midiOutB.load(), 0x80, 60, 0, stampAtMs(11));
    auto sent = midi::loopback::sentMessages();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].device, "Loop B");
    EXPECT_EQ(sent[1].device, "Loop A");

    // The input is started: an exclusive message comes back in buffer 0.
    ASSERT_TRUE(midi::loopback::inject("Loop In", {0xF0, 0x7E, 0xF7}, 20));
    EXPECT_EQ(state->inputHeaders[0]->bytesRecorded, 3u);
    EXPECT_TRUE(state->inputHeaders[0]->flags & kHeaderDone);

    // cleanup must close every loopback device and zero the handles.
    cleanup();
    for (const char* name : {"Loop A", "Loop B", "Loop In"}) EXPECT_FALSE(midi::loopback::isOpen(name)) << name;
    EXPECT_EQ(state->midiOutA.load(), 0);
    EXPECT_EQ(state->midiIn.load(), 0);
}

// Rows show the reporting rule: with no port at all, a failing port A, or no or failing input,
// deviceMissing is 1; an unchosen port A next to an open port B, or a failing port B, leaves it 0.
TEST_F(LifecycleTest, MissingDevicesReported) {
    const int16_t kNone = 0;
    const int16_t kBeyondList = 99;
    const struct {
        const char* what;
        const char* portA;  // nullptr = no device chosen
        const char* portB;
        const char* input;
        const char* failing;
        int16_t expectedMissing;
        bool aOpen, bOpen, inOpen;
    } cases[] = {
        {"all open", "Loop A", "Loop B", "Loop In", "", 0, true, true, true},
        {"no ports", nullptr, nullptr, "Loop In", "", 1, false, false, true},
        {"port B only", nullptr, "Loop B", "Loop In", "", 0, false, true, true},
        {"port A fails", "Loop A", "Loop B", "Loop In", "Loop A", 1, false, true, true},
        {"port B fails unreported", "Loop A", "Loop B", "Loop In", "Loop B", 0, true, false, true},
        {"no input", "Loop A", nullptr, nullptr, "", 1, true, false, false},
        {"input fails", "Loop A", nullptr, "Loop In", "Loop In", 1, true, false, false},
    };
    for (const auto& c : cases) {
        resetToProgramDefaults();
        // Set to 1 before each init, so a 0 in the table proves that init clears it.
        state->deviceMissing.store(1);  // left over from an earlier run
        state->portAChoice = c.portA ? outputChoiceByName(c.portA) : kNone;
        state->portBChoice = c.portB ? outputChoiceByName(c.portB) : kNone;
        state->inputChoice = c.input ? inputChoiceByName(c.input) : kNone;
        // An empty name makes no device fail.
        midi::loopback::setFailingDevice(c.failing);
        ASSERT_EQ(init(), 0) << c.what;
        EXPECT_EQ(state->deviceMissing.load(), c.expectedMissing) << c.what;
        EXPECT_EQ(state->midiOutA.load() != 0, c.aOpen) << c.what;
        EXPECT_EQ(state->midiOutB.load() != 0, c.bOpen) << c.what;
        EXPECT_EQ(state->midiIn.load() != 0, c.inOpen) << c.what;
        // The prepared flag of each exclusive header follows whether its port opened.
        EXPECT_EQ(bool(state->sysexHeaderA->flags & kHeaderPrepared), c.aOpen) << c.what;
        EXPECT_EQ(bool(state->sysexHeaderB->flags & kHeaderPrepared), c.bOpen) << c.what;
        // Closes and frees everything so the next row starts from nothing.
        cleanup();
    }
    resetToProgramDefaults();
    // An index past the end of the list, 99, counts as missing and opens nothing for port A.
    state->portAChoice = kBeyondList;
    state->inputChoice = inputChoiceByName("Loop In");
    ASSERT_EQ(init(), 0);
    EXPECT_EQ(state->deviceMissing.load(), 1);
    EXPECT_EQ(state->midiOutA.load(), 0);
}

// Pool allocator that always returns nullptr, used to force error 2.
void* noPool(size_t) { return nullptr; }

// init stops at the first failing step and returns that step's number; the columns record how far
// it got. The numbers rise with the order of steps: pattern table 1, pool 2, output list 4, input
// list 6, timer caps 7, timer start 8.
TEST_F(LifecycleTest, EachFailureGivesItsNumberAndStopsThere) {
    enum class Fault { patternTable, pool, outputList, inputList, timerCaps, timerStart };
    const struct {
        Fault fault;
        int16_t expected;
        bool poolAllocated;
        bool outputOpened;
        bool inputOpened;
    } cases[] = {
        {Fault::patternTable, 1, false, false, false}, {Fault::pool, 2, false, false, false},
        {Fault::outputList, 4, true, false, false},    {Fault::inputList, 6, true, true, false},
        {Fault::timerCaps, 7, true, true, true},       {Fault::timerStart, 8, true, true, true},
    };
    for (const auto& c : cases) {
        resetToProgramDefaults();
        state->portAChoice = outputChoiceByName("Loop A");
        state->inputChoice = inputChoiceByName("Loop In");
        switch (c.fault) {
        case Fault::patternTable: failBuffer(LibraryBuffer::patternTable); break;
        case Fault::pool: setPoolAllocator(noPool); break;
        case Fault::outputList: failBuffer(LibraryBuffer::outputDeviceList); break;
        case Fault::inputList: failBuffer(LibraryBuffer::inputDeviceList); break;
        case Fault::timerCaps: midi::setTimerFault(midi::TimerFault::caps); break;
        case Fault::timerStart: midi::setTimerFault(midi::TimerFault::start); break;
        }
        int16_t result = init();
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(state->poolHead != nullptr, c.poolAllocated) << "error " << result;
        EXPECT_EQ(midi::loopback::isOpen("Loop A"), c.outputOpened) << "error " << result;
        EXPECT_EQ(midi::loopback::isOpen("Loop In"), c.inputOpened) << "error " << result;
        // No case may leave a timer running, not even the late failures 7 and 8.
        EXPECT_EQ(state->timerId.load(), 0) << "error " << result;
        // byteQueue is expected to be set even after error 1, the earliest failure.
        EXPECT_NE(state->byteQueue, nullptr) << "error " << result;
        cleanup();
        // cleanup after a partial init must still free whatever was taken.
        EXPECT_TRUE(liveBuffers().empty()) << "error " << result;
        EXPECT_FALSE(midi::loopback::isOpen("Loop A"));
        // LibraryBuffer(-1) matches no kind, so later allocations succeed again without resetting
        // the optional.
        failBuffer(LibraryBuffer(-1));
        // The pool and timer hooks go back to normal so the next row fails only where it means to.
        setPoolAllocator(nullptr);
        midi::setTimerFault(midi::TimerFault::none);
    }
}

TEST_F(LifecycleTest, CleanupFreesEverythingAndInitMayFollow) {
    state->portAChoice = outputChoiceByName("Loop A");
    state->inputChoice = inputChoiceByName("Loop In");
    ASSERT_EQ(init(), 0);
    cleanup();
    EXPECT_TRUE(liveBuffers().empty());
    const struct {
        const char* name;
        const void* pointer;
    } released[] = {
        {"patternTable", state->patternTable},   {"arrangementTable", state->arrangementTable},
        {"byteQueue", state->byteQueue},         {"sysexRing", state->sysexRing},
        {"poolHead", state->poolHead},           {"outputDeviceList", state->outputDeviceList},
        {"inputDeviceList", state->inputDeviceList}, {"sysexHeaderA", state->sysexHeaderA},
        {"inputHeaders[0]", state->inputHeaders[0]}, {"playingNotes", state->playingNotes[0].start[0]},
    };
    // cleanup sets every freed pointer back to nullptr and the block count to 0, so a second init
    // starts from the same state as the first.
    for (const auto& r : released) EXPECT_EQ(r.pointer, nullptr) << r.name;
    EXPECT_EQ(state->freeBlocks, 0u);
    EXPECT_EQ(state->timerId.load(), 0);

    ASSERT_EQ(init(), 0);
    // The fixture's defaults request 2 segments, so 2 * kBlocksPerSegment blocks are free again.
    EXPECT_EQ(state->freeBlocks, 2u * kBlocksPerSegment);
    // The same choices open their devices again, and a new timer starts.
    EXPECT_NE(state->midiOutA.load(), 0);
    EXPECT_NE(state->midiIn.load(), 0);
    EXPECT_NE(state->timerId.load(), 0);
}

// A fixed clock lets nextDueTime be compared exactly.
uint32_t testClock() { return 777000; }

TEST_F(LifecycleTest, NextDueTimeIsTheClockAtStart) {
    midi::setClockSource(testClock);
    ASSERT_EQ(init(), 0);
    EXPECT_EQ(state->nextDueTime, 777000u);
}

TEST_F(LifecycleTest, LongMessageDoneSetByTheOutputCallback) {
    state->portAChoice = outputChoiceByName("Loop A");
    ASSERT_EQ(init(), 0);
    // Cleared first, so only the callback for the send below can set it back to 1.
    state->longMessageDone.store(0);
    MIDIOUTFUNC(state->midiOutA.load(), 0x3C7, 0, 0, 0);  // open notice: ignored
    EXPECT_EQ(state->longMessageDone.load(), 0);
    MidiHeader& header = *state->sysexHeaderA;
    const uint8_t message[] = {0xF0, 0x41, 0x10, 0xF7};
    std::memcpy(header.data, message, sizeof message);
    header.bufferLength = sizeof message;
    // The checks right after sendLong rely on the done callback having run before it returns.
    ASSERT_TRUE(midi::sendLong(state->midiOutA.load(), header, stampAtMs(5)));
    EXPECT_EQ(state->longMessageDone.load(), 1);
    auto sent = midi::loopback::sentMessages();
    ASSERT_EQ(sent.size(), 1u);
    // The bytes sent are exactly the header's bufferLength bytes of the message.
    EXPECT_EQ(sent[0].bytes, std::vector<uint8_t>(message, message + sizeof message));
}

}  // namespace

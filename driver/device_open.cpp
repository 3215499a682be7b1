#include "driver/device_open.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "driver/device_names.h"
#include "driver/device_thread.h"
#include "driver/jack_sync.h"
#include "driver/output.h"
#include "driver/port_connections.h"
#include "state/engine_lock.h"
#include "state/device_choice.h"
#include "state/exports.h"
#include "driver/library_buffers.h"
#include "platform/midi/devices.h"
#include "platform/midi/synth/synth_backend.h"
#include "platform/midi/timer.h"

namespace {

MidiHeader sysexHeaders[kPortCount];
MidiHeader inputHeaderRecords[kInputBufferCount];

// Linux has no MIDI mapper, so entry 1 of a list is device 0.
int deviceNumber(int16_t choice) { return choice - 1; }

// Entry 0 is "No device", then the devices in their numbering. nullptr when the list
// cannot be allocated.
MidiDeviceCaps* buildDeviceList(LibraryBuffer which, int devices, bool (*caps)(int, MidiDeviceCaps&),
                                int16_t& count) {
    count = int16_t(devices + 1);
    auto* list = static_cast<MidiDeviceCaps*>(allocateLibraryBuffer(which, count * sizeof(MidiDeviceCaps)));
    if (!list) return nullptr;
    std::strncpy(list[0].productName, kNoDeviceName, kProductNameLength - 1);
    for (int i = 0; i < devices; ++i) caps(i, list[i + 1]);
    return list;
}

void setUpHeader(MidiHeader& header, LibraryBuffer which, uint32_t bytes, uintptr_t user) {
    header = MidiHeader{};
    header.data = static_cast<uint8_t*>(allocateLibraryBuffer(which, bytes));
    header.bufferLength = header.data ? bytes : 0;
    header.user = user;
}

void releaseHeader(MidiHeader* header, uint32_t bytes) {
    if (!header) return;
    midi::unprepareHeader(*header);
    freeLibraryBuffer(header->data, bytes);
    *header = MidiHeader{};
}

constexpr char kNotPresent[] =
    "The device is not present now: plug it in, or start the program that offers it, then open MIDI Setup again.";
constexpr char kNoSoundFont[] =
    "The built-in synthesizer is not there: its SoundFont is missing. Install the package timgm6mb-soundfont, or "
    "choose another device.";
constexpr char kWentAway[] =
    "The device went away while in use; it is opened again by itself as soon as it is back.";
constexpr char kNoSysexBuffer[] = "There is no memory for its system-exclusive buffer: close other programs.";
enum FailureOf { portAFailure, portBFailure, inputFailure };

void noteFailure(SequencerState& state, FailureOf which, const std::string& text) {
    char(&to)[kFailureTextLength] = state.openFailure[which];
    std::memset(to, 0, kFailureTextLength);
    text.copy(to, kFailureTextLength - 1);
}

// Why a choice has no open device: "" for no device chosen, the device's absence, or what
// its system said.
void noteOpenFailure(SequencerState& state, FailureOf which, int16_t choice, const char* name, bool open) {
    if (open || (choice < 1 && !name[0])) return noteFailure(state, which, "");
    const bool synth = std::strcmp(name, midi::synth::kSynthDeviceName) == 0;
    noteFailure(state, which, choice >= 1 ? midi::openFailure() : synth ? kNoSoundFont : kNotPresent);
}

// Opens one output port's device, on that port's own place in the sound system; 0 when it
// does not open.
uint16_t openOutputPort(SequencerState& state, FailureOf which, int16_t choice, const char* name) {
    const midi::PortRole role = which == portAFailure ? midi::PortRole::portA : midi::PortRole::portB;
    MidiHandle handle = choice < 1 ? 0 : midi::openOutput(deviceNumber(choice), role, MIDIOUTFUNC, 0);
    noteOpenFailure(state, which, choice, name, handle != 0);
    return handle;
}

// Opens the input device of a choice with its buffers queued and starts it; 0 when it does
// not open.
MidiHandle openInputDevice(SequencerState& state, int16_t choice) {
    const MidiHandle handle = choice < 1 ? 0 : midi::openInput(deviceNumber(choice), MIDIINFUNC, 0);
    noteOpenFailure(state, inputFailure, choice, state.inputName, handle != 0);
    if (!handle) return 0;
    for (MidiHeader& header : inputHeaderRecords) {
        if (!header.data) continue;
        midi::prepareHeader(header);
        midi::addInputBuffer(handle, header);
    }
    midi::startInput(handle);
    return handle;
}

// Port A or the input that failed to open or is missing from its list, or no output port at
// all, counts as a missing device; port B alone is not reported.
bool devicesMissing(const SequencerState& state, bool portAFailed, bool inputFailed) {
    return portAFailed || inputFailed || state.inputChoice < 1 || (state.portAChoice < 1 && state.portBChoice < 1);
}

// A choice's name kept while its list is rebuilt.
void keepChoiceName(char (&to)[kDeviceNameLength], const char* remembered, const MidiDeviceCaps* list, int16_t count,
                    int16_t choice) {
    std::memset(to, 0, kDeviceNameLength);
    const char* from = choiceName(remembered, list, count, choice);
    std::memcpy(to, from, strnlen(from, kDeviceNameLength - 1));
}

// Both lists from a fresh snapshot; each choice moves to its device's new place, or to 0
// while it is missing.
void rebuildDeviceLists(SequencerState& state) {
    char names[3][kDeviceNameLength];
    keepChoiceName(names[0], state.portAName, state.outputDeviceList, state.outputDeviceCount, state.portAChoice);
    keepChoiceName(names[1], state.portBName, state.outputDeviceList, state.outputDeviceCount, state.portBChoice);
    keepChoiceName(names[2], state.inputName, state.inputDeviceList, state.inputDeviceCount, state.inputChoice);
    freeLibraryBuffer(state.outputDeviceList, state.outputDeviceCount * sizeof(MidiDeviceCaps));
    freeLibraryBuffer(state.inputDeviceList, state.inputDeviceCount * sizeof(MidiDeviceCaps));
    state.outputDeviceList =
        buildDeviceList(LibraryBuffer::outputDeviceList, midi::outputCount(), midi::outputCaps, state.outputDeviceCount);
    state.inputDeviceList =
        buildDeviceList(LibraryBuffer::inputDeviceList, midi::inputCount(), midi::inputCaps, state.inputDeviceCount);
    if (!state.outputDeviceList) state.outputDeviceCount = 0;
    if (!state.inputDeviceList) state.inputDeviceCount = 0;
    state.portAChoice = listEntryByName(names[0], state.outputDeviceList, state.outputDeviceCount);
    state.portBChoice = listEntryByName(names[1], state.outputDeviceList, state.outputDeviceCount);
    state.inputChoice = listEntryByName(names[2], state.inputDeviceList, state.inputDeviceCount);
}

// The device each open handle was opened for (port A, port B, input): a choice that still
// names it leaves the handle alone. Device thread only.
std::string openNames[3];
// The names chosen at start-up or the latest setup, which the watch looks for: the program
// may be writing the state's names meanwhile. Device thread only.
std::string chosenNames[3];
// Whether each chosen device was listed and opened when last looked at: one that appears
// again is opened; one that fails to open (a client announced before it is active) is
// tried again at the next look.
bool wasPresent[3];
// Output ports kept open while their device is away, playing on to their other
// connections; the device is connected again when it is back. Device thread only.
bool awayFromPort[kPortCount];
// The devices of a dead server reported already (kLost* bits). Device thread only.
uint8_t deadReported = 0;

// Closes a port's device: the engine finds no handle from its next send on, and once its
// turn is over nothing uses the old handle or the port's header any more.
void closeOutputPort(SequencerState& state, FailureOf which, Shared<uint16_t>& handle, MidiHeader& header) {
    awayFromPort[which] = false;
    const uint16_t old = handle.exchange(0);
    waitForEngineTurnEnd(state);
    midi::unprepareHeader(header);
    midi::closeOutput(old);
}

// Hands the engine a port's newly opened device without stopping it: each send looks the
// handle up, so the new one is taken between two sends. At its next turn the engine sends
// the new device the port's values.
void handOverOutputPort(SequencerState& state, FailureOf which, Shared<uint16_t>& handle, MidiHeader& header,
                        uint16_t opened) {
    midi::prepareHeader(header);
    handle.store(opened);
    state.portValuesResendRequest.fetchOr(uint8_t(1u << which));
}

void closeInputDevice(SequencerState& state) {
    const uint16_t old = state.midiIn.exchange(0);
    waitForEngineTurnEnd(state);  // the engine queues buffers on the input
    midi::resetInput(old);
    for (MidiHeader& header : inputHeaderRecords) midi::unprepareHeader(header);
    midi::closeInput(old);
}

// The device of a port kept open while it was away is back: connected again, it gets the
// port's values as a newly opened one does. False when it refuses now.
bool rejoinDevice(SequencerState& state, FailureOf which, uint16_t handle) {
    if (!midi::reconnectOutput(handle)) return false;
    awayFromPort[which] = false;
    noteFailure(state, which, "");
    state.portValuesResendRequest.fetchOr(uint8_t(1u << which));
    return true;
}

// Port A or B after a setup: a handle open on the named device stays as it is; otherwise
// the old device closes and the named one opens in its place (on JACK in the same port of
// ours, whose connections other programs may have made). The failures as result bits.
uint8_t setUpOutputPort(SequencerState& state, FailureOf which, Shared<uint16_t>& handle, MidiHeader& header,
                        int16_t& choice, const char* name, uint8_t openFailed, uint8_t prepareFailed) {
    choice = listEntryByName(name, state.outputDeviceList, state.outputDeviceCount);
    chosenNames[which] = name;
    wasPresent[which] = choice >= 1;
    const uint16_t current = handle.load();
    const bool sameDevice = current && openNames[which] == name && header.data && !midi::outputLost(current);
    if (sameDevice && awayFromPort[which]) {
        // Its port plays on to its other connections; the watch waits for the device.
        if (choice >= 1 && rejoinDevice(state, which, current)) return 0;
        wasPresent[which] = false;
        noteFailure(state, which, kWentAway);
        return openFailed;
    }
    if (sameDevice && choice >= 1) return 0;
    if (current) closeOutputPort(state, which, handle, header);
    openNames[which].clear();
    const uint16_t opened = openOutputPort(state, which, choice, name);
    if (!opened) return name[0] ? openFailed : 0;
    if (!header.data) {
        midi::closeOutput(opened);  // a port whose header failed stays closed
        noteFailure(state, which, kNoSysexBuffer);
        return prepareFailed;
    }
    openNames[which] = name;
    handOverOutputPort(state, which, handle, header, opened);
    return 0;
}

uint8_t setUpInput(SequencerState& state) {
    state.inputChoice = listEntryByName(state.inputName, state.inputDeviceList, state.inputDeviceCount);
    chosenNames[inputFailure] = state.inputName;
    wasPresent[inputFailure] = state.inputChoice >= 1;
    const uint16_t current = state.midiIn.load();
    if (current && state.inputChoice >= 1 && openNames[inputFailure] == state.inputName && !midi::inputLost(current))
        return 0;
    if (current) closeInputDevice(state);
    openNames[inputFailure].clear();
    const uint16_t opened = openInputDevice(state, state.inputChoice);
    if (!opened) return state.inputName[0] ? kSetupInputFailed : 0;
    openNames[inputFailure] = state.inputName;
    state.midiIn.store(opened);
    return 0;
}

// How long the engine is given to end what a lost port sounds, and then for those messages
// to leave the port (a sound server's period or two) before the port lets go of the device.
constexpr auto kPortReleaseLimit = std::chrono::milliseconds(200);
constexpr auto kPortReleaseDrain = std::chrono::milliseconds(60);

// The port's other connections hear the end of every note it sounds; a port about to close
// waits until those messages have left it.
void releaseLostPort(SequencerState& state, FailureOf which, bool closing) {
    const uint8_t bit = uint8_t(1u << which);
    state.lostPortReleaseRequest.fetchOr(bit);
    if (!closing) return;
    const auto giveUp = std::chrono::steady_clock::now() + kPortReleaseLimit;
    while ((state.lostPortReleaseRequest.load() & bit) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(kPortReleaseDrain);
}

// A device gone while open counts as missing and is reported to the program once.
void noteDeviceLost(SequencerState& state, FailureOf which) {
    noteFailure(state, which, kWentAway);
    state.deviceMissing.store(1);
    state.devicesLost.fetchOr(uint8_t(1u << which));
}

// A chosen output that went away is reported once, with its reason: a port of a sound system
// with a patchbay stays open for its other connections and is connected to the device again
// when it is listed again; any other closes, and opens by itself when the device is back.
void watchOutputPort(SequencerState& state, FailureOf which, Shared<uint16_t>& handle, MidiHeader& header) {
    const char* name = chosenNames[which].c_str();
    if (!name[0]) return;
    const int16_t present = outputChoiceByName(name);
    const bool appeared = present && !wasPresent[which];
    wasPresent[which] = present;
    const uint16_t open = handle.load();
    if (open && !present && !awayFromPort[which]) {
        const bool keepsPort = midi::outputKeepsPort(open);
        releaseLostPort(state, which, !keepsPort);
        if (keepsPort) {
            awayFromPort[which] = true;
        } else {
            closeOutputPort(state, which, handle, header);
            openNames[which].clear();
        }
        noteDeviceLost(state, which);
    } else if (open && appeared && awayFromPort[which]) {
        if (!rejoinDevice(state, which, open)) wasPresent[which] = false;  // tried again at the next look
    } else if (!open && appeared && header.data) {
        const uint16_t opened = openOutputPort(state, which, present, name);
        if (!opened) return void(wasPresent[which] = false);  // tried again at the next look
        openNames[which] = name;
        handOverOutputPort(state, which, handle, header, opened);
    }
}

void watchInput(SequencerState& state) {
    const std::string& name = chosenNames[inputFailure];
    if (name.empty()) return;
    const int16_t present = inputChoiceByName(name);
    const bool appeared = present && !wasPresent[inputFailure];
    wasPresent[inputFailure] = present;
    if (state.midiIn.load() && !present) {
        closeInputDevice(state);
        openNames[inputFailure].clear();
        state.releaseThruRequest.store(1);  // the keys held now are never let go
        noteDeviceLost(state, inputFailure);
    } else if (!state.midiIn.load() && appeared) {
        const uint16_t opened = openInputDevice(state, present);
        if (!opened) return void(wasPresent[inputFailure] = false);
        openNames[inputFailure] = name;
        state.midiIn.store(opened);
    }
}

// A choice made by its place in the list alone takes its device's name, so that the device
// is watched and found again by it.
void nameChoice(char (&name)[kDeviceNameLength], const MidiDeviceCaps* list, int16_t count, int16_t choice) {
    if (name[0]) return;
    const char* entry = deviceEntryText(list, count, choice);
    std::memset(name, 0, kDeviceNameLength);
    std::memcpy(name, entry, strnlen(entry, kDeviceNameLength - 1));
}

// What start-up opened, for the device thread to go on from.
void rememberOpenDevices(SequencerState& state) {
    nameChoice(state.portAName, state.outputDeviceList, state.outputDeviceCount, state.portAChoice);
    nameChoice(state.portBName, state.outputDeviceList, state.outputDeviceCount, state.portBChoice);
    nameChoice(state.inputName, state.inputDeviceList, state.inputDeviceCount, state.inputChoice);
    const uint16_t handles[3] = {state.midiOutA.load(), state.midiOutB.load(), state.midiIn.load()};
    const int16_t choices[3] = {state.portAChoice, state.portBChoice, state.inputChoice};
    const char* entries[3] = {deviceEntryText(state.outputDeviceList, state.outputDeviceCount, state.portAChoice),
                              deviceEntryText(state.outputDeviceList, state.outputDeviceCount, state.portBChoice),
                              deviceEntryText(state.inputDeviceList, state.inputDeviceCount, state.inputChoice)};
    const char* names[3] = {state.portAName, state.portBName, state.inputName};
    for (int i = 0; i < 3; ++i) {
        chosenNames[i] = names[i];
        openNames[i] = handles[i] ? entries[i] : "";
        wasPresent[i] = choices[i] >= 1;
    }
    for (bool& away : awayFromPort) away = false;
}

}  // namespace

void serveDeviceRequests(SequencerState& state) {
    if (state.deviceListRequest.load()) {
        rebuildDeviceLists(state);
        state.deviceListRequest.store(0);
    }
    if (state.deviceSetupRequest.load()) {
        rebuildDeviceLists(state);
        uint8_t result = setUpOutputPort(state, portAFailure, state.midiOutA, sysexHeaders[0], state.portAChoice,
                                         state.portAName, kSetupOpenFailedA, kSetupPrepareFailedA);
        result |= setUpOutputPort(state, portBFailure, state.midiOutB, sysexHeaders[1], state.portBChoice,
                                  state.portBName, kSetupOpenFailedB, kSetupPrepareFailedB);
        result |= setUpInput(state);
        const bool missing = devicesMissing(state, result & kSetupOpenFailedA, result & kSetupInputFailed);
        state.deviceMissing.store(int16_t(missing ? 1 : 0));
        state.deviceSetupResult.store(result);
        state.deviceSetupRequest.store(0);
    }
    if (state.timerRestartRequest.load()) {
        // The engine's time grid stays, so the tempo does not change.
        midi::killTimer(state.timerId.load());
        state.timerId.store(midi::startPeriodicTimer(state.timerDelayMs, state.timerResolution, TIMEFUNC, 0));
        state.timerRestartRequest.store(0);
    }
}

void watchDevices(SequencerState& state) {
    // A device whose server died stays open and silent until the MIDI setup opens it again:
    // listing now would start a client on a server that is gone, beside the dead ones.
    const uint8_t dead = (midi::outputLost(state.midiOutA.load()) ? kLostPortA : 0) |
                         (midi::outputLost(state.midiOutB.load()) ? kLostPortB : 0) |
                         (midi::inputLost(state.midiIn.load()) ? kLostInput : 0);
    state.devicesLost.fetchOr(uint8_t(dead & ~deadReported));
    deadReported = dead;
    if (dead) return;
    notePortConnections(state);
    watchOutputPort(state, portAFailure, state.midiOutA, sysexHeaders[0]);
    watchOutputPort(state, portBFailure, state.midiOutB, sysexHeaders[1]);
    watchInput(state);
}

namespace {

// The transport client is opened and closed by the thread that opens the devices.
void serveDevicesAndTransport(SequencerState& state) {
    serveDeviceRequests(state);
    serveJackTransport(state);
}

}  // namespace

int16_t openDevicesAndTimer(SequencerState& state) {
    const uint64_t changesSeen = midi::deviceChanges();
    state.deviceMissing.store(0);
    state.outputMapperPresent = 0;
    state.inputMapperPresent = 0;

    state.outputDeviceList =
        buildDeviceList(LibraryBuffer::outputDeviceList, midi::outputCount(), midi::outputCaps, state.outputDeviceCount);
    if (!state.outputDeviceList) return 4;
    resolveDeviceChoice(state.portAChoice, state.portAName, state.outputDeviceList, state.outputDeviceCount);
    resolveDeviceChoice(state.portBChoice, state.portBName, state.outputDeviceList, state.outputDeviceCount);

    for (int port = 0; port < kPortCount; ++port)
        setUpHeader(sysexHeaders[port], LibraryBuffer::sysexOutput, kSysexBufferBytes, 0);
    state.sysexHeaderA = &sysexHeaders[0];
    state.sysexHeaderB = &sysexHeaders[1];

    state.midiOutA.store(openOutputPort(state, portAFailure, state.portAChoice, state.portAName));
    // A named port A not in the list is unplugged, say.
    const bool portAFailed = state.portAChoice >= 1 ? !state.midiOutA.load() : state.portAName[0] != 0;
    state.midiOutB.store(openOutputPort(state, portBFailure, state.portBChoice, state.portBName));
    if (state.midiOutA.load() && sysexHeaders[0].data) midi::prepareHeader(sysexHeaders[0]);
    if (state.midiOutB.load() && sysexHeaders[1].data) midi::prepareHeader(sysexHeaders[1]);

    for (int i = 0; i < kInputBufferCount; ++i) {
        setUpHeader(inputHeaderRecords[i], LibraryBuffer::input, kInputBufferBytes, uintptr_t(i));
        state.inputHeaders[i] = &inputHeaderRecords[i];
    }

    state.inputDeviceList =
        buildDeviceList(LibraryBuffer::inputDeviceList, midi::inputCount(), midi::inputCaps, state.inputDeviceCount);
    if (!state.inputDeviceList) return 6;
    resolveDeviceChoice(state.inputChoice, state.inputName, state.inputDeviceList, state.inputDeviceCount);

    state.midiIn.store(openInputDevice(state, state.inputChoice));
    state.deviceMissing.store(int16_t(devicesMissing(state, portAFailed, !state.midiIn.load()) ? 1 : 0));

    midi::TimerCaps caps{};
    if (!midi::timerCaps(caps)) return 7;
    state.timerCapsMin = caps.periodMin;
    state.timerCapsMax = caps.periodMax;
    state.timerResolution = caps.periodMin > caps.periodMax ? caps.periodMax : caps.periodMin;

    // The first callback finds the grid set at the present, not a stall since the clock began.
    state.nextDueTime = midi::msClock();
    state.timerId.store(midi::startPeriodicTimer(state.timerDelayMs, state.timerResolution, TIMEFUNC, 0));
    if (state.timerId.load() == 0) return 8;
    rememberOpenDevices(state);
    deadReported = 0;
    state.devicesLost.store(0);
    state.lostPortReleaseRequest.store(0);
    restorePortConnections(state);
    notePortConnections(state);
    startDeviceThread(state, {serveDevicesAndTransport, watchDevices, closeJackTransport}, changesSeen);
    return 0;
}

void closeDevicesAndTimer(SequencerState& state) {
    stopDeviceThread();
    savePortConnections(state);
    if (state.timerId.load()) midi::killTimer(state.timerId.load());
    state.timerId.store(0);
    if (state.midiIn.load()) {
        midi::stopInput(state.midiIn.load());
        midi::resetInput(state.midiIn.load());
    }
    for (MidiHeader*& header : state.inputHeaders) {
        releaseHeader(header, kInputBufferBytes);
        header = nullptr;
    }
    if (state.sysexHeaderA) midi::unprepareHeader(*state.sysexHeaderA);
    if (state.sysexHeaderB) midi::unprepareHeader(*state.sysexHeaderB);
    releaseHeader(state.sysexHeaderB, kSysexBufferBytes);
    releaseHeader(state.sysexHeaderA, kSysexBufferBytes);
    state.sysexHeaderA = state.sysexHeaderB = nullptr;
    midi::closeOutput(state.midiOutA.exchange(0));
    midi::closeOutput(state.midiOutB.exchange(0));
    midi::closeInput(state.midiIn.exchange(0));
    freeLibraryBuffer(state.outputDeviceList, state.outputDeviceCount * sizeof(MidiDeviceCaps));
    freeLibraryBuffer(state.inputDeviceList, state.inputDeviceCount * sizeof(MidiDeviceCaps));
    state.outputDeviceList = state.inputDeviceList = nullptr;
    state.outputDeviceCount = state.inputDeviceCount = 0;
}

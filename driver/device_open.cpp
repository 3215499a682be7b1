#include "driver/device_open.h"

#include <cstring>

#include "driver/device_names.h"
#include "driver/state/device_choice.h"
#include "driver/state/exports.h"
#include "driver/library_buffers.h"
#include "platform/midi/devices.h"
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

// Opens one output port; the header is prepared only for an open port.
uint16_t openOutputPort(int16_t choice, MidiHeader& header) {
    if (choice < 1) return 0;
    MidiHandle handle = midi::openOutput(deviceNumber(choice), MIDIOUTFUNC, 0);
    if (handle && header.data) midi::prepareHeader(header);
    return handle;
}

// Opens the input device of a choice with its buffers queued and starts it; 0 when it does
// not open.
MidiHandle openInputDevice(int16_t choice) {
    if (choice < 1) return 0;
    const MidiHandle handle = midi::openInput(deviceNumber(choice), MIDIINFUNC, 0);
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

// Closes an output port and opens the device of `name` on it; the failures as result bits.
uint8_t reopenOutputPort(SequencerState& state, uint16_t& handle, MidiHeader& header, int16_t& choice,
                         const char* name, uint8_t openFailed, uint8_t prepareFailed) {
    if (handle) {
        midi::unprepareHeader(header);
        midi::closeOutput(handle);
    }
    handle = 0;
    choice = listEntryByName(name, state.outputDeviceList, state.outputDeviceCount);
    if (choice < 1) return name[0] ? openFailed : 0;
    handle = midi::openOutput(deviceNumber(choice), MIDIOUTFUNC, 0);
    if (!handle) return openFailed;
    if (header.data) midi::prepareHeader(header);
    if (header.flags & kHeaderPrepared) return 0;
    midi::closeOutput(handle);  // a port whose header failed stays closed
    handle = 0;
    return prepareFailed;
}

uint8_t reopenInput(SequencerState& state) {
    if (state.midiIn) {
        midi::resetInput(state.midiIn);
        for (MidiHeader& header : inputHeaderRecords) midi::unprepareHeader(header);
        midi::closeInput(state.midiIn);
    }
    state.midiIn = 0;
    state.inputChoice = listEntryByName(state.inputName, state.inputDeviceList, state.inputDeviceCount);
    if (state.inputChoice < 1) return state.inputName[0] ? kSetupInputFailed : 0;
    state.midiIn = openInputDevice(state.inputChoice);
    return state.midiIn ? 0 : kSetupInputFailed;
}

}  // namespace

void serveDeviceRequests(SequencerState& state) {
    if (state.deviceListRequest.load()) {
        rebuildDeviceLists(state);
        state.deviceListRequest.store(0);
    }
    if (state.deviceSetupRequest.load()) {
        rebuildDeviceLists(state);
        uint8_t result = reopenOutputPort(state, state.midiOutA, sysexHeaders[0], state.portAChoice, state.portAName,
                                          kSetupOpenFailedA, kSetupPrepareFailedA);
        result |= reopenOutputPort(state, state.midiOutB, sysexHeaders[1], state.portBChoice, state.portBName,
                                   kSetupOpenFailedB, kSetupPrepareFailedB);
        result |= reopenInput(state);
        const bool missing = devicesMissing(state, result & kSetupOpenFailedA, result & kSetupInputFailed);
        state.deviceMissing.store(int16_t(missing ? 1 : 0));
        state.deviceSetupResult.store(result);
        state.deviceSetupRequest.store(0);
    }
    if (state.timerRestartRequest.load()) {
        // Killed from its own callback, the old timer ends once this turn returns; the engine's
        // time grid stays, so the tempo does not change.
        midi::killTimer(state.timerId.load());
        state.timerId.store(midi::startPeriodicTimer(state.timerDelayMs, state.timerResolution, TIMEFUNC, 0));
        state.timerRestartRequest.store(0);
    }
}

int16_t openDevicesAndTimer(SequencerState& state) {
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

    state.midiOutA = openOutputPort(state.portAChoice, sysexHeaders[0]);
    // A named port A not in the list is unplugged, say.
    const bool portAFailed = state.portAChoice >= 1 ? !state.midiOutA : state.portAName[0] != 0;
    state.midiOutB = openOutputPort(state.portBChoice, sysexHeaders[1]);

    for (int i = 0; i < kInputBufferCount; ++i) {
        setUpHeader(inputHeaderRecords[i], LibraryBuffer::input, kInputBufferBytes, uintptr_t(i));
        state.inputHeaders[i] = &inputHeaderRecords[i];
    }

    state.inputDeviceList =
        buildDeviceList(LibraryBuffer::inputDeviceList, midi::inputCount(), midi::inputCaps, state.inputDeviceCount);
    if (!state.inputDeviceList) return 6;
    resolveDeviceChoice(state.inputChoice, state.inputName, state.inputDeviceList, state.inputDeviceCount);

    state.midiIn = openInputDevice(state.inputChoice);
    state.deviceMissing.store(int16_t(devicesMissing(state, portAFailed, !state.midiIn) ? 1 : 0));

    midi::TimerCaps caps{};
    if (!midi::timerCaps(caps)) return 7;
    state.timerCapsMin = caps.periodMin;
    state.timerCapsMax = caps.periodMax;
    state.timerResolution = caps.periodMin > caps.periodMax ? caps.periodMax : caps.periodMin;

    // The first callback finds the grid set at the present, not a stall since the clock began.
    state.nextDueTime = midi::msClock();
    state.timerId.store(midi::startPeriodicTimer(state.timerDelayMs, state.timerResolution, TIMEFUNC, 0));
    if (state.timerId.load() == 0) return 8;
    return 0;
}

void closeDevicesAndTimer(SequencerState& state) {
    if (state.timerId.load()) midi::killTimer(state.timerId.load());
    state.timerId.store(0);
    if (state.midiIn) {
        midi::stopInput(state.midiIn);
        midi::resetInput(state.midiIn);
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
    midi::closeOutput(state.midiOutA);
    midi::closeOutput(state.midiOutB);
    midi::closeInput(state.midiIn);
    state.midiOutA = state.midiOutB = state.midiIn = 0;
    freeLibraryBuffer(state.outputDeviceList, state.outputDeviceCount * sizeof(MidiDeviceCaps));
    freeLibraryBuffer(state.inputDeviceList, state.inputDeviceCount * sizeof(MidiDeviceCaps));
    state.outputDeviceList = state.inputDeviceList = nullptr;
    state.outputDeviceCount = state.inputDeviceCount = 0;
}

#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/midi/midi_header.h"

// MIDI output and input devices as the library sees them. Devices are numbered 0..count-1
// across all backends (built-in synthesizer, JACK, ALSA, loopback; each sorted by name).
// Device -1 is the MIDI mapper, which Linux has not: its caps and open always fail.

// Room for a whole JACK port name (client and port, jack_port_name_size()).
constexpr int kProductNameLength = 320;

// One entry of a device list.
struct MidiDeviceCaps {
    char productName[kProductNameLength];  // zero-terminated
};

// Handle of an open device; 0 = closed.
using MidiHandle = uint16_t;

// When an output message is to be heard (or an input message arrived): microseconds on the
// msClock time line, so that the engine's ideal times keep their fraction of a millisecond.
struct MidiStamp {
    uint64_t us;
};
constexpr MidiStamp stampAtMs(uint32_t ms) { return MidiStamp{uint64_t(ms) * 1000}; }
// When an input message arrived, for a system that counts whole milliseconds: the middle of
// that millisecond, where its arrivals lie on average.
constexpr MidiStamp arrivalWithinMs(uint32_t ms) { return MidiStamp{uint64_t(ms) * 1000 + 500}; }

// Callback of an open device, the same form as MIDIINFUNC/MIDIOUTFUNC.
using MidiCallback = void (*)(uint32_t handle, uint32_t message, uintptr_t instance, uintptr_t param1,
                              uintptr_t param2);

// Callback messages.
// An input's param2 is its arrival in microseconds on the msClock time line (MidiStamp::us),
// so that a recorded note keeps the fraction of a millisecond at which it came.
static_assert(sizeof(uintptr_t) >= sizeof(uint64_t), "an arrival in microseconds fits param2");
constexpr uint32_t kInputShortData = 0x3C3;  // param1 = status | data1 << 8 | data2 << 16, param2 = arrival us
constexpr uint32_t kInputLongData = 0x3C4;   // param1 = MidiHeader* handed back, param2 = arrival us
constexpr uint32_t kOutputDone = 0x3C9;      // param1 = MidiHeader* whose long message went out

namespace midi {

// Device lists. A count call takes a fresh snapshot of the devices present; caps and open
// use the numbering of the latest snapshot.
int outputCount();
bool outputCaps(int device, MidiDeviceCaps& caps);
int inputCount();
bool inputCaps(int device, MidiDeviceCaps& caps);

// Grows each time a sound system announces that devices came or went: the lists are worth
// taking again. Lock-free.
uint64_t deviceChanges();

// A connection of one of our own ports (its short name, as "port_a") with another port (its
// full name), made by the library or by any other program; sound systems with a patchbay
// keep them apart from the device choices.
struct PortConnection {
    std::string ownPort;
    std::string peer;
};
// Our ports' connections now; false when no system can tell (no server answers).
bool ownConnections(std::vector<PortConnection>& connections);
// Makes the remembered connections again; those whose other port is absent now are
// returned, others that cannot be made (an unknown own port, a refusal) are dropped.
std::vector<PortConnection> restoreConnections(const std::vector<PortConnection>& remembered);
// Those of the connections whose other port is not there now (its program quit, say).
std::vector<PortConnection> absentPeers(const std::vector<PortConnection>& connections);

// Headers: a header must be prepared before it is sent or queued.
void prepareHeader(MidiHeader& header);
void unprepareHeader(MidiHeader& header);

// Which of the library's output ports a device is opened for. On a sound system where other
// programs connect to our ports (JACK, ALSA), each has a port of its own, whatever device
// the other has or has not, so that connections remembered by port name stay with it.
enum class PortRole : uint8_t { portA, portB };

// Output devices. Sending takes no lock and never waits for a device being opened; the sends
// go from one thread at a time, and a handle is closed only once nothing sends on it.
MidiHandle openOutput(int device, PortRole role, MidiCallback callback, uintptr_t instance);  // 0 = failed
// A complete short message (length from its status byte), delivered at its stamp.
bool sendShort(MidiHandle handle, uint8_t status, uint8_t data1, uint8_t data2, MidiStamp stamp);
// header.bufferLength bytes of header.data; kOutputDone follows once the buffer is free again.
bool sendLong(MidiHandle handle, MidiHeader& header, MidiStamp stamp);
void closeOutput(MidiHandle handle);
// The open device went away (its server stopped): it stays open and swallows what is sent;
// closing it and opening again finds the devices present then. False for a closed handle.
bool outputLost(MidiHandle handle);
// Whether the open output's port stays ours while its device is away, playing on to the
// port's other connections (JACK, ALSA); false where the device is the port.
bool outputKeepsPort(MidiHandle handle);
// Connects the open output's port to its device again, listed again after it went away; false
// when it refuses now or the handle is closed.
bool reconnectOutput(MidiHandle handle);

// Input devices. Short messages arrive complete with their status (running status expanded);
// system exclusive fills the queued buffers, each handed back by kInputLongData when full
// or at 0xF7. Nothing is delivered before startInput or after stopInput.
MidiHandle openInput(int device, MidiCallback callback, uintptr_t instance);  // 0 = failed
bool addInputBuffer(MidiHandle handle, MidiHeader& header);
bool startInput(MidiHandle handle);
void stopInput(MidiHandle handle);
void resetInput(MidiHandle handle);  // stops and marks every queued buffer done, without callbacks
void closeInput(MidiHandle handle);  // no callback runs after it returns
bool inputLost(MidiHandle handle);   // as outputLost
// Why the latest openOutput or openInput that failed did, for the user (the system's own
// words where it gives any, and what to try); "" when nothing failed yet.
std::string openFailure();

// Bytes a short message with this status byte has on the wire (1 to 3).
size_t shortMessageLength(uint8_t status);

}  // namespace midi

#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/midi/backend.h"

// In-process MIDI devices for tests: outputs record what is sent, inputs deliver what a
// test injects. It has no devices until a test names some.

namespace midi::loopback {

struct SentMessage {
    std::string device;          // output device name
    std::vector<uint8_t> bytes;  // one complete message
    uint32_t stampMs;  // the stamp to the nearest millisecond
    uint64_t stampUs;
};

// Replaces the loopback device names (two alike numbered as the sound systems number them),
// announced as a change, and forgets everything recorded; `failing` refuses to open from
// then on, as a device announced before it is ready.
void setDevices(std::vector<std::string> outputs, std::vector<std::string> inputs, const std::string& failing = "");
// Opening a device of this name fails from now on ("" = none fails), with kRefusal as the
// reason.
void setFailingDevice(const std::string& name);
constexpr char kRefusal[] = "The loopback device refuses to open (a failure set by the test).";
// Listing the outputs takes this long from now on (a slow sound server); 0 = at once.
void setListingDelay(int ms);
std::vector<SentMessage> sentMessages();
void clearSent();
// Delivers bytes to the open input of that name as if they arrived during the millisecond
// arrivalMs (in its middle, as from a system that counts whole milliseconds).
// Returns false when no such input is open.
bool inject(const std::string& input, const std::vector<uint8_t>& bytes, uint32_t arrivalMs);
bool isOpen(const std::string& device);  // an output or input of that name is open
int timesOpened(const std::string& device);  // opens of that name since the process began

MidiBackend& backend();

}  // namespace midi::loopback

#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/midi/devices.h"

// The seam between the device front (devices.h) and one MIDI system. One class per system;
// the front numbers the devices and handles headers, callbacks and message splitting.

namespace midi {

// Where an open input delivers what arrives: raw MIDI bytes, any split, with arrival time.
class InputSink {
public:
    virtual void received(const uint8_t* bytes, size_t count, MidiStamp arrival) = 0;

protected:
    ~InputSink() = default;
};

class OutputConnection {
public:
    virtual ~OutputConnection() = default;
    // One complete message (short or system exclusive), delivered at its stamp.
    virtual void send(const uint8_t* bytes, size_t count, MidiStamp stamp) = 0;
    // The device went away while open (its server stopped); what is sent now is dropped.
    virtual bool lost() const { return false; }
    // Whether our port stays, playing to its other connections, while the device is away.
    virtual bool keepsPort() const { return false; }
    // Connects our port to the device again, back after it went away; false when refused.
    virtual bool reconnect() { return false; }
};

// Open input; destroying it stops deliveries before the destructor returns.
class InputConnection {
public:
    virtual ~InputConnection() = default;
    virtual bool lost() const { return false; }  // as OutputConnection::lost
};

class MidiBackend {
public:
    virtual ~MidiBackend() = default;
    virtual std::vector<std::string> outputNames() = 0;  // any order; the front sorts by name
    virtual std::vector<std::string> inputNames() = 0;
    virtual std::unique_ptr<OutputConnection> openOutput(const std::string& name, PortRole role) = 0;  // nullptr = failed
    virtual std::unique_ptr<InputConnection> openInput(const std::string& name, InputSink& sink) = 0;
    // Why the latest open that failed did, for the user: the cause and what to try.
    virtual std::string openFailure() const { return {}; }
    // Grows each time the system announces that devices or connections came or went (its own
    // thread may count; nothing else happens there). 0 for a system that announces nothing.
    virtual uint64_t deviceChanges() const { return 0; }
    // Adds our own ports' connections; false when the system keeps none or cannot tell now.
    virtual bool ownConnections(std::vector<PortConnection>&) { return false; }
    // Makes those of the remembered connections that concern our ports; adds to `absent` the
    // ones whose other port is not there now.
    virtual void restoreConnections(const std::vector<PortConnection>&, std::vector<PortConnection>&) {}
    // Adds to `absent` the connections whose other port this system has not got now.
    virtual void absentPeers(const std::vector<PortConnection>&, std::vector<PortConnection>&) {}
};

// The registered backends in list order.
std::span<MidiBackend* const> midiBackends();

}  // namespace midi

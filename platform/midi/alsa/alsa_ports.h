#pragma once
#include <cstdint>
#include <string>

#include "platform/midi/devices.h"

// Which ALSA sequencer ports the device lists offer, their names, and the queue time of a
// stamp and back. Pure logic, tested without a sequencer.

namespace midi::alsa {

// Capability and type bits as the sequencer reports them (SND_SEQ_PORT_CAP_*, _TYPE_*).
struct SeqPort {
    int client;
    int port;
    std::string clientName;
    std::string portName;
    unsigned capability;
    unsigned type;
};

// Ports we can write to (output devices) and read from (input devices); never our own
// client's, nor the system client's timer and announcements, nor hidden ports.
bool offeredAsOutput(const SeqPort& port, int ownClient);
bool offeredAsInput(const SeqPort& port, int ownClient);
// "Client:Port", as other ALSA programs show it.
std::string deviceName(const SeqPort& port);

// Time on a queue started at queueStartMs (msClock) for a stamp; a stamp already past
// gives the start, which the sequencer delivers at once.
struct QueueTime {
    uint32_t seconds;
    uint32_t nanoseconds;
};
QueueTime queueTimeOfStamp(MidiStamp stamp, uint32_t queueStartMs);
// msClock time of a real time on that queue (an input event's arrival stamp).
uint32_t msOfQueueTime(QueueTime time, uint32_t queueStartMs);

}  // namespace midi::alsa

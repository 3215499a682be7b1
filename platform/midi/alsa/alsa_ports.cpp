/*
 * Decides which sequencer ports appear as devices, names them, and converts between msClock stamps
 * and real time on the output queue. Both offer tests share one filter. It excludes our own
 * client, the system client, ports marked not for export and ports of no MIDI type. It then
 * requires every needed capability bit.
 */
#include "platform/midi/alsa/alsa_ports.h"

#include <alsa/asoundlib.h>

namespace midi::alsa {
namespace {

constexpr int kSystemClient = SND_SEQ_CLIENT_SYSTEM;
constexpr unsigned kMidiTypes = SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_SYNTH | SND_SEQ_PORT_TYPE_APPLICATION |
                                SND_SEQ_PORT_TYPE_HARDWARE | SND_SEQ_PORT_TYPE_SOFTWARE;

bool offered(const SeqPort& port, int ownClient, unsigned needed) {
    if (port.client == ownClient || port.client == kSystemClient) return false;
    if (port.capability & SND_SEQ_PORT_CAP_NO_EXPORT) return false;
    if (!(port.type & kMidiTypes)) return false;
    // Every needed bit must be set; a port that can be written but not subscribed to for writing
    // is not offered.
    return (port.capability & needed) == needed;
}

}  // namespace

bool offeredAsOutput(const SeqPort& port, int ownClient) {
    return offered(port, ownClient, SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE);
}

bool offeredAsInput(const SeqPort& port, int ownClient) {
    return offered(port, ownClient, SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ);
}

std::string deviceName(const SeqPort& port) { return port.clientName + ":" + port.portName; }

QueueTime queueTimeOfStamp(MidiStamp stamp, uint32_t queueStartMs) {
    // Milliseconds apart on the wrapping clock, then the stamp's fraction.
    const int64_t sinceStartUs = int64_t(int32_t(uint32_t(stamp.us / 1000) - queueStartMs)) * 1000 + int64_t(stamp.us % 1000);
    if (sinceStartUs <= 0) return {0, 0};
    return {uint32_t(sinceStartUs / 1000000), uint32_t(sinceStartUs % 1000000) * 1000};
}

uint32_t msOfQueueTime(QueueTime time, uint32_t queueStartMs) {
    // The uint32 sum wraps as msClock does, and any part of a millisecond in the nanoseconds is
    // dropped.
    return queueStartMs + time.seconds * 1000 + time.nanoseconds / 1000000;
}

}  // namespace midi::alsa

#pragma once
#include <alsa/asoundlib.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/midi/devices.h"

// Raw MIDI bytes to sequencer events and back, through ALSA's own MIDI event parser.

namespace midi::alsa {

constexpr size_t kLongestEvent = 1024;  // a system-exclusive chunk of the library is at most 1000 bytes

struct MidiEventParserDeleter {
    void operator()(snd_midi_event_t* parser) const { snd_midi_event_free(parser); }
};
using MidiEventParser = std::unique_ptr<snd_midi_event_t, MidiEventParserDeleter>;
MidiEventParser makeParser();  // nullptr when it cannot be made

// One complete short message, or a piece of system exclusive, as one event (system
// exclusive points into the bytes). False for a short message that is not complete.
bool encodeMessage(snd_midi_event_t* parser, const uint8_t* bytes, size_t count, snd_seq_event_t& event);
// A message as our port sends it: to the port's subscribers, scheduled on the queue at the
// stamp's real time (queue started at queueStartMs on msClock). False as encodeMessage.
bool scheduledEvent(snd_midi_event_t* parser, const uint8_t* bytes, size_t count, MidiStamp stamp, int queue,
                    uint32_t queueStartMs, int sourcePort, snd_seq_event_t& event);
// The event's MIDI bytes; 0 for an event that has none (port announcements and the like).
size_t decodeEvent(snd_midi_event_t* parser, const snd_seq_event_t& event, uint8_t* bytes, size_t room);
// The system's announcement that a client or port came, went or changed: the device lists
// are worth taking again.
bool announcesDeviceChange(const snd_seq_event_t& event);

}  // namespace midi::alsa

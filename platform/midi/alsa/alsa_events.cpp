/*
 * Converts between raw MIDI bytes and ALSA sequencer events using the library's own MIDI event
 * parser. encodeMessage builds one event from a complete short message, or passes system exclusive
 * through as it is. scheduledEvent adds our source port, addressing to subscribers, and a
 * real-time queue stamp taken from queueTimeOfStamp. decodeEvent runs the other way for incoming
 * events, and announcesDeviceChange picks out the system announcements that mean the device lists
 * changed. The parser keeps running state, so each encode or decode resets it first.
 */
#include "platform/midi/alsa/alsa_events.h"

#include "platform/midi/alsa/alsa_ports.h"

namespace midi::alsa {

MidiEventParser makeParser() {
    snd_midi_event_t* parser = nullptr;
    // The parser is given a buffer of kLongestEvent bytes; a failure yields an empty pointer that
    // callers test.
    if (snd_midi_event_new(kLongestEvent, &parser) != 0) return nullptr;
    snd_midi_event_no_status(parser, 1);  // every message keeps its status byte
    return MidiEventParser(parser);
}

bool encodeMessage(snd_midi_event_t* parser, const uint8_t* bytes, size_t count, snd_seq_event_t& event) {
    // The event is cleared first, so even on a false return it holds no stale fields from an
    // earlier use.
    snd_seq_ev_clear(&event);
    if (count == 0) return false;
    // System exclusive goes as it is, also a chunk of a longer message without 0xF0 or 0xF7.
    if (bytes[0] == 0xF0 || bytes[0] < 0x80) {
        // The event refers to the caller's bytes without copying them, so that buffer must stay
        // valid until the event is handed to the sequencer.
        snd_seq_ev_set_sysex(&event, unsigned(count), const_cast<uint8_t*>(bytes));
        return true;
    }
    // Resetting drops any running status left by a previous message, so each short message is
    // encoded on its own.
    snd_midi_event_reset_encode(parser);
    const long used = snd_midi_event_encode(parser, bytes, long(count), &event);
    // A message counts only when the parser consumes all of it and yields a real event; a note-on
    // given as two bytes leaves the type NONE and returns false.
    return used == long(count) && event.type != SND_SEQ_EVENT_NONE;
}

bool scheduledEvent(snd_midi_event_t* parser, const uint8_t* bytes, size_t count, MidiStamp stamp, int queue,
                    uint32_t queueStartMs, int sourcePort, snd_seq_event_t& event) {
    if (!encodeMessage(parser, bytes, count, event)) return false;
    snd_seq_ev_set_source(&event, sourcePort);
    snd_seq_ev_set_subs(&event);
    const QueueTime due = queueTimeOfStamp(stamp, queueStartMs);
    snd_seq_real_time_t time{due.seconds, due.nanoseconds};
    // The relative flag 0 makes the time absolute on the queue, measured from the queue's start.
    snd_seq_ev_schedule_real(&event, queue, 0, &time);
    return true;
}

size_t decodeEvent(snd_midi_event_t* parser, const snd_seq_event_t& event, uint8_t* bytes, size_t room) {
    snd_midi_event_reset_decode(parser);
    const long count = snd_midi_event_decode(parser, bytes, long(room), &event);
    // A negative result (an error, such as too little room) and an event with no MIDI bytes both
    // become 0.
    return count > 0 ? size_t(count) : 0;
}

bool announcesDeviceChange(const snd_seq_event_t& event) {
    // Only events from the system client's announce port count; the same event types from any
    // other sender are ignored.
    if (event.source.client != SND_SEQ_CLIENT_SYSTEM || event.source.port != SND_SEQ_PORT_SYSTEM_ANNOUNCE) return false;
    switch (event.type) {
    case SND_SEQ_EVENT_CLIENT_START:
    case SND_SEQ_EVENT_CLIENT_EXIT:
    case SND_SEQ_EVENT_CLIENT_CHANGE:
    case SND_SEQ_EVENT_PORT_START:
    case SND_SEQ_EVENT_PORT_EXIT:
    case SND_SEQ_EVENT_PORT_CHANGE:
        return true;
    default:
        return false;
    }
}

}  // namespace midi::alsa

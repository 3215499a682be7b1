/*
 * Remembers, for each player and track, the note-offs owed for the notes it holds sounding, and
 * for each port and channel whether sustain is down. This lets a stop, jump or lost port end them.
 * notePlayed adds an entry on each note-on sent and removes it on the matching note-off.
 * releaseTrackNotes sends every stored note-off and empties the list. The sustain table is set by
 * trackSustain and cleared by releasePortSustain, which lifts the pedal.
 */
#include "driver/engine.h"
#include "driver/output.h"

namespace {

constexpr int kMaxPlayingNotes = 45;
constexpr int kPortByteOffset = 4;  // a note list's port lies this far before its start

// 1 while the engine has sent sustain down on the port (0..15) and channel (16..31 = port B).
uint8_t sustainDown[kPortCount * kChannelCount];

}  // namespace

void notePlayed(SequencerState& state, int player, int track, uint8_t status, uint8_t velocity) {
    uint8_t* start = state.playingNotes[player].start[track];
    uint8_t*& write = state.playingNotes[player].write[track];
    if (!start) return;
    // Masking with 0xEF turns 0x93 into 0x83 and leaves 0x83 unchanged, so a note-on and its
    // note-off find the same entry.
    const uint8_t noteOff = uint8_t(status & 0xEF);
    const uint8_t note = state.playNote;
    if (status >= 0x90 && velocity > 0) {
        if (write - start >= 2 * kMaxPlayingNotes) write -= 2;  // full: the last entry gives way
        write[0] = noteOff;
        write[1] = note;
        // A zero byte is kept after the last entry as the terminator that releaseTrackNotes stops
        // at.
        write[2] = 0;
        // The port is stored in front of the list, so the notes are later ended on the port they
        // sounded on.
        start[-kPortByteOffset] = state.outputPort;
        write += 2;
        return;
    }
    for (uint8_t* entry = start; entry < write; entry += 2) {
        if (entry[0] != noteOff || entry[1] != note) continue;
        // The last entry moves into the freed place, which keeps the list packed but not in order.
        write -= 2;
        entry[0] = write[0];
        entry[1] = write[1];
        write[0] = 0;
        return;
    }
}

void releaseTrackNotes(SequencerState& state, MidiStamp stamp, int player, int track) {
    uint8_t* start = state.playingNotes[player].start[track];
    uint8_t*& write = state.playingNotes[player].write[track];
    if (!start) return;
    const uint8_t port = start[-kPortByteOffset] == 0 ? 0 : 1;
    // Each stored note-off is sent with release velocity 64.
    for (uint8_t* entry = start; entry < write && entry[0]; entry += 2) sendAndEcho(state, stamp, port, entry[0], entry[1], 64);
    start[0] = 0;
    write = start;
}

void releaseAllPlayers(SequencerState& state, MidiStamp stamp) {
    for (int player = 0; player < kPlayerCount; ++player)
        for (int track = 0; track < kTracksPerPattern; ++track) releaseTrackNotes(state, stamp, player, track);
}

void trackSustain(uint8_t port, uint8_t status, uint8_t value) {
    // For example, port B with status 0xB5 and value 100 sets sustainDown[16 + 5] to 1; any value
    // below 64 clears it.
    sustainDown[(port == 0 ? 0 : kChannelCount) + (status & 0x0F)] = value >= 64;
}

void releasePortSustain(SequencerState& state, MidiStamp stamp, uint8_t port) {
    for (uint8_t n = 0; n < kChannelCount; ++n) {
        uint8_t& down = sustainDown[port * kChannelCount + n];
        if (!down) continue;
        down = 0;
        // Controller 64 with value 0 lifts the pedal.
        sendAndEcho(state, stamp, port, uint8_t(0xB0 | n), 64, 0);
    }
    (port == 0 ? state.lastStatusA : state.lastStatusB) = 0;
}

void releaseSustain(SequencerState& state, MidiStamp stamp) {
    for (uint8_t port = 0; port < kPortCount; ++port) releasePortSustain(state, stamp, port);
}

void releasePort(SequencerState& state, MidiStamp stamp, uint8_t port) {
    for (int player = 0; player < kPlayerCount; ++player)
        for (int track = 0; track < kTracksPerPattern; ++track) {
            const uint8_t* start = state.playingNotes[player].start[track];
            // Only tracks whose list last recorded this port are released.
            if (start && (start[-kPortByteOffset] == 0 ? 0 : 1) == port) releaseTrackNotes(state, stamp, player, track);
        }
    releasePortSustain(state, stamp, port);
}

void resetSustain() {
    for (uint8_t& down : sustainDown) down = 0;
}

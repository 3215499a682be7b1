/*
 * Builds a format 1 Standard MIDI File in memory byte by byte and writes it at once. It holds a
 * header, a fixed conductor chunk, and then one track chunk per SmallTrack, made by trackEvents
 * and framed by putChunk.
 */
#include "tests/gui/small_midi_file.h"

#include <cstdint>
#include <fstream>

namespace {

using Bytes = std::vector<unsigned char>;
constexpr int kQuarter = 96;

void putBig(Bytes& out, uint32_t value, int bytes) {
    // Most significant byte first: value 6 with 4 bytes gives 00 00 00 06.
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void putChunk(Bytes& file, const Bytes& events) {
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    putBig(file, static_cast<uint32_t>(events.size()), 4);
    file.insert(file.end(), events.begin(), events.end());
}

Bytes trackEvents(const SmallTrack& track) {
    Bytes events = {0x00, 0xFF, 0x03, static_cast<unsigned char>(track.name.size())};
    events.insert(events.end(), track.name.begin(), track.name.end());
    const auto channel = static_cast<unsigned char>(track.channel & 0x0F);
    for (int pitch : track.pitches) {
        const auto key = static_cast<unsigned char>(pitch);
        events.insert(events.end(), {0x00, static_cast<unsigned char>(0x90 | channel), key, 100});
        // The note-off delta is a two-byte variable-length number: 96 becomes 0x80 then 0x60, one
        // quarter at the header's 96 ticks.
        events.insert(events.end(), {static_cast<unsigned char>(0x80 | (kQuarter >> 7)),
                                     static_cast<unsigned char>(kQuarter & 0x7F),
                                     static_cast<unsigned char>(0x80 | channel), key, 64});
    }
    events.insert(events.end(), {0x00, 0xFF, 0x2F, 0x00});
    return events;
}

}  // namespace

bool writeSmallMidiFile(const std::string& path, const std::vector<SmallTrack>& tracks) {
    Bytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    // The track count includes the conductor chunk, so two tracks give 3.
    putBig(file, static_cast<uint32_t>(tracks.size() + 1), 2);
    putBig(file, kQuarter, 2);
    putChunk(file, {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00});
    for (const SmallTrack& track : tracks) putChunk(file, trackEvents(track));
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // False when the file could not be opened or written.
    return bool(out);
}

/*
 * Builds Standard MIDI File bytes by hand for import tests. It also supplies a fixture that writes
 * those bytes to a scratch file and imports them into a song. smf writes a header whose track
 * count is the number of chunks given, then each chunk with its length and a closing end-of-track
 * event. operator+ joins pieces, and meta builds one meta event to place inside chunk data.
 */
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "files/midi_import.h"
#include "tests/files/song_fixture.h"
#include "tests/support/event_list.h"

// Standard MIDI File bytes for tests.
using Bytes = std::vector<uint8_t>;

// Writes the value big-endian in the given number of bytes; for example, 0x0180 in 2 bytes gives
// 0x01, 0x80. Bytes above that count are dropped.
inline void appendBig(Bytes& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t(value >> (8 * i)));
}

inline Bytes smfHeader(uint16_t format, uint16_t tracks, uint16_t division) {
    Bytes out = {'M', 'T', 'h', 'd'};
    appendBig(out, 6, 4);
    appendBig(out, format, 2);
    appendBig(out, tracks, 2);
    appendBig(out, division, 2);
    return out;
}

// A chunk of the given events; the end-of-track event is added unless told otherwise.
inline Bytes smfChunk(Bytes events, bool endOfTrack = true, const char* id = "MTrk") {
    // The chunk length counts the added end-of-track bytes. Passing false or another id lets tests
    // build chunks an importer must cope with.
    if (endOfTrack) events.insert(events.end(), {0x00, 0xFF, 0x2F, 0x00});
    Bytes out(id, id + 4);
    appendBig(out, uint32_t(events.size()), 4);
    out.insert(out.end(), events.begin(), events.end());
    return out;
}

inline Bytes smf(uint16_t format, uint16_t division, std::initializer_list<Bytes> chunkEvents) {
    Bytes out = smfHeader(format, uint16_t(chunkEvents.size()), division);
    for (const Bytes& events : chunkEvents) {
        Bytes chunk = smfChunk(events);
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A meta event with delta 0.
inline Bytes meta(uint8_t type, const std::string& data, uint8_t delta = 0) {
    // The data length follows the type as a single byte, and delta is the event's leading byte.
    Bytes out = {delta, 0xFF, type, uint8_t(data.size())};
    for (char c : data) out.push_back(uint8_t(c));
    return out;
}

inline std::vector<std::string> messageTexts(const MidiImportResult& result) {
    std::vector<std::string> out;
    for (const MidiFileMessage& m : result.messages) out.push_back(m.text);
    return out;
}

// Copies the whole kNameLength-byte name field, including whatever follows a terminator.
inline std::string nameOf(const TrackSlot& slot) { return std::string(slot.name, kNameLength); }

// Imports bytes written to a scratch file.
struct MidiImportFixture : ::testing::Test {
    SongState song;
    ScratchFolder folder;

    // Every import writes the same in.mid, replacing the one before. keepOld and loadConductor
    // pass straight to importMidiFile.
    MidiImportResult import(const Bytes& bytes, bool keepOld = false, bool loadConductor = true) {
        std::string path = folder.file("in.mid");
        writeBytes(path, bytes);
        return importMidiFile(song.state, song.timebase, path.c_str(), keepOld, loadConductor);
    }
    std::vector<Ev> track(int pattern, int t) { return eventsOf(song.state, song.slot(pattern, t).firstEvent); }
    // Counts slots with data across every pattern, not just one.
    int tracksWithData() {
        int n = 0;
        for (const Pattern& p : song.patterns)
            for (const TrackSlot& t : p.track) n += t.hasData;
        return n;
    }
};

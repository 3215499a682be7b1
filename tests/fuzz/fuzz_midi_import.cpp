// libFuzzer target: any bytes given to the MIDI file import leave the song consistent and
// its pool accounting exact. The last input byte answers the questions and chooses the
// start pattern and arrangement entry; inputs starting with 0xFF patch a valid file.
#include "files/midi_import.h"
#include "tests/fuzz/fuzz_files_support.h"

namespace {

void put(std::vector<uint8_t>& out, std::initializer_list<uint8_t> bytes) { out.insert(out.end(), bytes); }

void putChunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& events) {
    out.insert(out.end(), id, id + 4);
    uint32_t n = uint32_t(events.size());
    put(out, {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    out.insert(out.end(), events.begin(), events.end());
}

// Format 1: a conductor chunk with tempo, signature and text; a foreign chunk; two tracks
// with a name, a channel prefix, running status, system exclusive, text and pitch bend.
std::vector<uint8_t> validFile() {
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 3, 0x01, 0xE0};
    putChunk(file, "MTrk", {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x58, 0x04, 0x06, 0x03, 0x18,
                            0x08, 0x00, 0xFF, 0x01, 0x03, 'a', 'b', 'c', 0x83, 0x60, 0xFF, 0x51, 0x03, 0x06,
                            0x1A, 0x80, 0x00, 0xFF, 0x2F, 0x00});
    putChunk(file, "XFIH", {1, 2, 3, 4});
    putChunk(file, "MTrk", {0x00, 0xFF, 0x03, 0x04, 'l', 'e', 'a', 'd', 0x00, 0xFF, 0x20, 0x01, 0x02, 0x00, 0x92,
                            60, 100, 0x60, 62, 90, 0x60, 60, 0, 0x00, 0xF0, 0x05, 0x43, 0x10, 0x4C, 0x00, 0xF7,
                            0x10, 0xE2, 0x00, 0x40, 0x00, 0xFF, 0x2F, 0x00});
    putChunk(file, "MTrk", {0x00, 0xFF, 0x01, 0x05, 'w', 'o', 'r', 'd', 's', 0x00, 0xC9, 0x05, 0x81, 0x00, 0x99,
                            36, 127, 0x00, 0xB9, 0x07, 0x64, 0x00, 0xFF, 0x2F, 0x00});
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzSong song;
    static FuzzFile file;
    static const std::vector<uint8_t> valid = validFile();
    clearSong(song.state, song.timebase, song.values);
    song.fill();
    uint8_t choice = size > 0 ? data[size - 1] : 0;
    song.state.currentPattern = int16_t(choice >> 4);
    song.state.songEntry.store(uint8_t((choice >> 2) & 0x1F));
    file.write(fuzzedFile(data, size, valid));
    importMidiFile(song.state, song.timebase, file.path.c_str(), choice & 1, choice & 2);
    song.check();
    return 0;
}

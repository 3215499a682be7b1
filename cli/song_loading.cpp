#include "cli/song_loading.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/clear_song.h"
#include "files/file_buffer.h"
#include "files/midi_export.h"
#include "files/midi_import.h"
#include "files/song_file.h"

namespace {

bool startsWith(const unsigned char* bytes, size_t count, size_t at, const char* id) {
    return count >= at + 4 && std::memcmp(bytes + at, id, 4) == 0;
}

std::string lowerExtension(const char* path) {
    const char* name = std::strrchr(path, '/');
    const char* dot = std::strrchr(name ? name : path, '.');
    std::string extension;
    if (dot)
        for (const char* c = dot + 1; *c; ++c) extension += char(std::tolower(static_cast<unsigned char>(*c)));
    return extension;
}

}  // namespace

InputKind inputKind(const char* path) {
    FILE* file = std::fopen(path, "rb");
    if (!file) return {SongFileKind::other, std::string("Can't open ") + path + ": " + std::strerror(errno)};
    unsigned char lead[12];
    const size_t count = std::fread(lead, 1, sizeof lead, file);
    std::fclose(file);
    const unsigned char song[4] = {uint8_t(kSongFileSignature), uint8_t(kSongFileSignature >> 8),
                                   uint8_t(kSongFileSignature >> 16), uint8_t(kSongFileSignature >> 24)};
    if (count >= 4 && std::memcmp(lead, song, 4) == 0) return {SongFileKind::song, {}};
    if (startsWith(lead, count, 0, "MThd")) return {SongFileKind::midi, {}};
    if (startsWith(lead, count, 0, "RIFF") && startsWith(lead, count, 8, "RMID")) return {SongFileKind::midi, {}};
    return {SongFileKind::other,
            std::string("Not a song or MIDI file: ") + path +
                " (it starts neither as a song file nor as a Standard or RIFF MIDI file)"};
}

SongFileKind outputKind(const char* path) {
    const std::string extension = lowerExtension(path);
    if (extension == "sng") return SongFileKind::song;
    if (extension == "mid" || extension == "midi" || extension == "smf" || extension == "kar")
        return SongFileKind::midi;
    return SongFileKind::other;
}

void printMessage(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

bool writeAnySong(const CliSong& song, const char* path, int pattern) {
    const FileResult result = outputKind(path) == SongFileKind::song
                                  ? saveSongFile(song.state, song.timebase, song.values, path)
                                  : exportMidiFile(song.state, song.timebase, pattern, path);
    if (result.done) return true;
    printMessage(result.message.empty() ? std::string("Can't write ") + path : result.message);
    // The song file's own message for a file it could not create names no reason.
    if (result.message == kInvalidFileHandleMessage) printMessage(std::string(path) + ": " + fileErrorText());
    return false;
}

bool loadAnySong(SequencerState& state, TimebaseSettings& timebase, SongProgramValues& values,
                 const char* path) {
    const InputKind input = inputKind(path);
    switch (input.kind) {
        case SongFileKind::song: {
            FileResult result = loadSongFile(state, timebase, values, path);
            if (result.done) return true;
            printMessage(result.message.empty() ? std::string("Can't open ") + path : result.message);
            return false;
        }
        case SongFileKind::midi: {
            clearSong(state, timebase, values);
            MidiImportResult result = importMidiFile(state, timebase, path, false, true);
            for (const MidiFileMessage& message : result.messages) printMessage(message.text);
            if (result.result == 1) return true;
            if (result.messages.empty()) printMessage(std::string("Can't open ") + path);
            return false;
        }
        case SongFileKind::other: break;
    }
    printMessage(input.reason);
    return false;
}

#include "cli/song_loading.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "files/midi_import.h"
#include "files/song_file.h"

SongFileKind fileKind(const char* path) {
    const char* name = std::strrchr(path, '/');
    const char* dot = std::strrchr(name ? name : path, '.');
    if (!dot) return SongFileKind::other;
    std::string extension;
    for (const char* c = dot + 1; *c; ++c) extension += char(std::tolower(static_cast<unsigned char>(*c)));
    if (extension == "sng") return SongFileKind::song;
    if (extension == "mid") return SongFileKind::midi;
    return SongFileKind::other;
}

void printMessage(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

bool loadAnySong(CliSong& song, const char* path) {
    switch (fileKind(path)) {
        case SongFileKind::song: {
            FileResult result = loadSongFile(song.state, song.timebase, song.values, path);
            if (result.done) return true;
            printMessage(result.message.empty() ? std::string("Can't open ") + path : result.message);
            return false;
        }
        case SongFileKind::midi: {
            MidiImportResult result = importMidiFile(song.state, song.timebase, path, false, true);
            for (const MidiFileMessage& message : result.messages) printMessage(message.text);
            if (result.result == 1) return true;
            if (result.messages.empty()) printMessage(std::string("Can't open ") + path);
            return false;
        }
        case SongFileKind::other: break;
    }
    printMessage(std::string("Not a song or MIDI file: ") + path);
    return false;
}

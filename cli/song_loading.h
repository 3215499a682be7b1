#pragma once
#include <string>

#include "cli/cli_song.h"

enum class SongFileKind { song, midi, other };

// A file to read, known by its first bytes (a song file, a Standard MIDI File or a RIFF
// MIDI file) whatever its name. The reason says why a file of kind other is refused.
struct InputKind {
    SongFileKind kind;
    std::string reason;
};
InputKind inputKind(const char* path);

// A file to write, known by its name's extension in any case: .SNG for a song file; .MID,
// .MIDI, .SMF or .KAR for a Standard MIDI File.
SongFileKind outputKind(const char* path);

// Reads a song file, or clears the song and imports a MIDI file, printing the program's
// messages to stderr. False when nothing usable was read.
bool loadAnySong(SequencerState& state, TimebaseSettings& timebase, SongProgramValues& values,
                 const char* path);
inline bool loadAnySong(CliSong& song, const char* path) {
    return loadAnySong(song.state, song.timebase, song.values, path);
}

// A failed write's message, followed by the system's reason where the message lacks it.
void printWriteFailure(const std::string& message, const char* path);

void printMessage(const std::string& text);

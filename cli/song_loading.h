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

// What an output name must end in, for the refusal of any other.
constexpr const char* kOutputKinds = "write a song file (.SNG) or a MIDI file (.MID, .MIDI, .SMF, .KAR)";

// Writes the song to a song file, or the pattern to a MIDI file, by the name's kind (not
// other), printing the message and the system's reason when it fails.
bool writeAnySong(const CliSong& song, const char* path, int pattern);

void printMessage(const std::string& text);

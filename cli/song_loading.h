#pragma once
#include <string>
#include <vector>

#include "cli/cli_song.h"
#include "files/file_result.h"
#include "functions/track_function/apply_call.h"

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

// What reading a song or MIDI file gave. Only a complete load counts: a file read in part
// (memory short, tracks or events the song cannot hold, damage) is a failure for a command.
struct SongLoad {
    bool complete = false;
    bool poolShort = false;  // a larger pool would have taken what was left out
    std::vector<std::string> messages;
};
// Reads a song file, or clears the song and imports a MIDI file; prints nothing.
SongLoad readAnySong(SequencerState& state, TimebaseSettings& timebase, SongProgramValues& values,
                     const char* path);

// readAnySong with its messages printed to stderr. False unless the whole file was read.
bool loadAnySong(SequencerState& state, TimebaseSettings& timebase, SongProgramValues& values,
                 const char* path);

// What an output name must end in, for the refusal of any other.
constexpr const char* kOutputKinds = "write a song file (.SNG) or a MIDI file (.MID, .MIDI, .SMF, .KAR)";

// Writes the song to a song file, or to a MIDI file the pattern given or, for kWholeSong,
// every track of every pattern; prints the message and the system's reason when it fails.
constexpr int kWholeSong = -1;
bool writeAnySong(const CliSong& song, const char* path, int pattern);
// The message of a failed write of path, with the system's reason.
void printSaveFailure(const FileResult& result, const char* path);

// Why the song cannot go into a MIDI file whole, with what to do instead; empty when it can.
std::string midiOutputRefusal(const SequencerState& state);


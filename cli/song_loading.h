#pragma once
#include <string>

#include "cli/cli_song.h"

enum class SongFileKind { song, midi, other };

// By the file name's extension, in any case.
SongFileKind fileKind(const char* path);

// Reads a song file or imports a MIDI file into the empty song, printing the program's
// messages to stderr. False when nothing usable was read.
bool loadAnySong(CliSong& song, const char* path);

void printMessage(const std::string& text);

#pragma once
#include <memory>
#include <optional>
#include <string_view>

#include "cli/cli_song.h"

// The event pool of a command: by --memory N, N thousand events as the MIDI / Memory Setup
// counts them (a segment of 10 240 events shown as 10), rounded up to whole segments;
// otherwise sized to what the input needs, and never below the program's largest setting.
std::optional<int> memoryArgument(std::string_view text);

struct PoolChoice {
    std::optional<int> segments;  // from --memory
    int copies = 1;               // room for this many songs the size of the input
};

// Reads the file into a song whose pool is sized by the choice; prints the messages. Null
// unless the whole file was read; when the pool ran short, the message says how to give more.
std::unique_ptr<CliSong> loadSizedSong(const char* path, PoolChoice choice);

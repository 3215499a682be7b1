#include "app/autosave.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "app/shell_state.h"
#include "files/song_file.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "program/autosave_interval.h"
#include "program/program_values.h"
#include "song/system_texts.h"

namespace {

namespace fs = std::filesystem;

// The song is written here first and compared with the saved one before it becomes the
// recovery file.
std::string checkPath() { return recoveryPath() + ".check"; }

// FNV-1a over the file's bytes; empty when it cannot be read.
std::optional<uint64_t> filePrint(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    uint64_t hash = 0xcbf29ce484222325ull;
    for (std::istreambuf_iterator<char> it(file), end; it != end; ++it)
        hash = (hash ^ uint8_t(*it)) * 0x100000001b3ull;
    return hash;
}

// Writes the song to the check file as every save does; its print, or empty on failure.
std::optional<uint64_t> writeCheckFile() {
    ProgramValues& shared = programValues();
    const std::string path = checkPath();
    if (!saveSongFile(*shared.state, shared.timebase, shared.values, path.c_str()).done) return std::nullopt;
    std::optional<uint64_t> print = filePrint(path);
    if (!print) std::remove(path.c_str());
    return print;
}

}  // namespace

std::string recoveryPath() { return (fs::path(shell().settingsPath).parent_path() / kRecoveryFileName).string(); }

void songCountsAsSaved() {
    shell().savedSongPrint = writeCheckFile().value_or(0);
    std::remove(checkPath().c_str());
    shell().lastAutosaveMs = systemMs();
}

void songSaved() {
    songCountsAsSaved();
    removeOwnRecoveryFile();
}

void autosaveTick() {
    const int seconds = autosaveSeconds();
    if (seconds <= 0 || systemMs() - shell().lastAutosaveMs < uint32_t(seconds) * 1000u) return;
    shell().lastAutosaveMs = systemMs();
    // A take in progress lives in the pool's free blocks; it is saved once it is a track.
    if (programValues().state->recording.load()) return;
    const std::optional<uint64_t> print = writeCheckFile();
    if (!print) return;
    const bool unchanged = *print == shell().savedSongPrint ||
                           (shell().recoveryOwned && *print == shell().recoveredSongPrint);
    std::error_code error;
    if (!unchanged) fs::rename(checkPath(), recoveryPath(), error);
    if (unchanged || error) {
        std::remove(checkPath().c_str());
        return;
    }
    shell().recoveredSongPrint = *print;
    shell().recoveryOwned = true;
}

void removeOwnRecoveryFile() {
    if (shell().recoveryOwned) std::remove(recoveryPath().c_str());
    shell().recoveryOwned = false;
}

bool recoveryWanted(Window* window, const std::string& songPath) {
    std::error_code error;
    const fs::file_time_type saved = fs::last_write_time(recoveryPath(), error);
    if (error) return false;
    const fs::file_time_type song = fs::last_write_time(songPath, error);
    if (!error && song >= saved) return false;
    return messageBox(window, kRestoreQuestion, kProgramTitle, kMbYesNo | kMbIconQuestion) == kIdYes;
}

void recoveryRestored() {
    shell().recoveredSongPrint = filePrint(recoveryPath()).value_or(0);
    shell().recoveryOwned = true;
}

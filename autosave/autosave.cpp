#include "autosave/autosave.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "autosave/song_changes.h"
#include "files/song_file.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "program/autosave_interval.h"
#include "program/program_values.h"
#include "song/system_texts.h"

namespace {

namespace fs = std::filesystem;

struct Autosave {
    std::string folder;
    uint64_t recoveredPrint = 0;  // the song in the recovery file
    uint32_t lastAutosaveMs = 0;
    bool recoveryOwned = false;  // the recovery file holds this run's song
};

Autosave& autosave() {
    static Autosave instance;
    return instance;
}

}  // namespace

void setRecoveryFolder(const std::string& folder) { autosave().folder = folder; }

std::string recoveryPath() { return (fs::path(autosave().folder) / kRecoveryFileName).string(); }

void songSaved() {
    songCountsAsSaved();
    removeOwnRecoveryFile();
}

void autosaveTick() {
    const int seconds = autosaveSeconds();
    if (seconds <= 0 || systemMs() - autosave().lastAutosaveMs < uint32_t(seconds) * 1000u) return;
    autosave().lastAutosaveMs = systemMs();
    // A take in progress lives in the pool's free blocks; it is saved once it is a track.
    if (programValues().state->recording.load()) return;
    const std::optional<uint64_t> print = songPrint();
    if (!print || !differsFromSaved(*print)) return;
    if (autosave().recoveryOwned && *print == autosave().recoveredPrint) return;
    const ProgramValues& shared = programValues();
    if (!saveSongFile(*shared.state, shared.timebase, shared.values, recoveryPath().c_str()).done) return;
    autosave().recoveredPrint = *print;
    autosave().recoveryOwned = true;
}

void removeOwnRecoveryFile() {
    if (autosave().recoveryOwned) std::remove(recoveryPath().c_str());
    autosave().recoveryOwned = false;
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
    autosave().recoveredPrint = songPrint().value_or(0);
    autosave().recoveryOwned = true;
}

void resetAutosave() {
    autosave() = Autosave{};
    resetSongChanges();
}

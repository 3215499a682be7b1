#include "autosave/autosave.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>

#include "autosave/song_changes.h"
#include "files/file_buffer.h"
#include "files/song_file.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "program/autosave_interval.h"
#include "program/program_values.h"
#include "song/system_texts.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kTimeTextBytes = 32;

struct Autosave {
    std::string folder;
    uint64_t recoveredPrint = 0;  // the song in the recovery file
    uint32_t lastAutosaveMs = 0;
    bool recoveryOwned = false;  // the recovery file holds this run's song
    // The file offered at start (declined, or not restored): this run may write over it.
    std::optional<fs::file_time_type> offeredFile;
    bool failureShown = false;
};

Autosave& autosave() {
    static Autosave instance;
    return instance;
}

// Whether this run may write the recovery file: its own, none there (or no file by that
// name: the write tells why), or the one offered at start. One another run wrote meanwhile
// waits for its offer.
bool mayWriteRecovery() {
    if (autosave().recoveryOwned) return true;
    std::error_code error;
    if (!fs::is_regular_file(recoveryPath(), error)) return true;
    const fs::file_time_type written = fs::last_write_time(recoveryPath(), error);
    return error || (autosave().offeredFile && written == *autosave().offeredFile);
}

bool writeRecovery() {
    const ProgramValues& shared = programValues();
    return saveSongFile(*shared.state, shared.timebase, shared.values, recoveryPath().c_str()).done;
}

std::string timeText(fs::file_time_type time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(time));
    std::tm local{};
    char text[kTimeTextBytes] = "";
    if (localtime_r(&seconds, &local)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

}  // namespace

void setRecoveryFolder(const std::string& folder) { autosave().folder = folder; }

std::string recoveryPath() { return (fs::path(autosave().folder) / kRecoveryFileName).string(); }

void songSaved() {
    songCountsAsSaved();
    removeOwnRecoveryFile();
}

void autosaveTick(Window* window) {
    const int seconds = autosaveSeconds();
    if (seconds <= 0 || systemMs() - autosave().lastAutosaveMs < uint32_t(seconds) * 1000u) return;
    autosave().lastAutosaveMs = systemMs();
    // A take in progress lives in the pool's free blocks; it is saved once it is a track.
    if (programValues().state->recording.load()) return;
    const std::optional<uint64_t> print = songPrint();
    if (!print || !differsFromSaved(*print)) return;
    if (autosave().recoveryOwned && *print == autosave().recoveredPrint) return;
    if (!mayWriteRecovery()) return;
    if (!writeRecovery()) {
        // Said once; the next interval tries again.
        if (autosave().failureShown) return;
        autosave().failureShown = true;
        messageBox(window, kAutosaveFailedMessage + recoveryPath() + ": " + fileErrorText() + kAutosaveRetryMessage,
                   kProgramTitle, kMbOk | kMbIconExclamation);
        return;
    }
    autosave().failureShown = false;
    autosave().recoveredPrint = *print;
    autosave().recoveryOwned = true;
}

void removeOwnRecoveryFile() {
    if (autosave().recoveryOwned) std::remove(recoveryPath().c_str());
    autosave().recoveryOwned = false;
}

void keepSongForRecovery() {
    const std::optional<uint64_t> print = songPrint();
    if (!print || !differsFromSaved(*print)) return removeOwnRecoveryFile();
    // An older autosave of this run stays when the newest cannot be written.
    if (mayWriteRecovery()) writeRecovery();
    autosave().recoveryOwned = false;
}

bool recoveryWanted(Window* window) {
    std::error_code error;
    if (!fs::is_regular_file(recoveryPath(), error)) return false;
    const fs::file_time_type written = fs::last_write_time(recoveryPath(), error);
    if (error) return false;
    autosave().offeredFile = written;
    const std::string question = std::string(kRestoreQuestion) + " at " + timeText(written) + "?";
    return messageBox(window, question, kProgramTitle, kMbYesNo | kMbIconQuestion) == kIdYes;
}

void recoveryRestored() {
    autosave().recoveredPrint = songPrint().value_or(0);
    autosave().recoveryOwned = true;
}

void resetAutosave() {
    autosave() = Autosave{};
    resetSongChanges();
}

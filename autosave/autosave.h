#pragma once
#include <string>

struct Window;

// Recovery after a crash: while the song has unsaved changes (song_changes.h), it is written
// every autosaveSeconds() to a recovery file beside the settings, from the window's timer
// and never from the engine. A save or a clean exit removes the file; the next start offers
// to restore one that is newer than the start-up song.

constexpr const char* kRecoveryFileName = "TAVELO.REC";
constexpr const char* kRestoreQuestion =
    "TAVELO did not close normally last time.\nRestore the song it saved for recovery?";

// The settings' folder, where the recovery file lives.
void setRecoveryFolder(const std::string& folder);
std::string recoveryPath();
// After a save: the song counts as saved and this run's recovery file is removed.
void songSaved();
// From the window's timer while no box is open.
void autosaveTick();
// A clean exit: this run's recovery file is removed; one the user chose to keep stays.
void removeOwnRecoveryFile();
// At start, after the start-up song (songPath) is in place: when a recovery file newer than
// it exists, asks whether to restore it. True for Yes.
bool recoveryWanted(Window* window, const std::string& songPath);
// The recovery file became the current, unsaved song: it is this run's from now on.
void recoveryRestored();
// Back to the state at program start, unsaved changes included.
void resetAutosave();

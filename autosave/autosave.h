#pragma once
#include <string>

struct Window;

// Recovery after a crash: while the song has unsaved changes (song_changes.h), it is written
// every autosaveSeconds() to a recovery file beside the settings, from the window's timer
// and never from the engine. A save or a clean exit removes the file; the next start offers
// to restore one, whatever song it starts with. A recovery file this run has not offered
// is never written over nor removed.

constexpr const char* kRecoveryFileName = "TAVELO.REC";
// The question, with the time the file was written after "recovery at ".
constexpr const char* kRestoreQuestion = "TAVELO did not close normally last time.\nRestore the song it saved for recovery";
// The message shown when the recovery file cannot be written, with the path and the reason
// after it; shown once until a write succeeds again.
constexpr const char* kAutosaveFailedMessage = "Can't save the song for recovery:\n";
constexpr const char* kAutosaveRetryMessage =
    "\nTAVELO tries again at each autosave. Until it can, save the song to keep your changes.";

// The settings' folder, where the recovery file lives.
void setRecoveryFolder(const std::string& folder);
std::string recoveryPath();
// After a save: the song counts as saved and this run's recovery file is removed.
void songSaved();
// From the window's timer while no box is open; a failure is shown in a box over window.
void autosaveTick(Window* window);
// A clean exit: this run's recovery file is removed; one the user chose to keep stays.
void removeOwnRecoveryFile();
// Ending without the user (the system asked the program to end): a song with unsaved
// changes goes to the recovery file, which stays for the next start to offer.
void keepSongForRecovery();
// At start, after the start-up song is in place: when a recovery file exists, asks whether
// to restore it, naming when it was written. True for Yes.
bool recoveryWanted(Window* window);
// The recovery file became the current, unsaved song: it is this run's from now on.
void recoveryRestored();
// Back to the state at program start, unsaved changes included.
void resetAutosave();

#pragma once
#include <string>

#include "state/sequencer_state.h"

struct Window;

constexpr const char* kEraseAllQuestion = "Erase all data in TAVELO?";
constexpr const char* kFileNotFoundMessage = "File not found!";
constexpr const char* kEraseBeforeMidiQuestion = "Erase old song before loading MIDI file?";
constexpr const char* kNewConductorQuestion = "Do you want to load new tempo and signature data?";
constexpr const char* kKeepConductorQuestion = "Do you want to keep old tempo and signature info?";
constexpr const char* kLoadingErasesQuestion = "Loading will erase old song!";
// Asked with the song's name and "?" before a changed song is replaced.
constexpr const char* kSaveChangesQuestion = "Save changes to ";

// Loads the start-up song (window creation).
void loadStartupSong(Window* window, const std::string& commandLine);
// Loads the recovery file as the current song, untitled and unsaved. False when it failed.
bool restoreRecoveredSong(Window* window, const std::string& path);

void loadSongCommand(Window* window);
// Writes the song and the settings to the session's folder without questions; "" when done,
// else the reason.
std::string saveSessionSong(Window* window);
// False when the save was abandoned or failed.
bool saveSongCommand(Window* window);
void loadMidiCommand(Window* window);
void saveMidiCommand(Window* window);
void loadPatternCommand(Window* window);
void savePatternCommand(Window* window);
void loadTrackCommand(Window* window);
void saveTrackCommand(Window* window);
void clearSongCommand(Window* window);
void openRecentFile(Window* window, int id);

#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "state/sequencer_state.h"
#include "files/settings_file.h"
#include "history/undo_history.h"

// The settings file keeps each device choice as an index into a list that changes between
// runs (clients come and go). A companion file beside it keeps each choice's device name,
// so that start-up finds the same device again when its index has moved, and each recent
// file whose full name does not fit the settings file's field. The settings file itself
// stays as it is.

constexpr char kDeviceNamesFileName[] = "TAVELO.DEV";
// How often a song with unsaved changes is written to the recovery file; 0 = never.
constexpr int kDefaultAutosaveSeconds = 120;
constexpr int kMaxAutosaveSeconds = 3600;

struct DeviceNames {
    std::string portA;  // "" = no device
    std::string portB;
    std::string input;
    int autosaveSeconds = kDefaultAutosaveSeconds;  // kept here as autosave=SECONDS
    JackTransportMode jackTransport = JackTransportMode::off;  // jack_transport=off|follow|lead
    // The input choice ("" = no device) the missing-input notice was last shown for, as
    // input_hint=NAME; none when it was never shown.
    std::optional<std::string> inputHintShownFor = std::nullopt;
    bool undoOneStep = false;                                 // undo=history|one_step
    int undoMegabytes = int(kDefaultHistoryMegabytes);        // undo_memory=MEGABYTES
};

// "off", "follow" or "lead" as the mode; false for any other word.
bool parseJackTransportMode(const std::string& word, JackTransportMode& mode);

// The companion's path for a settings file path: the same folder, kDeviceNamesFileName.
std::string deviceNamesPath(const std::string& settingsPath);
// Beside it, the file in which the library remembers its ports' connections.
constexpr char kConnectionsFileName[] = "TAVELO.CON";
std::string connectionsPath(const std::string& settingsPath);
// Recent files too long for the settings file, by their place in the list (0 the newest);
// "" where the settings file holds the name.
using LongRecentFiles = std::array<std::string, kRecentFileCount>;

// False when the file is missing or unreadable; names it does not hold stay "".
bool readDeviceNames(const std::string& path, DeviceNames& names, LongRecentFiles* recent = nullptr);
// Written beside the settings file whenever that is written. False when it fails.
bool writeDeviceNames(const std::string& path, const DeviceNames& names, const LongRecentFiles& recent = {});

struct MidiDeviceCaps;
// The name of entry `choice` of a device list (count entries); "" for entry 0 ("No device")
// and for a choice outside the list.
std::string deviceEntryName(const MidiDeviceCaps* list, int16_t count, int16_t choice);
// The names of the state's choices: the remembered ones (a device missing now keeps its
// name for the next start), else those of the choices in the device lists.
DeviceNames choiceNames(const SequencerState& state);
// Puts the names into the state block for the library to open by (before it starts).
void rememberDeviceNames(SequencerState& state, const DeviceNames& names);

#pragma once
#include <cstdint>
#include <string>

#include "driver/sequencer_state.h"

// The settings file keeps each device choice as an index into a list that changes between
// runs (clients come and go). A companion file beside it keeps each choice's device name,
// so that start-up finds the same device again when its index has moved.

constexpr char kDeviceNamesFileName[] = "TAVELO.DEV";

struct DeviceNames {
    std::string portA;  // "" = no device
    std::string portB;
    std::string input;
};

// The companion's path for a settings file path: the same folder, kDeviceNamesFileName.
std::string deviceNamesPath(const std::string& settingsPath);
// False when the file is missing or unreadable; names it does not hold stay "".
bool readDeviceNames(const std::string& path, DeviceNames& names);
// Written beside the settings file whenever that is written. False when it fails.
bool writeDeviceNames(const std::string& path, const DeviceNames& names);

// The names of the state's choices in its device lists (after INIT_FUNC_IN_DLL).
DeviceNames choiceNames(const SequencerState& state);

// Before INIT_FUNC_IN_DLL: moves each choice to the device of its remembered name when
// the index now names another device (a name no longer present leaves the choice as it is).
void resolveDeviceChoices(SequencerState& state, const DeviceNames& names);
// Choice of the device of that name in the present output or input list; 0 when absent.
int16_t outputChoiceByName(const std::string& name);
int16_t inputChoiceByName(const std::string& name);
// Port A's choice on a machine without a settings file: the built-in synthesizer when it
// opens, else 0 ("No device").
int16_t defaultPortAChoice();

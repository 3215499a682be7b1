#pragma once
#include <cstdint>
#include <string>

#include "state/sequencer_state.h"
#include "platform/midi/devices.h"

// Choices by device name. Lists change between runs (clients come and go) while the
// settings keep indexes; the state block carries each choice's remembered name.

// The entry of `list` (count entries, entry 0 "No device") named `name`; 0 for "" or a name
// not listed.
int16_t listEntryByName(const char* name, const MidiDeviceCaps* list, int16_t count);
// Moves a choice to the entry of `list` (count entries, entry 0 "No device") named
// `name`; a name no longer listed makes it 0, so that no other device is opened by its old
// index. "" leaves the choice as it is (settings written before names were kept).
void resolveDeviceChoice(int16_t& choice, const char (&name)[kDeviceNameLength], const MidiDeviceCaps* list,
                         int16_t count);
// Choice of the device of that name in the present output or input list; 0 when absent.
int16_t outputChoiceByName(const std::string& name);
int16_t inputChoiceByName(const std::string& name);
// Port A's choice on a machine without settings: the built-in synthesizer when it opens,
// else 0 ("No device").
int16_t defaultPortAChoice();

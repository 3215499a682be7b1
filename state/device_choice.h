#pragma once
#include <cstdint>

struct MidiDeviceCaps;

// The name of entry `choice` of a device list (count entries, entry 0 "No device"); "" for
// entry 0 and for a choice outside the list.
const char* deviceEntryText(const MidiDeviceCaps* list, int16_t count, int16_t choice);
// The name a choice stands for: the one remembered (also for a device missing now), else
// that of its entry in the list.
const char* choiceName(const char* remembered, const MidiDeviceCaps* list, int16_t count, int16_t choice);

/*
 * Picks the display name of a MIDI device choice: a remembered name wins over the device list's
 * entry.
 */
#include "state/device_choice.h"

#include "platform/midi/devices.h"

const char* deviceEntryText(const MidiDeviceCaps* list, int16_t count, int16_t choice) {
    if (!list || choice < 1 || choice >= count) return "";
    return list[choice].productName;
}

const char* choiceName(const char* remembered, const MidiDeviceCaps* list, int16_t count, int16_t choice) {
    return remembered[0] ? remembered : deviceEntryText(list, count, choice);
}

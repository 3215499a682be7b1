/*
 * Turns remembered device names into list choices, where choice 0 is "No device" and choice n is
 * device n-1, either from a built list or from the live output and input counts.
 */
#include "driver/device_names.h"

#include <cstring>

#include "platform/midi/devices.h"
#include "platform/midi/synth/synth_backend.h"

namespace {

int16_t choiceByName(int count, bool (*caps)(int, MidiDeviceCaps&), const std::string& name) {
    if (name.empty()) return 0;
    for (int i = 0; i < count; ++i) {
        MidiDeviceCaps entry{};
        // An index whose caps cannot be read is passed over.
        if (caps(i, entry) && name == entry.productName) return int16_t(i + 1);
    }
    return 0;
}

}  // namespace

int16_t listEntryByName(const char* name, const MidiDeviceCaps* list, int16_t count) {
    if (!name[0] || !list) return 0;
    // Starts at 1 so no name matches "No device"; with duplicate names the first wins, e.g. "USB"
    // in No device, Synth, USB gives 2.
    for (int16_t i = 1; i < count; ++i)
        if (std::strncmp(list[i].productName, name, kDeviceNameLength) == 0) return i;
    return 0;
}

void resolveDeviceChoice(int16_t& choice, const char (&name)[kDeviceNameLength], const MidiDeviceCaps* list,
                         int16_t count) {
    if (!name[0] || !list) return;
    choice = listEntryByName(name, list, count);
}

int16_t outputChoiceByName(const std::string& name) { return choiceByName(midi::outputCount(), midi::outputCaps, name); }
int16_t inputChoiceByName(const std::string& name) { return choiceByName(midi::inputCount(), midi::inputCaps, name); }

int16_t defaultPortAChoice() {
    const int16_t choice = outputChoiceByName(midi::synth::kSynthDeviceName);
    if (choice < 1) return 0;
    // Opening the synthesizer once as port A, with no callback, and closing it at once checks that
    // it really opens.
    const MidiHandle handle = midi::openOutput(choice - 1, midi::PortRole::portA, nullptr, 0);
    if (!handle) return 0;
    midi::closeOutput(handle);
    return choice;
}

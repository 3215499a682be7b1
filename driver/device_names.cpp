#include "driver/device_names.h"

#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/midi/devices.h"
#include "platform/midi/synth/synth_backend.h"

namespace {

constexpr const char* kKeys[] = {"port_a=", "port_b=", "input="};

std::string* field(DeviceNames& names, int i) { return i == 0 ? &names.portA : i == 1 ? &names.portB : &names.input; }

std::string entryName(const MidiDeviceCaps* list, int16_t count, int16_t choice) {
    if (!list || choice < 1 || choice >= count) return "";
    return std::string(list[choice].productName, strnlen(list[choice].productName, kProductNameLength));
}

int16_t choiceByName(int count, bool (*caps)(int, MidiDeviceCaps&), const std::string& name) {
    if (name.empty()) return 0;
    for (int i = 0; i < count; ++i) {
        MidiDeviceCaps entry{};
        if (caps(i, entry) && name == entry.productName) return int16_t(i + 1);
    }
    return 0;
}

// The present name at a choice, or "" past the list's end.
std::string nameAt(int count, bool (*caps)(int, MidiDeviceCaps&), int16_t choice) {
    MidiDeviceCaps entry{};
    if (choice < 1 || choice > count || !caps(choice - 1, entry)) return "";
    return entry.productName;
}

void resolve(int16_t& choice, const std::string& name, int count, bool (*caps)(int, MidiDeviceCaps&)) {
    if (name.empty() || choice < 1 || nameAt(count, caps, choice) == name) return;
    if (int16_t moved = choiceByName(count, caps, name)) choice = moved;
}

}  // namespace

std::string deviceNamesPath(const std::string& settingsPath) {
    const size_t slash = settingsPath.rfind('/');
    return (slash == std::string::npos ? std::string() : settingsPath.substr(0, slash + 1)) + kDeviceNamesFileName;
}

bool readDeviceNames(const std::string& path, DeviceNames& names) {
    std::ifstream file(path);
    if (!file) return false;
    names = DeviceNames{};
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        for (int i = 0; i < 3; ++i)
            if (line.rfind(kKeys[i], 0) == 0) *field(names, i) = line.substr(std::strlen(kKeys[i]), kProductNameLength - 1);
    }
    return true;
}

bool writeDeviceNames(const std::string& path, const DeviceNames& names) {
    const std::string temporary = path + ".new";
    {
        std::ofstream file(temporary, std::ios::trunc);
        if (!file) return false;
        file << kKeys[0] << names.portA << '\n' << kKeys[1] << names.portB << '\n' << kKeys[2] << names.input << '\n';
        if (!file.flush()) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

DeviceNames choiceNames(const SequencerState& state) {
    return {entryName(state.outputDeviceList, state.outputDeviceCount, state.portAChoice),
            entryName(state.outputDeviceList, state.outputDeviceCount, state.portBChoice),
            entryName(state.inputDeviceList, state.inputDeviceCount, state.inputChoice)};
}

void resolveDeviceChoices(SequencerState& state, const DeviceNames& names) {
    const int outputs = midi::outputCount();
    const int inputs = midi::inputCount();
    resolve(state.portAChoice, names.portA, outputs, midi::outputCaps);
    resolve(state.portBChoice, names.portB, outputs, midi::outputCaps);
    resolve(state.inputChoice, names.input, inputs, midi::inputCaps);
}

int16_t outputChoiceByName(const std::string& name) { return choiceByName(midi::outputCount(), midi::outputCaps, name); }
int16_t inputChoiceByName(const std::string& name) { return choiceByName(midi::inputCount(), midi::inputCaps, name); }

int16_t defaultPortAChoice() {
    const int16_t choice = outputChoiceByName(midi::synth::kSynthDeviceName);
    if (choice < 1) return 0;
    const MidiHandle handle = midi::openOutput(choice - 1, nullptr, 0);
    if (!handle) return 0;
    midi::closeOutput(handle);
    return choice;
}

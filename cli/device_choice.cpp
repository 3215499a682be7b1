/*
 * Resolves a device name argument to a device choice counted from 1. An exact name match comes
 * first, then a single case-insensitive part match. When nothing fits, or several do, it prints
 * why, lists every device on stderr and returns 0.
 */
#include "cli/device_choice.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "platform/midi/devices.h"

namespace {

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

void listDevices(const char* kind, const std::vector<std::string>& names) {
    std::fprintf(stderr, "%s devices:\n", kind);
    for (const std::string& name : names) std::fprintf(stderr, "  %s\n", name.c_str());
}

int16_t choiceFromArgument(const std::string& name, int count, bool (*caps)(int, MidiDeviceCaps&), const char* kind,
                           const char* kindLower) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        MidiDeviceCaps entry{};
        // A device whose caps cannot be read gets an empty name. This keeps positions aligned, so
        // i+1 still numbers the right device.
        names.push_back(caps(i, entry) ? entry.productName : "");
    }
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return int16_t(i + 1);
    std::vector<size_t> fits;
    // An empty argument fits nothing by part. For example, "usb" against "USB MIDI 1" and "USB
    // MIDI 2" fits both and returns 0.
    for (size_t i = 0; i < names.size(); ++i)
        if (!name.empty() && lowered(names[i]).find(lowered(name)) != std::string::npos) fits.push_back(i);
    if (fits.size() == 1) return int16_t(fits[0] + 1);
    if (fits.empty())
        std::fprintf(stderr, "No %s device \"%s\"\n", kindLower, name.c_str());
    else
        std::fprintf(stderr, "\"%s\" fits several %s devices\n", name.c_str(), kindLower);
    listDevices(kind, names);
    return 0;
}

}  // namespace

int16_t outputChoiceFromArgument(const std::string& name) {
    return choiceFromArgument(name, midi::outputCount(), midi::outputCaps, "Output", "output");
}

int16_t inputChoiceFromArgument(const std::string& name) {
    return choiceFromArgument(name, midi::inputCount(), midi::inputCaps, "Input", "input");
}

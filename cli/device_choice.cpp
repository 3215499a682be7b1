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

void listDevices(const std::vector<std::string>& names) {
    std::fprintf(stderr, "Output devices:\n");
    for (const std::string& name : names) std::fprintf(stderr, "  %s\n", name.c_str());
}

}  // namespace

int16_t outputChoiceFromArgument(const std::string& name) {
    std::vector<std::string> names;
    const int count = midi::outputCount();
    for (int i = 0; i < count; ++i) {
        MidiDeviceCaps caps{};
        names.push_back(midi::outputCaps(i, caps) ? caps.productName : "");
    }
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return int16_t(i + 1);
    std::vector<size_t> fits;
    for (size_t i = 0; i < names.size(); ++i)
        if (!name.empty() && lowered(names[i]).find(lowered(name)) != std::string::npos) fits.push_back(i);
    if (fits.size() == 1) return int16_t(fits[0] + 1);
    std::fprintf(stderr, fits.empty() ? "No output device \"%s\"\n" : "\"%s\" fits several output devices\n",
                 name.c_str());
    listDevices(names);
    return 0;
}

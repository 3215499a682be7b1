/*
 * Holds one process-wide sound client name, which soundClientName prefers over the backend's own
 * whenever it is non-empty. setSoundClientName replaces every ':' with '_' and cuts the name to 53
 * bytes, so that the name plus "-transport" fits JACK's 63 bytes.
 */
#include "platform/midi/module/sound_client_name.h"

namespace midi {
namespace {

std::string& givenName() {
    static std::string name;
    return name;
}

}  // namespace

std::string soundClientName(const char* own) { return givenName().empty() ? own : givenName(); }

void setSoundClientName(const char* name) {
    std::string safe = name ? name : "";
    for (char& c : safe)
        if (c == ':') c = '_';
    if (safe.size() > kLongestSoundClientName) {
        size_t cut = kLongestSoundClientName;
        while (cut > 0 && (static_cast<unsigned char>(safe[cut]) & 0xC0) == 0x80) --cut;
        safe.resize(cut);
    }
    givenName() = safe;
}

}  // namespace midi

#include "platform/midi/module/sound_client_name.h"

namespace midi {
namespace {

std::string& givenName() {
    static std::string name;
    return name;
}

}  // namespace

std::string soundClientName(const char* own) { return givenName().empty() ? own : givenName(); }

void setSoundClientName(const char* name) { givenName() = name ? name : ""; }

}  // namespace midi

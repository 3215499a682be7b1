#pragma once
#include <cstddef>
#include <string>

// The name the module's clients take on the sound servers: the one the module's entry was
// given, or the backend's own when that is empty (also in a test that links a backend).
// A given name is made safe for JACK: ':' parts a port's full name, so it becomes '_', and
// the name is cut (at a whole UTF-8 character) so that the longest client made from it, the
// transport client, stays within JACK's 63 bytes.

namespace midi {

// The JACK transport client's name is the sound client's with this after it.
constexpr char kTransportClientSuffix[] = "-transport";
constexpr size_t kLongestSoundClientName = 63 - (sizeof kTransportClientSuffix - 1);

std::string soundClientName(const char* own);
void setSoundClientName(const char* name);

}  // namespace midi

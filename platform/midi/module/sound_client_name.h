#pragma once
#include <string>

// The name the module's clients take on the sound servers: the one the module's entry was
// given, or the backend's own when that is empty (also in a test that links a backend).

namespace midi {

std::string soundClientName(const char* own);
void setSoundClientName(const char* name);

}  // namespace midi

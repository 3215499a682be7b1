#pragma once
#include <string>
#include <vector>

#include "platform/midi/devices.h"

// The library's ports' connections on the sound servers, kept from one run to the next as
// lines "own_port=other client:other port". The file is untrusted: a line that is too long,
// has no known form or holds control characters is skipped, and only so many are read.

constexpr size_t kMaxRememberedConnections = 96;
constexpr size_t kMaxOwnPortName = 32;

// False when the file is missing or unreadable.
bool readConnections(const std::string& path, std::vector<midi::PortConnection>& connections);
// Through a temporary file renamed over the old one. False when it fails.
bool writeConnections(const std::string& path, const std::vector<midi::PortConnection>& connections);

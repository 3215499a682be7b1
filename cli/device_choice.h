#pragma once
#include <cstdint>
#include <string>

// The output choice (list index) of a device named on the command line: its exact name,
// or a part of exactly one device's name, in any case. 0 and a printed message when there
// is no such device or the part fits several.
int16_t outputChoiceFromArgument(const std::string& name);
// The same for an input device.
int16_t inputChoiceFromArgument(const std::string& name);

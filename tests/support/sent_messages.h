#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/midi/loopback/loopback.h"

// What reached a loopback device since the last clear, as (bytes, stamp) in order.
std::vector<midi::loopback::SentMessage> sentTo(const std::string& device);
// Messages of a device whose bytes start with the status (any channel when the low nibble
// of the mask is 0).
std::vector<midi::loopback::SentMessage> sentWithStatus(const std::string& device, uint8_t status,
                                                        uint8_t mask = 0xFF);

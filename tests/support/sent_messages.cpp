/*
 * Filters the loopback's log of sent messages by device, then by the first byte under a mask; with
 * status 0x90 and mask 0xF0, note-ons on any channel match, and empty messages never match.
 */
#include "tests/support/sent_messages.h"

std::vector<midi::loopback::SentMessage> sentTo(const std::string& device) {
    std::vector<midi::loopback::SentMessage> result;
    for (auto& message : midi::loopback::sentMessages())
        if (message.device == device) result.push_back(message);
    return result;
}

std::vector<midi::loopback::SentMessage> sentWithStatus(const std::string& device, uint8_t status, uint8_t mask) {
    std::vector<midi::loopback::SentMessage> result;
    for (auto& message : sentTo(device))
        if (!message.bytes.empty() && (message.bytes[0] & mask) == (status & mask)) result.push_back(message);
    return result;
}

/*
 * Turns sysex bodies and text into records and reads them back. Payload bytes go two into the
 * first record and six into each continuation record. Each payload gets its terminator:
 * end-of-exclusive for sysex, zero for text. Reading hands bytes to readBytes' callback until the
 * callback returns false.
 */
#include "song/chain.h"

namespace {

// Lays bytes out as a first record (two bytes) and continuation records (six bytes each).
std::vector<EventRecord> layOut(uint8_t status, uint32_t tick, const std::vector<uint8_t>& bytes) {
    std::vector<EventRecord> records(1, EventRecord{});
    records[0].setTick(tick);
    records[0].setStatus(status);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i < 2) {
            records[0].bytes[i] = bytes[i];
            continue;
        }
        // Byte index 2 opens the second record and index 8 the third, so ten bytes fill three
        // records.
        const size_t k = (i - 2) % 6;
        if (k == 0) records.push_back(EventRecord{});
        records.back().bytes[k] = bytes[i];
    }
    return records;
}

}  // namespace

std::vector<EventRecord> sysexRecords(uint32_t tick, std::span<const uint8_t> body) {
    std::vector<uint8_t> bytes;
    for (uint8_t byte : body) {
        // The body ends at its first status byte, and the closing byte is appended after it.
        if (byte >= 0x80) break;
        bytes.push_back(byte);
    }
    bytes.push_back(kStatusEndOfExclusive);
    return layOut(kStatusSysex, tick, bytes);
}

std::vector<EventRecord> textRecords(uint32_t tick, std::string_view text) {
    std::vector<uint8_t> bytes;
    for (char c : text) {
        // Text stops at a zero or high-bit byte, or once kMaxTextLength bytes are kept, and is
        // then terminated by 0.
        if (c == 0 || uint8_t(c) >= 0x80 || bytes.size() == kMaxTextLength) break;
        bytes.push_back(uint8_t(c));
    }
    bytes.push_back(0);
    return layOut(kStatusText, tick, bytes);
}

std::vector<uint8_t> readSysex(const SequencerState& state, EventRecord* p) {
    std::vector<uint8_t> body;
    readBytes(state, p, [&body](uint8_t byte) {
        // A status byte is stored as end-of-exclusive and stops the read.
        body.push_back(byte >= 0x80 ? kStatusEndOfExclusive : byte);
        return byte < 0x80;
    });
    // A damaged message without its closing byte still reads as a whole one.
    if (body.empty() || body.back() != kStatusEndOfExclusive) body.push_back(kStatusEndOfExclusive);
    return body;
}

std::string readText(const SequencerState& state, EventRecord* p) {
    std::string text;
    readBytes(state, p, [&text](uint8_t byte) {
        if (byte == 0 || byte >= 0x80 || text.size() == kMaxTextLength) return false;
        text.push_back(char(byte));
        return true;
    });
    return text;
}

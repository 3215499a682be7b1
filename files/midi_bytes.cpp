/*
 * Reads pass through a MidiReader budget of at most min(limit, bytes left in the file). A chunk
 * length larger than the file therefore cannot drive reads past its end. Each byte read lowers
 * left, and a getBytes failure sets it to 0, so every later read fails at once. The writers encode
 * into small arrays and hand them to putBytes.
 */
#include "files/midi_bytes.h"

#include <algorithm>

#include "files/file_buffer.h"

// With limit 1000 and 600 bytes left, the reader gets 600 and truncated is true.
MidiReader midiReader(uint64_t limit, bool* truncated) {
    uint64_t available = fileBytesLeft();
    if (truncated) *truncated = limit > available;
    return MidiReader{std::min(limit, available)};
}

bool readByte(MidiReader& reader, uint8_t& value) {
    if (reader.left == 0) return false;
    if (!getBytes(&value, 1)) {
        reader.left = 0;
        return false;
    }
    --reader.left;
    return true;
}

bool readBig16(MidiReader& reader, uint16_t& value) {
    uint8_t high, low;
    // The length is checked first, so no byte is consumed when only one remains. readBig32 does
    // the same for four bytes.
    if (reader.left < 2 || !readByte(reader, high) || !readByte(reader, low)) return false;
    value = uint16_t(high << 8 | low);
    return true;
}

bool readBig32(MidiReader& reader, uint32_t& value) {
    if (reader.left < 4) return false;
    value = 0;
    for (int i = 0; i < 4; ++i) {
        uint8_t byte;
        if (!readByte(reader, byte)) return false;
        value = value << 8 | byte;
    }
    return true;
}

bool readVariable(MidiReader& reader, uint32_t& value) {
    value = 0;
    // Bytes 0x81 0x00 give 128. The loop stops after kMaxVariableLength bytes whatever bit 7 says.
    for (int i = 0; i < kMaxVariableLength; ++i) {
        uint8_t byte;
        if (!readByte(reader, byte)) return false;
        value = value << 7 | (byte & 0x7F);
        if (!(byte & 0x80)) break;
    }
    return true;
}

bool skipBytes(MidiReader& reader, uint64_t count) {
    // Steps of at most 2^30 fit skipBytes' uint32_t count. A count beyond the budget skips what
    // the budget holds and then returns false.
    bool whole = count <= reader.left;
    uint64_t take = std::min(count, reader.left);
    while (take > 0) {
        uint32_t step = uint32_t(std::min<uint64_t>(take, 1u << 30));
        if (!skipBytes(step)) {
            reader.left = 0;
            return false;
        }
        reader.left -= step;
        take -= step;
    }
    return whole;
}

int encodeVariable(uint32_t value, uint8_t out[kMaxVariableLength]) {
    uint8_t reversed[kMaxVariableLength];
    int n = 0;
    // 128 gives reversed {0x00, 0x01}, then out {0x81, 0x00}, and returns 2. A value of 0 still
    // gives one byte.
    do {
        reversed[n++] = uint8_t(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    for (int i = 0; i < n; ++i) out[i] = uint8_t(reversed[n - 1 - i] | (i < n - 1 ? 0x80 : 0));
    return n;
}

void encodeBig32(uint32_t value, uint8_t out[4]) {
    out[0] = uint8_t(value >> 24);
    out[1] = uint8_t(value >> 16);
    out[2] = uint8_t(value >> 8);
    out[3] = uint8_t(value);
}

void putByte(uint8_t value) { putBytes(&value, 1); }

void putVariable(uint32_t value) {
    uint8_t bytes[kMaxVariableLength];
    putBytes(bytes, uint32_t(encodeVariable(value, bytes)));
}

void putBig16(uint16_t value) {
    uint8_t bytes[2] = {uint8_t(value >> 8), uint8_t(value)};
    putBytes(bytes, 2);
}

void putBig32(uint32_t value) {
    uint8_t bytes[4];
    encodeBig32(value, bytes);
    putBytes(bytes, 4);
}

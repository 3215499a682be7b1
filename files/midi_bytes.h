#pragma once
#include <cstdint>

// Big-endian numbers and variable-length quantities of Standard MIDI Files, read and
// written through the shared file buffer.

// Reads a bounded stretch of the open file (the header, a chunk): it never takes a byte
// past its limit or past the end of the file, and a read that would fails without
// consuming anything more.
struct MidiReader {
    uint64_t left;
};

// A reader limited to `limit` bytes and to what the file still holds; `truncated` tells
// whether the file ends before the limit.
MidiReader midiReader(uint64_t limit, bool* truncated = nullptr);
bool readByte(MidiReader& reader, uint8_t& value);
bool readBig16(MidiReader& reader, uint16_t& value);
bool readBig32(MidiReader& reader, uint32_t& value);
// Seven bits per byte, most significant first, while bit 7 is set, for at most 5 bytes.
bool readVariable(MidiReader& reader, uint32_t& value);
bool skipBytes(MidiReader& reader, uint64_t count);

constexpr int kMaxVariableLength = 5;
// Encodes value as a variable-length quantity into out; returns the number of bytes.
int encodeVariable(uint32_t value, uint8_t out[kMaxVariableLength]);
void encodeBig32(uint32_t value, uint8_t out[4]);

void putByte(uint8_t value);
void putVariable(uint32_t value);
void putBig16(uint16_t value);
void putBig32(uint32_t value);

#pragma once
#include <cstdint>

// One 6-byte event: two data bytes with a mark bit each, a 20-bit tick, four high mark
// bits and the status. The layout is written raw into song files.
struct EventRecord {
    uint8_t bytes[6];

    uint8_t data1() const { return bytes[0] & 0x7F; }
    uint8_t data2() const { return bytes[1] & 0x7F; }
    bool markA() const { return bytes[0] & 0x80; }
    bool markB() const { return bytes[1] & 0x80; }
    void setData1(uint8_t v) { bytes[0] = uint8_t((bytes[0] & 0x80) | (v & 0x7F)); }
    void setData2(uint8_t v) { bytes[1] = uint8_t((bytes[1] & 0x80) | (v & 0x7F)); }
    void setMarkA(bool on) { bytes[0] = uint8_t((bytes[0] & 0x7F) | (on ? 0x80 : 0)); }
    void setMarkB(bool on) { bytes[1] = uint8_t((bytes[1] & 0x7F) | (on ? 0x80 : 0)); }

    uint32_t tick() const {
        return bytes[2] | (uint32_t(bytes[3]) << 8) | (uint32_t(bytes[4] & 0x0F) << 16);
    }
    void setTick(uint32_t t) {
        bytes[2] = uint8_t(t);
        bytes[3] = uint8_t(t >> 8);
        bytes[4] = uint8_t((bytes[4] & 0xF0) | ((t >> 16) & 0x0F));
    }
    uint8_t markHigh() const { return bytes[4] >> 4; }
    void setMarkHigh(uint8_t v) { bytes[4] = uint8_t((bytes[4] & 0x0F) | (v << 4)); }

    uint8_t status() const { return bytes[5]; }
    void setStatus(uint8_t s) { bytes[5] = s; }
};
static_assert(sizeof(EventRecord) == 6);

// Status codes beyond the MIDI channel messages.
constexpr uint8_t kStatusSysex = 0xF0;
constexpr uint8_t kStatusTempo = 0xF1;
constexpr uint8_t kStatusSignature = 0xF2;
constexpr uint8_t kStatusText = 0xF3;
constexpr uint8_t kStatusEndOfExclusive = 0xF7;
constexpr uint8_t kStatusForwardLink = 0xFD;
constexpr uint8_t kStatusBackLink = 0xFE;
constexpr uint8_t kStatusEndOfTrack = 0xFF;

constexpr uint32_t kLastTick = 0xFF000;

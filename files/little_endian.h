#pragma once
#include <cstdint>

// Little-endian numbers in byte arrays, as the program's own files hold them.

inline void put16(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

inline void put32(uint8_t* at, uint32_t value) {
    put16(at, value);
    put16(at + 2, value >> 16);
}

inline uint16_t get16(const uint8_t* at) { return uint16_t(at[0] | (at[1] << 8)); }

inline uint32_t get32(const uint8_t* at) { return get16(at) | (uint32_t(get16(at + 2)) << 16); }

// le.h -- little-endian loads and stores on host byte buffers, and the
// big-endian u16 of the G byte stream.
//
// Every host buffer is a byte array of fixed-layout records; the library
// reads and writes it only through these helpers, never through casts of
// structs, so the host's alignment and the build's byte order do not matter.
#pragma once
#include <cstdint>

inline uint16_t load_u16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }
inline int16_t load_i16(const uint8_t* p) { return (int16_t)load_u16(p); }
inline void store_u16(uint8_t* p, uint16_t v) {
    p[0] = (uint8_t)(v & 0xFF);
    p[1] = (uint8_t)(v >> 8);
}
inline void store_i16(uint8_t* p, int16_t v) { store_u16(p, (uint16_t)v); }
inline uint32_t load_u32(const uint8_t* p) { return (uint32_t)load_u16(p) | ((uint32_t)load_u16(p + 2) << 16); }
inline void store_u32(uint8_t* p, uint32_t v) {
    store_u16(p, (uint16_t)(v & 0xFFFF));
    store_u16(p + 2, (uint16_t)(v >> 16));
}

// Big-endian u16, for the G byte stream.
inline uint16_t load_u16_be(const uint8_t* p) { return (uint16_t)((p[0] << 8) | p[1]); }
inline void store_u16_be(uint8_t* p, uint16_t v) {
    p[0] = (uint8_t)(v >> 8);
    p[1] = (uint8_t)(v & 0xFF);
}

#pragma once
// Little-endian fields inside byte images: every on-disk layout of the
// system is little-endian and read field by field, never as a struct.
#include <cstring>

#include "engine/base/types.h"

inline u16 get16(const u8* b) { return u16(b[0] | b[1] << 8); }
inline u32 get32(const u8* b) { return u32(b[0]) | u32(b[1]) << 8 | u32(b[2]) << 16 | u32(b[3]) << 24; }

inline void put16(u8* b, u32 v) {
    b[0] = u8(v);
    b[1] = u8(v >> 8);
}
inline void put32(u8* b, u32 v) {
    put16(b, v);
    put16(b + 2, v >> 16);
}

// IEEE singles by their bits.
inline float get_f32(const u8* b) {
    const u32 bits = get32(b);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
inline void put_f32(u8* b, float f) {
    u32 bits;
    std::memcpy(&bits, &f, 4);
    put32(b, bits);
}

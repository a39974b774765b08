#pragma once
// Unaligned loads and stores of 16-, 24- and 32-bit little-endian pixels in
// surface memory, and the address of a pixel from base, pitch and position.
#include <cstring>

#include "engine/base/byte_order.h"
#include "engine/base/types.h"

inline u8* pixel_at(u8* base, i32 pitch, int x, int y, int bytes) {
    return base + std::ptrdiff_t(y) * pitch + std::ptrdiff_t(x) * bytes;
}
inline const u8* pixel_at(const u8* base, i32 pitch, int x, int y, int bytes) {
    return base + std::ptrdiff_t(y) * pitch + std::ptrdiff_t(x) * bytes;
}

inline u32 load16(const u8* p) { return get16(p); }
inline u32 load24(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16; }
inline u32 load32(const u8* p) { return get32(p); }

inline void store16(u8* p, u32 v) {
    p[0] = u8(v);
    p[1] = u8(v >> 8);
}
inline void store24(u8* p, u32 v) {
    p[0] = u8(v);
    p[1] = u8(v >> 8);
    p[2] = u8(v >> 16);
}
inline void store32(u8* p, u32 v) {
    store16(p, v);
    store16(p + 2, v >> 16);
}

// Load and store by pixel size: 2, 3 or 4 bytes.
template <int B>
inline u32 load_px(const u8* p) {
    if constexpr (B == 2)
        return load16(p);
    else if constexpr (B == 3)
        return load24(p);
    else
        return load32(p);
}
template <int B>
inline void store_px(u8* p, u32 v) {
    if constexpr (B == 2)
        store16(p, v);
    else if constexpr (B == 3)
        store24(p, v);
    else
        store32(p, v);
}

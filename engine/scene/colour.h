#pragma once
// The engine's two 4-byte colour types and the record with which owners of
// device resources register for device resets.
//
// ColorRGBA is what interface code passes around; ColorBGRA is laid out as
// a D3DCOLOR in memory (read as a little-endian u32 it is 0xAARRGGBB).
// Every conversion between the two swaps red and blue. Colour arithmetic
// wraps each byte modulo 256 rather than saturating.
#include "engine/base/types.h"

struct ColorFloat4 {
    float r, g, b, a;
};

constexpr float kInv255 = 0.003921569f;

struct ColorBGRA;

struct ColorRGBA {
    u8 r, g, b, a;

    void color_assign_argb(u32 v) {
        r = u8(v >> 16);
        g = u8(v >> 8);
        b = u8(v);
        a = u8(v >> 24);
    }
    inline void color_set_swap_rb(const ColorBGRA& c);
    u32 color_to_argb() const { return u32(a) << 24 | u32(r) << 16 | u32(g) << 8 | b; }
    ColorFloat4 color_to_float4_scaled_rgba(float intensity) const {
        float f = intensity * kInv255;
        return ColorFloat4{r * f, g * f, b * f, a * kInv255};
    }
    ColorFloat4 color_to_float4_rgba() const { return ColorFloat4{r * kInv255, g * kInv255, b * kInv255, a * kInv255}; }
    void color_set_rgb(const u8* rgb) {
        r = rgb[0];
        g = rgb[1];
        b = rgb[2];
        a = 255;
    }
};

struct ColorBGRA {
    u8 b, g, r, a;

    void copy_color_swap_rb(const ColorRGBA& c) {
        b = c.b;
        g = c.g;
        r = c.r;
        a = c.a;
    }
    void color_bgra_from_argb(u32 v) {
        b = u8(v);
        g = u8(v >> 8);
        r = u8(v >> 16);
        a = u8(v >> 24);
    }
    u32 color_bgra_to_argb() const { return u32(a) << 24 | u32(r) << 16 | u32(g) << 8 | b; }
    ColorFloat4 color_to_float4() const { return ColorFloat4{r * kInv255, g * kInv255, b * kInv255, a * kInv255}; }
    ColorFloat4 color_to_float4_scaled(float intensity) const {
        float f = intensity * kInv255;
        return ColorFloat4{r * f, g * f, b * f, a * kInv255};
    }
    void color_bgra_set_rgb(const u8* rgb) {
        r = rgb[0];
        g = rgb[1];
        b = rgb[2];
        a = 255;
    }
};

static_assert(sizeof(ColorRGBA) == 4 && sizeof(ColorBGRA) == 4, "colours are four bytes");

inline void ColorRGBA::color_set_swap_rb(const ColorBGRA& c) {
    r = c.r;
    g = c.g;
    b = c.b;
    a = c.a;
}

inline ColorRGBA rgba_to_bgra(u32 v) {
    ColorRGBA c;
    c.color_assign_argb(v);
    return c;
}

namespace colour_detail {
template <class C, class F>
inline C per_byte(const C& a, const C& b, F op) {
    const u8* pa = reinterpret_cast<const u8*>(&a);
    const u8* pb = reinterpret_cast<const u8*>(&b);
    C out;
    u8* po = reinterpret_cast<u8*>(&out);
    for (int i = 0; i < 4; i++) po[i] = u8(op(pa[i], pb[i]));
    return out;
}
}  // namespace colour_detail

template <class C>
inline C color_add(const C& a, const C& b) {
    return colour_detail::per_byte(a, b, [](int x, int y) { return x + y; });
}

template <class C>
inline C color_sub(const C& a, const C& b) {
    return colour_detail::per_byte(a, b, [](int x, int y) { return x - y; });
}

// Each byte times f, truncated toward zero, kept modulo 256.
template <class C>
inline C color_scale(float f, const C& c) {
    return colour_detail::per_byte(c, c, [f](int x, int) { return i32(x * f); });
}

template <class C>
inline C color_mul_float(const C& c, float f) {
    return color_scale(f, c);
}

template <class C>
inline C color_mul_int(const C& c, i16 n) {
    return colour_detail::per_byte(c, c, [n](int x, int) { return x * n; });
}

template <class C>
inline C color_scale_int(i16 n, const C& c) {
    return color_mul_int(c, n);
}

/*
 * Describes pixel formats and converts single pixels between their stored bytes and float RGBA. A
 * constant table gives each format's size and usage flags, and the pitch and row calculations read
 * their sizes from it. The colour and depth converters do not consult the table: they switch on
 * the format themselves and return false for one they do not handle, so a format can be listed and
 * still have no conversion. Normalized channels go through a clamping, rounding pair of helpers,
 * and half-float channels through the two bit-level converters at the end. Nothing here keeps
 * mutable state.
 */
#include "formats.h"

#include <cmath>
#include <cstring>

namespace plat {
namespace {

// The two masks build on each other, so a flag added here also reaches every entry that uses
// SCREEN.
constexpr DWORD COLOR_TARGET = FMT_TEXTURE | FMT_RENDER_TARGET | FMT_FILTER;
constexpr DWORD SCREEN = COLOR_TARGET | FMT_CUBE | FMT_BLEND | FMT_BACK_BUFFER | FMT_MULTISAMPLE;

// Each row holds the format, its size in bytes, whether it is block compressed, and its usage
// flags. The size counts one pixel, or one 4x4 block when the third field is true: DXT1 takes 8
// bytes per block. Rows with flags 0 are still found by lookup, so a non-null result says only
// that the size is known.
const FormatInfo formats[] = {
    {D3DFMT_R8G8B8, 3, false, FMT_TEXTURE | FMT_FILTER},
    {D3DFMT_A8R8G8B8, 4, false, SCREEN},
    {D3DFMT_X8R8G8B8, 4, false, SCREEN | FMT_DISPLAY},
    {D3DFMT_R5G6B5, 2, false, SCREEN | FMT_DISPLAY},
    {D3DFMT_X1R5G5B5, 2, false, SCREEN | FMT_DISPLAY},
    {D3DFMT_A1R5G5B5, 2, false, SCREEN},
    {D3DFMT_A4R4G4B4, 2, false, FMT_TEXTURE | FMT_FILTER | FMT_CUBE},
    {D3DFMT_R3G3B2, 1, false, 0},
    {D3DFMT_A8, 1, false, COLOR_TARGET | FMT_BLEND},
    {D3DFMT_A8R3G3B2, 2, false, 0},
    {D3DFMT_X4R4G4B4, 2, false, FMT_TEXTURE | FMT_FILTER},
    {D3DFMT_A2B10G10R10, 4, false, COLOR_TARGET},
    {D3DFMT_A8B8G8R8, 4, false, FMT_TEXTURE | FMT_FILTER},
    {D3DFMT_X8B8G8R8, 4, false, FMT_TEXTURE | FMT_FILTER},
    {D3DFMT_G16R16, 4, false, COLOR_TARGET},
    {D3DFMT_A2R10G10B10, 4, false, COLOR_TARGET},
    {D3DFMT_A16B16G16R16, 8, false, COLOR_TARGET},
    {D3DFMT_A8P8, 2, false, 0},
    {D3DFMT_P8, 1, false, 0},
    {D3DFMT_L8, 1, false, FMT_TEXTURE | FMT_FILTER},
    {D3DFMT_A8L8, 2, false, FMT_TEXTURE | FMT_FILTER},
    {D3DFMT_A4L4, 1, false, 0},
    {D3DFMT_V8U8, 2, false, FMT_TEXTURE | FMT_FILTER},
    {D3DFMT_L6V5U5, 2, false, FMT_TEXTURE | FMT_FILTER},
    {D3DFMT_X8L8V8U8, 4, false, FMT_TEXTURE | FMT_FILTER},
    {D3DFMT_Q8W8V8U8, 4, false, FMT_TEXTURE | FMT_FILTER},
    {D3DFMT_V16U16, 4, false, FMT_TEXTURE | FMT_FILTER},
    {D3DFMT_L16, 2, false, FMT_TEXTURE | FMT_FILTER},
    {D3DFMT_DXT1, 8, true, FMT_TEXTURE | FMT_FILTER | FMT_CUBE},
    {D3DFMT_DXT2, 16, true, FMT_TEXTURE | FMT_FILTER | FMT_CUBE},
    {D3DFMT_DXT3, 16, true, FMT_TEXTURE | FMT_FILTER | FMT_CUBE},
    {D3DFMT_DXT4, 16, true, FMT_TEXTURE | FMT_FILTER | FMT_CUBE},
    {D3DFMT_DXT5, 16, true, FMT_TEXTURE | FMT_FILTER | FMT_CUBE},
    {D3DFMT_D16_LOCKABLE, 2, false, FMT_DEPTH | FMT_LOCKABLE_DEPTH | FMT_MULTISAMPLE},
    {D3DFMT_D32, 4, false, FMT_DEPTH | FMT_DEPTH_TEXTURE | FMT_MULTISAMPLE},
    {D3DFMT_D15S1, 2, false, 0},
    {D3DFMT_D24S8, 4, false, FMT_DEPTH | FMT_DEPTH_TEXTURE | FMT_STENCIL | FMT_MULTISAMPLE},
    {D3DFMT_D24X8, 4, false, FMT_DEPTH | FMT_DEPTH_TEXTURE | FMT_MULTISAMPLE},
    {D3DFMT_D24X4S4, 4, false, 0},
    {D3DFMT_D16, 2, false, FMT_DEPTH | FMT_DEPTH_TEXTURE | FMT_MULTISAMPLE},
    {D3DFMT_D32F_LOCKABLE, 4, false, 0},
    {D3DFMT_D24FS8, 4, false, 0},
    {D3DFMT_VERTEXDATA, 1, false, FMT_BUFFER},
    {D3DFMT_INDEX16, 2, false, FMT_BUFFER},
    {D3DFMT_INDEX32, 4, false, FMT_BUFFER},
    {D3DFMT_R16F, 2, false, COLOR_TARGET},
    {D3DFMT_G16R16F, 4, false, COLOR_TARGET},
    {D3DFMT_A16B16G16R16F, 8, false, COLOR_TARGET | FMT_CUBE | FMT_BLEND},
    {D3DFMT_R32F, 4, false, FMT_TEXTURE | FMT_RENDER_TARGET},
    {D3DFMT_G32R32F, 8, false, FMT_TEXTURE | FMT_RENDER_TARGET},
    {D3DFMT_A32B32G32R32F, 16, false, FMT_TEXTURE | FMT_RENDER_TARGET},
};

// Maps 0..1 to an integer in 0..max, rounding to nearest: unit(0.5, 255) computes 127.5 + 0.5 and
// gives 128. The result never exceeds max, which lets callers shift and OR fields together without
// masking.
DWORD unit(float v, DWORD max) {
    // Written as a negated comparison so that NaN also yields 0 and never reaches the integer
    // cast.
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return max;
    return static_cast<DWORD>(v * static_cast<float>(max) + 0.5f);
}

float from_unit(DWORD v, DWORD max) { return static_cast<float>(v) / static_cast<float>(max); }

// Stores the low byte first whatever the host byte order, and needs no alignment of p. Bits above
// the low 16 are dropped.
void put16(BYTE* p, DWORD v) {
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}
void put32(BYTE* p, DWORD v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}
DWORD get16(const BYTE* p) { return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8); }
DWORD get32(const BYTE* p) {
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
}
// memcpy avoids alignment and aliasing trouble; the bytes keep the host's order, unlike the
// integer helpers.
void putf(BYTE* p, float v) { std::memcpy(p, &v, 4); }
float getf(const BYTE* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

// Linear search; the pointer refers to the static table, and an unlisted format gives null, which
// callers must check.
const FormatInfo* format_info(D3DFORMAT format) {
    for (const FormatInfo& info : formats)
        if (info.format == format) return &info;
    return nullptr;
}

// Bytes per row of storage, or 0 for an unlisted format. For compressed formats a row is a row of
// blocks, with partial blocks counted whole: DXT1 at width 5 needs 2 blocks, or 16 bytes. Those
// sizes are already multiples of 4. R8G8B8 at width 5 needs 15 bytes and is padded to 16.
UINT format_pitch(D3DFORMAT format, UINT width) {
    const FormatInfo* info = format_info(format);
    if (!info) return 0;
    if (info->block) return ((width + 3) / 4) * info->bytes;
    // Rows start on 4-byte boundaries, as the drivers of the time did.
    return (width * info->bytes + 3u) & ~3u;
}

// Counts rows in the same unit as format_pitch, so pitch times rows is the storage for one
// surface. A compressed surface of height 5 has 2 rows, and one of height 1 still has 1.
UINT format_rows(D3DFORMAT format, UINT height) {
    const FormatInfo* info = format_info(format);
    if (!info) return 0;
    return info->block ? (height + 3) / 4 : height;
}

// Unpacks alpha, red, green, blue from the high byte down into RGBA order: 0x80FF0000 becomes 1,
// 0, 0 and about 0.502.
void color_to_rgba(D3DCOLOR color, float rgba[4]) {
    rgba[0] = from_unit((color >> 16) & 0xFF, 255);
    rgba[1] = from_unit((color >> 8) & 0xFF, 255);
    rgba[2] = from_unit(color & 0xFF, 255);
    rgba[3] = from_unit(color >> 24, 255);
}

// Writes one pixel from c in RGBA order. The caller must give out room for the format's full pixel
// size; on false nothing has been written. Integer formats clamp to 0..1, while the float formats
// keep negative values and values above 1.
bool encode_color(D3DFORMAT format, const float c[4], BYTE* out) {
    const float r = c[0], g = c[1], b = c[2], a = c[3];
    switch (format) {
    case D3DFMT_A8R8G8B8:
        put32(out, unit(a, 255) << 24 | unit(r, 255) << 16 | unit(g, 255) << 8 | unit(b, 255));
        return true;
    case D3DFMT_X8R8G8B8:
        // The unused byte reads as opaque wherever alpha is taken from it.
        put32(out, 0xFF000000u | unit(r, 255) << 16 | unit(g, 255) << 8 | unit(b, 255));
        return true;
    case D3DFMT_A8B8G8R8:
        put32(out, unit(a, 255) << 24 | unit(b, 255) << 16 | unit(g, 255) << 8 | unit(r, 255));
        return true;
    case D3DFMT_X8B8G8R8: put32(out, 0xFF000000u | unit(b, 255) << 16 | unit(g, 255) << 8 | unit(r, 255)); return true;
    case D3DFMT_R8G8B8:
        // Blue goes first, matching the byte order that put32 produces for the 32-bit ARGB
        // formats.
        out[0] = static_cast<BYTE>(unit(b, 255));
        out[1] = static_cast<BYTE>(unit(g, 255));
        out[2] = static_cast<BYTE>(unit(r, 255));
        return true;
    // Green has six bits, hence its different maximum: 1, 0.5, 0 packs as 31, 32, 0 and gives
    // 0xFC00.
    case D3DFMT_R5G6B5: put16(out, unit(r, 31) << 11 | unit(g, 63) << 5 | unit(b, 31)); return true;
    case D3DFMT_X1R5G5B5: put16(out, 0x8000u | unit(r, 31) << 10 | unit(g, 31) << 5 | unit(b, 31)); return true;
    case D3DFMT_A1R5G5B5:
        // The single alpha bit is a threshold: 0.5 and above sets it, anything lower clears it.
        put16(out, (a >= 0.5f ? 0x8000u : 0u) | unit(r, 31) << 10 | unit(g, 31) << 5 | unit(b, 31));
        return true;
    case D3DFMT_A4R4G4B4:
        put16(out, unit(a, 15) << 12 | unit(r, 15) << 8 | unit(g, 15) << 4 | unit(b, 15));
        return true;
    case D3DFMT_X4R4G4B4: put16(out, 0xF000u | unit(r, 15) << 8 | unit(g, 15) << 4 | unit(b, 15)); return true;
    case D3DFMT_A8: out[0] = static_cast<BYTE>(unit(a, 255)); return true;
    // Luminance is taken from red alone; green and blue are ignored here and in the other L
    // formats.
    case D3DFMT_L8: out[0] = static_cast<BYTE>(unit(r, 255)); return true;
    case D3DFMT_A8L8: put16(out, unit(a, 255) << 8 | unit(r, 255)); return true;
    case D3DFMT_L16: put16(out, unit(r, 65535)); return true;
    case D3DFMT_G16R16: put32(out, unit(g, 65535) << 16 | unit(r, 65535)); return true;
    case D3DFMT_A2R10G10B10:
        put32(out, unit(a, 3) << 30 | unit(r, 1023) << 20 | unit(g, 1023) << 10 | unit(b, 1023));
        return true;
    case D3DFMT_A2B10G10R10:
        put32(out, unit(a, 3) << 30 | unit(b, 1023) << 20 | unit(g, 1023) << 10 | unit(r, 1023));
        return true;
    case D3DFMT_A16B16G16R16:
        // Eight bytes do not fit a DWORD, so each channel is stored separately, red first.
        put16(out, unit(r, 65535));
        put16(out + 2, unit(g, 65535));
        put16(out + 4, unit(b, 65535));
        put16(out + 6, unit(a, 65535));
        return true;
    case D3DFMT_R16F: put16(out, float_to_half(r)); return true;
    case D3DFMT_G16R16F:
        put16(out, float_to_half(r));
        put16(out + 2, float_to_half(g));
        return true;
    case D3DFMT_A16B16G16R16F:
        for (int i = 0; i < 4; ++i) put16(out + 2 * i, float_to_half(c[i]));
        return true;
    case D3DFMT_R32F: putf(out, r); return true;
    case D3DFMT_G32R32F:
        putf(out, r);
        putf(out + 4, g);
        return true;
    case D3DFMT_A32B32G32R32F:
        for (int i = 0; i < 4; ++i) putf(out + 4 * i, c[i]);
        return true;
    default: return false;
    }
}

// Reads one pixel into RGBA order, the reverse of encode_color up to rounding and dropped
// channels. c is overwritten with ones even when the format is unsupported and the result is
// false.
bool decode_color(D3DFORMAT format, const BYTE* in, float c[4]) {
    // Channels a format lacks read as the samplers give them: colour 1
    // (0 for the alpha-only format), alpha 1.
    c[0] = c[1] = c[2] = c[3] = 1.0f;
    DWORD v;
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        v = get32(in);
        // Forcing the top byte to 255 makes alpha decode as 1 whatever the unused byte holds.
        color_to_rgba(format == D3DFMT_X8R8G8B8 ? (v | 0xFF000000u) : v, c);
        return true;
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
        v = get32(in);
        c[0] = from_unit(v & 0xFF, 255);
        c[1] = from_unit((v >> 8) & 0xFF, 255);
        c[2] = from_unit((v >> 16) & 0xFF, 255);
        if (format == D3DFMT_A8B8G8R8) c[3] = from_unit(v >> 24, 255);
        return true;
    case D3DFMT_R8G8B8:
        c[0] = from_unit(in[2], 255);
        c[1] = from_unit(in[1], 255);
        c[2] = from_unit(in[0], 255);
        return true;
    case D3DFMT_R5G6B5:
        v = get16(in);
        c[0] = from_unit(v >> 11, 31);
        c[1] = from_unit((v >> 5) & 63, 63);
        c[2] = from_unit(v & 31, 31);
        return true;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        v = get16(in);
        c[0] = from_unit((v >> 10) & 31, 31);
        c[1] = from_unit((v >> 5) & 31, 31);
        c[2] = from_unit(v & 31, 31);
        if (format == D3DFMT_A1R5G5B5) c[3] = (v & 0x8000) ? 1.0f : 0.0f;
        return true;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
        v = get16(in);
        c[0] = from_unit((v >> 8) & 15, 15);
        c[1] = from_unit((v >> 4) & 15, 15);
        c[2] = from_unit(v & 15, 15);
        if (format == D3DFMT_A4R4G4B4) c[3] = from_unit(v >> 12, 15);
        return true;
    case D3DFMT_A8:
        // Replaces the default of 1 set above, since this format's colour reads as black.
        c[0] = c[1] = c[2] = 0.0f;
        c[3] = from_unit(in[0], 255);
        return true;
    case D3DFMT_L8: c[0] = c[1] = c[2] = from_unit(in[0], 255); return true;
    case D3DFMT_A8L8:
        v = get16(in);
        c[0] = c[1] = c[2] = from_unit(v & 0xFF, 255);
        c[3] = from_unit(v >> 8, 255);
        return true;
    case D3DFMT_L16: c[0] = c[1] = c[2] = from_unit(get16(in), 65535); return true;
    case D3DFMT_G16R16:
        v = get32(in);
        c[0] = from_unit(v & 0xFFFF, 65535);
        c[1] = from_unit(v >> 16, 65535);
        return true;
    case D3DFMT_A2R10G10B10:
    case D3DFMT_A2B10G10R10: {
        v = get32(in);
        // The two layouts differ only in which end holds red, so both outer fields are read once
        // and then assigned by format.
        float hi = from_unit((v >> 20) & 1023, 1023), lo = from_unit(v & 1023, 1023);
        c[0] = format == D3DFMT_A2R10G10B10 ? hi : lo;
        c[1] = from_unit((v >> 10) & 1023, 1023);
        c[2] = format == D3DFMT_A2R10G10B10 ? lo : hi;
        c[3] = from_unit(v >> 30, 3);
        return true;
    }
    case D3DFMT_A16B16G16R16:
        for (int i = 0; i < 4; ++i) c[i] = from_unit(get16(in + 2 * i), 65535);
        return true;
    case D3DFMT_R16F: c[0] = half_to_float(static_cast<std::uint16_t>(get16(in))); return true;
    case D3DFMT_G16R16F:
        c[0] = half_to_float(static_cast<std::uint16_t>(get16(in)));
        c[1] = half_to_float(static_cast<std::uint16_t>(get16(in + 2)));
        return true;
    case D3DFMT_A16B16G16R16F:
        for (int i = 0; i < 4; ++i) c[i] = half_to_float(static_cast<std::uint16_t>(get16(in + 2 * i)));
        return true;
    case D3DFMT_R32F: c[0] = getf(in); return true;
    case D3DFMT_G32R32F:
        c[0] = getf(in);
        c[1] = getf(in + 4);
        return true;
    case D3DFMT_A32B32G32R32F:
        for (int i = 0; i < 4; ++i) c[i] = getf(in + 4 * i);
        return true;
    default: return false;
    }
}

// Updates one depth-stencil pixel in place. The two write flags select which parts change, and a
// supported format returns true even if neither is set. Stencil is ignored by every format except
// D24S8.
bool encode_depth(D3DFORMAT format, float z, DWORD stencil, bool write_z, bool write_stencil, BYTE* out) {
    switch (format) {
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
        if (write_z) put16(out, unit(z, 0xFFFF));
        return true;
    case D3DFMT_D32: {
        if (!write_z) return true;
        // Double is needed because a float cannot hold 4294967295; it would round up to 2^32 and
        // overflow the cast.
        double scaled = (z <= 0.0f) ? 0.0 : (z >= 1.0f ? 4294967295.0 : z * 4294967295.0 + 0.5);
        put32(out, static_cast<DWORD>(scaled));
        return true;
    }
    case D3DFMT_D24S8:
    case D3DFMT_D24X8: {
        // Depth in the upper 24 bits, stencil (or nothing) in the lowest 8.
        DWORD v = get32(out);
        // Each step replaces its own bits and keeps the rest, so out must already hold a valid
        // pixel. Depth 0.5 with stencil 5 gives 0x800000 << 8 | 5, or 0x80000005.
        if (write_z) v = (v & 0xFFu) | (unit(z, 0xFFFFFF) << 8);
        if (write_stencil && format == D3DFMT_D24S8) v = (v & ~0xFFu) | (stencil & 0xFFu);
        put32(out, v);
        return true;
    }
    default: return false;
    }
}

// Converts by moving the bit fields: the exponent is rebiased from 127 to 15 and the mantissa cut
// from 23 bits to 10. Ties round away from zero. For 1.0 the exponent becomes 15, giving 0x3C00.
std::uint16_t float_to_half(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    std::uint32_t sign = (bits >> 16) & 0x8000u;
    std::int32_t exponent = static_cast<std::int32_t>((bits >> 23) & 0xFF) - 127 + 15;
    std::uint32_t mantissa = bits & 0x7FFFFFu;
    // Must come before the overflow test, which would turn NaN into infinity. Setting 0x200 keeps
    // the mantissa nonzero even if the payload sat only in the dropped bits.
    if (((bits >> 23) & 0xFF) == 0xFF)  // infinity and NaN keep their kind
        return static_cast<std::uint16_t>(sign | 0x7C00u | (mantissa ? 0x200u : 0u));
    if (exponent >= 31) return static_cast<std::uint16_t>(sign | 0x7C00u);
    if (exponent <= 0) {
        // Magnitudes below 2^-25, including float subnormals, become zero with the sign kept.
        if (exponent < -10) return static_cast<std::uint16_t>(sign);
        // Results below the normal half range have no implicit leading 1, so it is made explicit
        // and shifted down with the rest. For 2^-15 the exponent is 0, the shift is 14, and
        // 0x800000 becomes 0x200. Rounding up from 0x3FF gives 0x400, which is correctly the
        // smallest normal half.
        mantissa |= 0x800000u;
        std::uint32_t shift = static_cast<std::uint32_t>(14 - exponent);
        std::uint32_t half = mantissa >> shift;
        if ((mantissa >> (shift - 1)) & 1u) ++half;
        return static_cast<std::uint16_t>(sign | half);
    }
    std::uint32_t half = sign | (static_cast<std::uint32_t>(exponent) << 10) | (mantissa >> 13);
    // Tests the highest dropped bit. For 65520 the carry turns 0x7BFF into 0x7C00, which is
    // infinity.
    if (mantissa & 0x1000u) ++half;  // rounding may carry into the exponent, as it should
    return static_cast<std::uint16_t>(half);
}

// Exact for every finite half, since float has more range and precision.
float half_to_float(std::uint16_t half) {
    std::uint32_t sign = (static_cast<std::uint32_t>(half) & 0x8000u) << 16;
    std::uint32_t exponent = (half >> 10) & 0x1Fu;
    std::uint32_t mantissa = half & 0x3FFu;
    std::uint32_t bits;
    if (exponent == 0) {
        if (mantissa == 0) {
            bits = sign;
        } else {
            // A subnormal half is its mantissa times 2^-24, so 0x0200 gives 2^-15. The result is a
            // normal float, so ldexp builds it instead of the field shift used below.
            float v = std::ldexp(static_cast<float>(mantissa), -24);
            return sign ? -v : v;
        }
    } else if (exponent == 31) {
        // The shifted mantissa stays zero for infinity and nonzero for NaN.
        bits = sign | 0x7F800000u | (mantissa << 13);
    } else {
        // Undoes the rebias: 0x3C00 has exponent 15, which becomes 127 and yields 1.0.
        bits = sign | ((exponent - 15 + 127) << 23) | (mantissa << 13);
    }
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

}  // namespace plat

/*
 * Converts pixels between packed Direct3D formats and 0xAARRGGBB words, and works out how many
 * bytes rows and mip levels take. Two constant tables hold the facts: a format with channel masks
 * can be converted, while one in the second table has just a size. DXT formats are in neither and
 * are measured in 4 x 4 blocks. Unpacking gathers a pixel's bytes into a word, cuts out each
 * channel by its mask and widens it to 8 bits; packing takes the same path backwards. An unlisted
 * format is answered with null, zero or an untouched output, so callers ask can_convert first.
 */
#include "image_codec.h"

#include <bit>
#include <cstring>

namespace plat::d3dx {
namespace {

// A format as channel masks over a little-endian pixel word. Unused bits
// (the X of X8R8G8B8) are written as ones, so the pixel also reads as opaque
// through the matching alpha format.
struct Layout {
    D3DFORMAT format;
    std::uint32_t bits;
    std::uint32_t a, r, g, b;
    std::uint32_t l;  // luminance
    // OR-ed into each packed word. Unpacking ignores it: with `a` zero, alpha reads as 255
    // whatever these bits hold.
    std::uint32_t x = 0;
};

constexpr Layout kLayouts[] = {
    {D3DFMT_A8R8G8B8, 32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF, 0},
    {D3DFMT_X8R8G8B8, 32, 0, 0xFF0000, 0xFF00, 0xFF, 0, 0xFF000000},
    {D3DFMT_R8G8B8, 24, 0, 0xFF0000, 0xFF00, 0xFF, 0},
    {D3DFMT_R5G6B5, 16, 0, 0xF800, 0x7E0, 0x1F, 0},
    {D3DFMT_X1R5G5B5, 16, 0, 0x7C00, 0x3E0, 0x1F, 0, 0x8000},
    {D3DFMT_A1R5G5B5, 16, 0x8000, 0x7C00, 0x3E0, 0x1F, 0},
    {D3DFMT_A4R4G4B4, 16, 0xF000, 0xF00, 0xF0, 0xF, 0},
    {D3DFMT_X4R4G4B4, 16, 0, 0xF00, 0xF0, 0xF, 0, 0xF000},
    {D3DFMT_R3G3B2, 8, 0, 0xE0, 0x1C, 0x3, 0},
    {D3DFMT_A8R3G3B2, 16, 0xFF00, 0xE0, 0x1C, 0x3, 0},
    {D3DFMT_A8, 8, 0xFF, 0, 0, 0, 0},
    {D3DFMT_A8B8G8R8, 32, 0xFF000000, 0xFF, 0xFF00, 0xFF0000, 0},
    {D3DFMT_X8B8G8R8, 32, 0, 0xFF, 0xFF00, 0xFF0000, 0, 0xFF000000},
    {D3DFMT_A2R10G10B10, 32, 0xC0000000, 0x3FF00000, 0xFFC00, 0x3FF, 0},
    {D3DFMT_A2B10G10R10, 32, 0xC0000000, 0x3FF, 0xFFC00, 0x3FF00000, 0},
    {D3DFMT_L8, 8, 0, 0, 0, 0, 0xFF},
    {D3DFMT_A8L8, 16, 0xFF00, 0, 0, 0, 0xFF},
    {D3DFMT_A4L4, 8, 0xF0, 0, 0, 0, 0xF},
    {D3DFMT_L16, 16, 0, 0, 0, 0, 0xFFFF},
};

// The result points into the constant table, so it stays valid; null is how the functions below
// learn that a format has no masks.
const Layout* layout_of(D3DFORMAT format) {
    for (const Layout& l : kLayouts)
        if (l.format == format) return &l;
    return nullptr;
}

// Formats that are only copied, never converted.
struct Size {
    D3DFORMAT format;
    std::uint32_t bits;
};
constexpr Size kOtherSizes[] = {
    {D3DFMT_G16R16, 32},         {D3DFMT_A16B16G16R16, 64},  {D3DFMT_A8P8, 16},         {D3DFMT_P8, 8},
    {D3DFMT_V8U8, 16},           {D3DFMT_L6V5U5, 16},        {D3DFMT_X8L8V8U8, 32},     {D3DFMT_Q8W8V8U8, 32},
    {D3DFMT_V16U16, 32},         {D3DFMT_A2W10V10U10, 32},   {D3DFMT_Q16W16V16U16, 64}, {D3DFMT_R16F, 16},
    {D3DFMT_G16R16F, 32},        {D3DFMT_A16B16G16R16F, 64}, {D3DFMT_R32F, 32},         {D3DFMT_G32R32F, 64},
    {D3DFMT_A32B32G32R32F, 128}, {D3DFMT_CxV8U8, 16},
};

// One channel as 8 bits, or `absent` when the format lacks it. With mask 0xF800, word 0xF800
// shifts down by 11 to 31 and widens to 255.
std::uint32_t channel_in(std::uint32_t word, std::uint32_t mask, std::uint32_t absent) {
    // Has to come before the shift: countr_zero(0) is 32, and shifting a 32-bit word by that is
    // undefined.
    if (mask == 0) return absent;
    const std::uint32_t bits = std::uint32_t(std::popcount(mask));
    return widen_channel((word & mask) >> std::countr_zero(mask), bits);
}

std::uint32_t channel_out(std::uint32_t value8, std::uint32_t mask) {
    if (mask == 0) return 0;
    const std::uint32_t bits = std::uint32_t(std::popcount(mask));
    std::uint32_t v;
    if (bits <= 8) {
        // Narrow channels keep the top bits without rounding: 132 in 5 bits becomes 132 >> 3 = 16.
        v = value8 >> (8 - bits);
    } else {
        const std::uint32_t top = (1u << bits) - 1;
        // Wider channels are scaled so that 255 reaches the full range, rounded to nearest: 128 in
        // 10 bits gives (128 * 1023 + 127) / 255 = 514. At 16 bits the product still fits in 32
        // bits.
        v = (value8 * top + 127) / 255;
    }
    return (v << std::countr_zero(mask)) & mask;
}

}  // namespace

// Narrow values are scaled with rounding, so the largest value maps to 255: 16 in 5 bits gives (16
// * 255 + 15) / 31 = 132. From 8 bits up the low bits are dropped: 514 in 10 bits gives 514 >> 2 =
// 128.
std::uint32_t widen_channel(std::uint32_t value, std::uint32_t bits) {
    if (bits == 0) return 0;
    if (bits >= 8) return value >> (bits - 8);
    const std::uint32_t top = (1u << bits) - 1;
    return (value * 255 + top / 2) / top;
}

bool is_block_format(D3DFORMAT format) {
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
           format == D3DFMT_DXT5;
}

// Zero for unknown formats and for the DXT ones, so block formats must be sorted out before this
// is used for a size.
std::uint32_t format_bits(D3DFORMAT format) {
    if (const Layout* l = layout_of(format)) return l->bits;
    for (const Size& s : kOtherSizes)
        if (s.format == format) return s.bits;
    return 0;
}

size_t row_bytes(D3DFORMAT format, std::uint32_t width) {
    // Partial blocks count as whole ones, and there is at least one: DXT1 at width 10 is 3 blocks
    // of 8 bytes, 24 in all.
    if (is_block_format(format)) return size_t(width > 4 ? (width + 3) / 4 : 1) * (format == D3DFMT_DXT1 ? 8 : 16);
    return size_t(width) * (format_bits(format) / 8);
}

// Rows as row_bytes counts them: for block formats a row is a line of blocks, so height 10 gives
// 3.
std::uint32_t row_count(D3DFORMAT format, std::uint32_t height) {
    if (is_block_format(format)) return height > 4 ? (height + 3) / 4 : 1;
    return height;
}

size_t level_bytes(D3DFORMAT format, std::uint32_t width, std::uint32_t height) {
    return row_bytes(format, width) * row_count(format, height);
}

bool format_has_alpha(D3DFORMAT format) {
    // For formats with masks the alpha mask decides, so the X formats answer false; the switch
    // below serves those without masks.
    if (const Layout* l = layout_of(format)) return l->a != 0;
    switch (format) {
    case D3DFMT_DXT1:
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
    case D3DFMT_A8P8:
    case D3DFMT_A16B16G16R16:
    case D3DFMT_A16B16G16R16F:
    case D3DFMT_A32B32G32R32F: return true;
    default: return false;
    }
}

bool can_convert(D3DFORMAT format) { return layout_of(format) != nullptr; }

// Absent colour channels read as 0 and absent alpha as 255: the R5G6B5 bytes 00 F8 form 0xF800 and
// give 0xFFFF0000.
std::uint32_t unpack_pixel(D3DFORMAT format, const std::uint8_t* pixel) {
    const Layout* l = layout_of(format);
    if (!l) return 0;
    std::uint32_t word = 0;
    // Byte by byte, so `pixel` needs no alignment and a 24-bit format touches just three bytes.
    for (std::uint32_t i = 0; i < l->bits / 8; i++) word |= std::uint32_t(pixel[i]) << (8 * i);
    const std::uint32_t a = channel_in(word, l->a, 255);
    if (l->l) {
        const std::uint32_t lum = channel_in(word, l->l, 0);
        return a << 24 | lum << 16 | lum << 8 | lum;
    }
    return a << 24 | channel_in(word, l->r, 0) << 16 | channel_in(word, l->g, 0) << 8 | channel_in(word, l->b, 0);
}

// `out` must have room for `count` pixels of the format; rows are written without padding.
void pack_pixels(D3DFORMAT format, const std::uint32_t* argb, size_t count, std::uint8_t* out) {
    static_assert(std::endian::native == std::endian::little, "pixel words are stored little-endian");
    // The common 32-bit layouts are the words themselves (X written as ones).
    if (format == D3DFMT_A8R8G8B8) {
        std::memcpy(out, argb, count * 4);
        return;
    }
    if (format == D3DFMT_X8R8G8B8) {
        for (size_t i = 0; i < count; ++i) {
            const std::uint32_t word = argb[i] | 0xFF000000u;
            std::memcpy(out + 4 * i, &word, 4);
        }
        return;
    }
    const size_t pixel = format_bits(format) / 8;
    for (size_t i = 0; i < count; ++i) pack_pixel(format, argb[i], out + i * pixel);
}

void pack_pixel(D3DFORMAT format, std::uint32_t argb, std::uint8_t* pixel) {
    const Layout* l = layout_of(format);
    if (!l) return;
    const std::uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    std::uint32_t word = channel_out(a, l->a) | l->x;
    // The weights add up to 1000 and 500 rounds to nearest, so white stays 255 and pure red
    // becomes 76745 / 1000 = 76.
    if (l->l)
        word |= channel_out((r * 299 + g * 587 + b * 114 + 500) / 1000, l->l);
    else
        word |= channel_out(r, l->r) | channel_out(g, l->g) | channel_out(b, l->b);
    for (std::uint32_t i = 0; i < l->bits / 8; i++) pixel[i] = std::uint8_t(word >> (8 * i));
}

}  // namespace plat::d3dx

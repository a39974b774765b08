// DDS headers: size, pixel format, mip count and cube faces, checked against
// the bytes present. The pixel data are not copied.
#include "image_codec.h"

namespace plat::d3dx {
namespace {

std::uint32_t rd32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

constexpr size_t kHeaderEnd = 128;  // magic and 124-byte header

// Pixel-format flags.
constexpr std::uint32_t kAlphaPixels = 0x1, kAlphaOnly = 0x2, kFourCC = 0x4, kLuminance = 0x20000, kBumpDuDv = 0x80000;
// Second capability word.
constexpr std::uint32_t kCubeMap = 0x200, kAllFaces = 0xFC00, kVolume = 0x200000;

struct MaskFormat {
    D3DFORMAT format;
    std::uint32_t bits, r, g, b, a;
};

// Uncompressed formats by bit count and masks (alpha mask 0 when the file
// has no alpha channel).
constexpr MaskFormat kMaskFormats[] = {
    {D3DFMT_A8R8G8B8, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    {D3DFMT_X8R8G8B8, 32, 0xFF0000, 0xFF00, 0xFF, 0},
    {D3DFMT_A8B8G8R8, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
    {D3DFMT_X8B8G8R8, 32, 0xFF, 0xFF00, 0xFF0000, 0},
    {D3DFMT_A2R10G10B10, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000},
    {D3DFMT_A2B10G10R10, 32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000},
    {D3DFMT_G16R16, 32, 0xFFFF, 0xFFFF0000, 0, 0},
    {D3DFMT_R8G8B8, 24, 0xFF0000, 0xFF00, 0xFF, 0},
    {D3DFMT_R5G6B5, 16, 0xF800, 0x7E0, 0x1F, 0},
    {D3DFMT_A1R5G5B5, 16, 0x7C00, 0x3E0, 0x1F, 0x8000},
    {D3DFMT_X1R5G5B5, 16, 0x7C00, 0x3E0, 0x1F, 0},
    {D3DFMT_A4R4G4B4, 16, 0xF00, 0xF0, 0xF, 0xF000},
    {D3DFMT_X4R4G4B4, 16, 0xF00, 0xF0, 0xF, 0},
    {D3DFMT_A8R3G3B2, 16, 0xE0, 0x1C, 0x3, 0xFF00},
    {D3DFMT_R3G3B2, 8, 0xE0, 0x1C, 0x3, 0},
};

constexpr MaskFormat kLuminanceFormats[] = {
    {D3DFMT_L8, 8, 0xFF, 0, 0, 0},
    {D3DFMT_A8L8, 16, 0xFF, 0, 0, 0xFF00},
    {D3DFMT_A4L4, 8, 0xF, 0, 0, 0xF0},
    {D3DFMT_L16, 16, 0xFFFF, 0, 0, 0},
};

constexpr MaskFormat kBumpFormats[] = {
    {D3DFMT_V8U8, 16, 0xFF, 0xFF00, 0, 0},
    {D3DFMT_Q8W8V8U8, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
    {D3DFMT_V16U16, 32, 0xFFFF, 0xFFFF0000, 0, 0},
};

template <size_t N>
D3DFORMAT match(const MaskFormat (&table)[N], std::uint32_t bits, std::uint32_t r, std::uint32_t g, std::uint32_t b,
                std::uint32_t a) {
    for (const MaskFormat& f : table)
        if (f.bits == bits && f.r == r && f.g == g && f.b == b && f.a == a) return f.format;
    return D3DFMT_UNKNOWN;
}

D3DFORMAT pixel_format(const std::uint8_t* pf) {
    const std::uint32_t flags = rd32(pf + 4), fourcc = rd32(pf + 8), bits = rd32(pf + 12);
    const std::uint32_t r = rd32(pf + 16), g = rd32(pf + 20), b = rd32(pf + 24);
    const std::uint32_t a = (flags & (kAlphaPixels | kAlphaOnly)) ? rd32(pf + 28) : 0;
    if (flags & kFourCC) {
        switch (fourcc) {
        case D3DFMT_DXT1:
        case D3DFMT_DXT2:
        case D3DFMT_DXT3:
        case D3DFMT_DXT4:
        case D3DFMT_DXT5:
        // Formats without a mask description are stored by their number.
        case D3DFMT_A16B16G16R16:
        case D3DFMT_Q16W16V16U16:
        case D3DFMT_R16F:
        case D3DFMT_G16R16F:
        case D3DFMT_A16B16G16R16F:
        case D3DFMT_R32F:
        case D3DFMT_G32R32F:
        case D3DFMT_A32B32G32R32F: return D3DFORMAT(fourcc);
        default: return D3DFMT_UNKNOWN;
        }
    }
    if (flags & kBumpDuDv) return match(kBumpFormats, bits, r, g, b, a);
    if (flags & kLuminance) return match(kLuminanceFormats, bits, r, g, b, a);
    if ((flags & kAlphaOnly) && bits == 8 && a == 0xFF) return D3DFMT_A8;
    return match(kMaskFormats, bits, r, g, b, a);
}

}  // namespace

bool is_dds(const std::uint8_t* data, size_t size) {
    return size >= 4 && data[0] == 'D' && data[1] == 'D' && data[2] == 'S' && data[3] == ' ';
}

const std::uint8_t* DdsImage::level_data(std::uint32_t face, std::uint32_t level) const {
    const std::uint8_t* p = data + size_t(face) * face_bytes;
    std::uint32_t w = width, h = height;
    for (std::uint32_t i = 0; i < level; i++) {
        p += level_bytes(format, w, h);
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    return p;
}

bool parse_dds(const std::uint8_t* d, size_t size, DdsImage& out) {
    if (size < kHeaderEnd || !is_dds(d, size) || rd32(d + 4) != 124) return false;
    const std::uint32_t height = rd32(d + 12), width = rd32(d + 16), depth = rd32(d + 24);
    const std::uint32_t mip_count = rd32(d + 28), caps2 = rd32(d + 112);
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide) return false;
    if ((caps2 & kVolume) || depth > 1) return false;

    const D3DFORMAT format = pixel_format(d + 76);
    if (format == D3DFMT_UNKNOWN || level_bytes(format, 1, 1) == 0) return false;

    std::uint32_t full_chain = 1;
    for (std::uint32_t side = width > height ? width : height; side > 1; side /= 2) full_chain++;
    const std::uint32_t levels = mip_count == 0 ? 1 : mip_count;
    if (levels > full_chain) return false;

    const bool cube = (caps2 & kCubeMap) != 0;
    // Cube maps are used whole; a file holding some faces only is refused.
    if (cube && ((caps2 & kAllFaces) != kAllFaces || width != height)) return false;

    size_t face_bytes = 0;
    for (std::uint32_t i = 0, w = width, h = height; i<levels; i++, w = w> 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1)
        face_bytes += level_bytes(format, w, h);
    const size_t faces = cube ? 6 : 1;
    if ((size - kHeaderEnd) / faces < face_bytes) return false;

    out.format = format;
    out.width = width;
    out.height = height;
    out.levels = levels;
    out.cube = cube;
    out.data = d + kHeaderEnd;
    out.face_bytes = face_bytes;
    return true;
}

}  // namespace plat::d3dx

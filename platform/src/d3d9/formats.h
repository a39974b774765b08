#pragma once
// What the layer knows of each format: its size, which uses the capability
// set allows, and how colours and depths are written into and read from it.
#include "platform/d3d9types.h"

namespace plat {

enum FormatCaps : DWORD {
    FMT_TEXTURE = 1u << 0,        // 2D textures and plain surfaces
    FMT_RENDER_TARGET = 1u << 1,  // render targets (surfaces and textures)
    FMT_FILTER = 1u << 2,         // D3DUSAGE_QUERY_FILTER
    FMT_CUBE = 1u << 3,           // cube textures
    FMT_BLEND = 1u << 4,          // D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING
    FMT_BACK_BUFFER = 1u << 5,    // back buffers
    FMT_DISPLAY = 1u << 6,        // adapter (display) formats
    FMT_DEPTH = 1u << 7,          // depth-stencil surfaces
    FMT_DEPTH_TEXTURE = 1u << 8,  // depth-stencil textures
    FMT_LOCKABLE_DEPTH = 1u << 9,
    FMT_STENCIL = 1u << 10,
    FMT_MULTISAMPLE = 1u << 11,
    FMT_BUFFER = 1u << 12,  // vertex data and index formats
};

struct FormatInfo {
    D3DFORMAT format;
    BYTE bytes;  // per pixel; per 4x4 block for the DXT formats
    bool block;
    DWORD caps;
};

// Null for a format the layer does not know.
const FormatInfo* format_info(D3DFORMAT format);
inline bool format_has(D3DFORMAT format, DWORD caps) {
    const FormatInfo* info = format_info(format);
    return info && (info->caps & caps) == caps;
}

// Bytes of one row (of 4x4 blocks for DXT) and the number of rows.
UINT format_pitch(D3DFORMAT format, UINT width);
UINT format_rows(D3DFORMAT format, UINT height);

// Colour values are red, green, blue, alpha in 0..1 (floats for the float
// formats). False for formats without a colour encoding here (DXT,
// depth, palettes, bump formats).
bool encode_color(D3DFORMAT format, const float rgba[4], BYTE* out);
bool decode_color(D3DFORMAT format, const BYTE* in, float rgba[4]);
void color_to_rgba(D3DCOLOR color, float rgba[4]);

// Writes depth (0..1) and/or stencil into one depth pixel; false for
// formats that are not depth formats.
bool encode_depth(D3DFORMAT format, float z, DWORD stencil, bool write_z, bool write_stencil, BYTE* out);

// IEEE half precision, for the 16-bit float formats.
std::uint16_t float_to_half(float value);
float half_to_float(std::uint16_t half);

}  // namespace plat

#pragma once
// Readers of the image files textures load from (DDS, TGA, BMP, JPEG) and
// the pixel conversions between Direct3D formats and 0xAARRGGBB. Every reader
// checks each size and offset against the bytes it was given: a damaged or
// truncated file is refused, never read past.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/d3d9types.h"

namespace plat::d3dx {

// Larger images are refused before any allocation.
constexpr std::uint32_t kMaxImageSide = 16384;

// Storage whose growth by `resize` leaves the new elements unwritten: the
// readers and filters write every pixel they size (a reader that stops
// early refuses the whole file), and zeroing megabytes of font and screen
// images first doubled the memory traffic of a texture load.
template <class T>
struct UnzeroedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UnzeroedAllocator<U>;
    };
    UnzeroedAllocator() = default;
    template <class U>
    UnzeroedAllocator(const UnzeroedAllocator<U>&) {}
    template <class U>
    void construct(U* p) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using PixelBuffer = std::vector<std::uint32_t, UnzeroedAllocator<std::uint32_t>>;

// Pixels of a decoded TGA, BMP or JPEG image, 0xAARRGGBB, rows from the top,
// and the texture format that keeps them without loss (the one a texture
// made from the file gets when no format is asked for).
struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    PixelBuffer argb;

    std::uint32_t at(std::uint32_t x, std::uint32_t y) const { return argb[size_t(y) * width + x]; }
};

bool decode_tga(const std::uint8_t* data, size_t size, Picture& out);

// Which decoded pixels keep alpha in a texture format: a 0xAARRGGBB pixel
// equal to the colour key (when there is one) has none, any other has what
// its alpha value keeps once packed.
struct AlphaTest {
    std::uint8_t by_alpha[256] = {};  // 1 where the packed alpha is not 0
    std::uint32_t key = 0;

    std::uint8_t covers(std::uint32_t argb) const {
        return key != 0 && argb == key ? by_alpha[0] : by_alpha[argb >> 24];
    }
};
// The test of every pixel of a TGA image, as decode_tga would place it:
// mask[y * pitch + x], 1 or 0. False for a file decode_tga refuses.
bool decode_tga_alpha(const std::uint8_t* data, size_t size, const AlphaTest& test, std::uint8_t* mask, size_t pitch);
// A TGA image's size and format without its pixels (`out.argb` stays
// empty): true only when decode_tga is sure to read the file, which a
// quick walk over its packets tells for every image without a colour map.
bool probe_tga(const std::uint8_t* data, size_t size, Picture& out);
bool decode_bmp(const std::uint8_t* data, size_t size, Picture& out);
bool decode_jpeg(const std::uint8_t* data, size_t size, Picture& out);

// A DDS file's layout: the level data stay in the caller's buffer, face after
// face (+X, -X, +Y, -Y, +Z, -Z for a cube map), each face its whole mip chain
// level after level.
struct DdsImage {
    D3DFORMAT format = D3DFMT_UNKNOWN;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t levels = 0;  // the header's mip-map count, 1 when it is 0
    bool cube = false;
    const std::uint8_t* data = nullptr;
    size_t face_bytes = 0;

    const std::uint8_t* level_data(std::uint32_t face, std::uint32_t level) const;
};

bool is_dds(const std::uint8_t* data, size_t size);
bool parse_dds(const std::uint8_t* data, size_t size, DdsImage& out);

// Which reader a file needs, by its content.
enum class FileKind { dds, bmp, jpeg, tga };
FileKind detect_file_kind(const std::uint8_t* data, size_t size);

// DXT1 to DXT5.
bool is_block_format(D3DFORMAT format);
// Bytes of one level: 4 x 4 blocks for DXT, packed rows otherwise. 0 for a
// format whose layout is not known here.
size_t level_bytes(D3DFORMAT format, std::uint32_t width, std::uint32_t height);
// Bytes of one row of pixels, or of one row of 4 x 4 blocks.
size_t row_bytes(D3DFORMAT format, std::uint32_t width);
// Rows of pixels, or of blocks, in a level.
std::uint32_t row_count(D3DFORMAT format, std::uint32_t height);
// Bits per pixel of the uncompressed formats known here, else 0.
std::uint32_t format_bits(D3DFORMAT format);
// Whether the format has an alpha channel.
bool format_has_alpha(D3DFORMAT format);

// Conversion of one pixel to and from 0xAARRGGBB, for the formats whose
// layout is a set of channels (the 8-, 16-, 24- and 32-bit colour, alpha
// and luminance formats). Channels missing from the format read as opaque
// (alpha) or 0 (colour); luminance is written from the weighted colour.
bool can_convert(D3DFORMAT format);
std::uint32_t unpack_pixel(D3DFORMAT format, const std::uint8_t* pixel);
void pack_pixel(D3DFORMAT format, std::uint32_t argb, std::uint8_t* pixel);
// `count` pixels, one after another.
void pack_pixels(D3DFORMAT format, const std::uint32_t* argb, size_t count, std::uint8_t* out);

// A channel value of `bits` bits widened to 8 bits (0 -> 0, max -> 255).
std::uint32_t widen_channel(std::uint32_t value, std::uint32_t bits);

// The whole of a file, for the loaders that take files by name:
// D3DERR_INVALIDCALL without a path, D3DXERR_INVALIDDATA when it cannot be
// read or is empty.
HRESULT read_whole_file(const char* path, std::vector<std::uint8_t>& bytes);

}  // namespace plat::d3dx

#pragma once
// Two run-length codings. The first: byte-oriented run-length coding with an escape byte E chosen by the caller:
// a byte other than E stands for itself; E, n, v (n 1 to 255) stands for n
// copies of v; E, 0 ends the data. The city map's grids are stored this way
// with E = 0xFF.
//
// The unpacking routines are bounded by the room the caller gives and by the
// packed bytes actually present: data that ends before its end pair, or that
// would unpack to more than the room, gives -1.
#include "engine/base/types.h"

class File;
class FileMem;

class RunLength {
public:
    // Bytes the packed form of `data` takes, end pair included.
    static i32 packed_size(const void* data, i32 n, u8 escape);
    // Packs into `buffer`; returns the bytes written, -1 when `buffer_size`
    // is too small.
    static i32 pack(const void* data, i32 n, void* buffer, i32 buffer_size, u8 escape);
    // `consumed` (may be null) gets the packed bytes read, end pair included.
    static i32 unpack(const void* packed, i32 packed_size, void* buffer, i32 buffer_size, u8 escape, i32* consumed);
    // -1 when a write fails (only without the file's report flag; with it the
    // failure is fatal there).
    static i32 pack_to_file(const void* data, i32 n, File& file, u8 escape);
    static i32 unpack_from_file(File& file, void* buffer, i32 buffer_size, u8 escape);
    // Reads the packed bytes one by one from the stream's position.
    static i32 unpack_from_stream(FileMem& stream, void* buffer, i32 buffer_size, u8 escape);
};

// Run-length sprites: an 8-bit indexed picture whose transparent pixels are
// stored as runs and whose shadow pixels are tint codes. Codes of the stream,
// one byte each, in raster order:
//   0x00-0xEE  one pixel of that palette index
//   0xEF-0xF7  one tint pixel
//   0xF8 n     a run of n transparent pixels (0 to 255)
//   0xF9-0xFF  a run of 256 - code transparent pixels (7 down to 1)
// A run may continue from one row into the next. Drawing them is the
// device's (device/rle_sprite.h).
constexpr u8 RLE_RUN = 0xF8;
// `rle_code_at`'s answer for a transparent point.
constexpr u8 RLE_TRANSPARENT = 0xFF;

struct RleSprite {
    u16 width;
    u16 height;
    // The code stream follows the header.
    const u8* codes() const { return reinterpret_cast<const u8*>(this) + sizeof(RleSprite); }
};
static_assert(sizeof(RleSprite) == 4, "the sprite header is two 16-bit sizes");

// A place in the stream: the next code byte, and how many pixels of the run
// that starts there have already been passed (0 unless a skip cut that run).
struct RleStreamPos {
    const u8* at;
    u8 carried;
};

// Passes n pixels of the stream. The stream ends at `end`: a stream that
// ends before n pixels are passed leaves the position at `end`.
RleStreamPos rle_skip(RleStreamPos pos, u32 n, const u8* end);

// The code at (x, y) of a sprite whose stream is `stream_bytes` long: the
// palette index or tint code, or RLE_TRANSPARENT inside a run. A point outside
// the sprite or beyond the end of its stream is transparent too.
u8 rle_code_at(const RleSprite* sprite, int x, int y, u32 stream_bytes);

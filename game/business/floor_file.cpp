/*
 * Turns floor files into cell data for a grid of a given size. The animation reader holds a
 * decoder and a grid buffer: both open calls pass through one check that sets them up, and each
 * successful next_frame refills the buffer. The bitmap function keeps no state and answers a
 * pointer into the caller's own bytes, so those must stay alive while the rows are used.
 */
#include "game/business/floor_file.h"

#include <cstring>

#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "game/interior/floor.h"

namespace {

constexpr u32 kFileHeaderSize = 14, kInfoHeaderSize = 40;
constexpr u32 kPixelOffsetAt = 10, kWidthAt = 18, kHeightAt = 22, kBitCountAt = 28, kCompressionAt = 30;
constexpr u16 kBitmapBits = 24;

// Lowest byte first. Each byte is widened to u32 before its shift, as a top byte of 128 or more
// would not fit a signed int.
u32 get32(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }
u16 get16(const u8* p) { return u16(p[0] | p[1] << 8); }

}  // namespace

// ---- FLIC floor files

bool FloorFlic::open_file(const char* path, i32 width, i32 height) {
    close();
    anim = TFAnimation_NewFile(path);
    return start(path, width, height);
}

bool FloorFlic::open_mem(const void* data, u32 size, const char* name, i32 width, i32 height) {
    close();
    anim = TFAnimation_NewMem(data, size);
    return start(name, width, height);
}

bool FloorFlic::start(const char* name, i32 width, i32 height) {
    if (!anim || !TFBuffers_Alloc(anim)) {
        close();
        error.fatal("Error opening file %s", name);
        return false;
    }
    if (width < 1 || height < 1 || anim->width < width || anim->height < height) {
        // The message reads the frame size from anim, so close has to come after it.
        error.message("The floor file %s (%d x %d) is smaller than its grid of %d x %d cells", name, anim->width,
                      anim->height, width, height);
        close();
        return false;
    }
    grid_w = width;
    grid_h = height;
    grid = static_cast<u8*>(MEM_ALLOC_ZERO(width * height));
    return true;
}

void FloorFlic::close() {
    if (anim) TFAnimation_Delete(anim);
    anim = nullptr;
    if (grid) MEM_DEL(grid);
    grid = nullptr;
    grid_w = grid_h = 0;
}

// With a grid 3 wide and frames 5 wide, grid row 1 (bytes 3 to 5) comes from pixels 5 to 7.
bool FloorFlic::next_frame() {
    if (!anim || !TFFrame_Decode(anim)) return false;
    // The frame may be wider than the grid: each row of the grid is the
    // start of a row of the frame.
    for (i32 y = 0; y < grid_h; ++y)
        std::memcpy(grid + size_t(y * grid_w), anim->pixels + size_t(y) * anim->width, size_t(grid_w));
    return true;
}

// ---- bitmap floor files

const u8* floor_bitmap_rows(const u8* file, u32 size, const char* name, const char* building, i32 width, i32 height,
                            i32* data_size) {
    // The size test comes first: the header reads below go up to byte 33, within the 54 bytes
    // demanded here.
    if (size < kFileHeaderSize + kInfoHeaderSize || file[0] != 'B' || file[1] != 'M') {
        error.message("The floor bitmap %s is not a bitmap", name);
        return nullptr;
    }
    if (get16(file + kBitCountAt) != kBitmapBits) {
        error.message("The floor bitmap %s is not in 24bits format", name);
        return nullptr;
    }
    if (get32(file + kCompressionAt) != 0) {
        error.message("The floor bitmap %s must be in uncompressed format.", name);
        return nullptr;
    }
    const i32 bw = i32(get32(file + kWidthAt));
    const i32 bh = i32(get32(file + kHeightAt));
    if (bw != width || bh != height || width < 1 || height < 1) {
        error.message("The floor bitmap %s does not match with the size of building %s", name, building);
        return nullptr;
    }
    const u64 rows = u64(Floor::layout_row_bytes(Floor::LAYOUT_BITMAP, width)) * u64(height);
    const u64 offset = get32(file + kPixelOffsetAt);
    // Summed in 64 bits, so a huge stored offset cannot wrap round and pass. A 5 x 4 bitmap has
    // rows of 15 bytes padded to 16, 64 in all; with an offset of 54 it needs 118 bytes.
    if (offset + rows > size) {
        error.message("The floor bitmap %s is cut short", name);
        return nullptr;
    }
    *data_size = i32(rows);
    return file + offset;
}

/*
 * Builds image blocks as single allocations holding header and pixels. Each create sizes and
 * allocates through alloc_block, constructs the header at its start with placement new, then runs
 * init. That call must precede any use of address, which reads w and h for its bounds and row
 * stride. Creation writes no pixels.
 */
#include "engine/base/bitmap.h"

#include <climits>
#include <new>

#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/rle.h"

namespace {

constexpr int kMaxSide = 32767;
constexpr u32 kHeaderSize = 4;

void check_size(int width, int height, const char* family) {
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide)
        error.fatal("%s : size %d x %d is out of range.", family, width, height);
}

}  // namespace

void BitmapBlock::init_block(int width, int height, const char* family) {
    check_size(width, height, family);
    w = i16(width);
    h = i16(height);
}

u8* BitmapBlock::address(int x, int y, u32 bytes_per_pixel, const char* family) {
    if (x < 0 || y < 0 || x >= w || y >= h)
        error.fatal("%s : pixel (%d, %d) is outside the %d x %d image.", family, x, y, w, h);
    // Rows have no padding, so w is the stride: in a 10-wide 16-bit image, (3, 2) lies at 4 + 23 *
    // 2 = 50 bytes.
    return reinterpret_cast<u8*>(this) + kHeaderSize + (size_t(y) * size_t(w) + size_t(x)) * bytes_per_pixel;
}

u32 BitmapBlock::block_size(int width, int height, u32 bits, const char* family) {
    check_size(width, height, family);
    // The largest size, 32767 x 32767 at 4 bytes, still fits 32 bits.
    u64 pixel_bits = u64(width) * u64(height) * bits;
    // Rounds up to whole bytes before adding the header: a 3 x 3 mask has 9 bits, so 2 bytes plus
    // 4 gives 6.
    return u32((pixel_bits + 7) / 8 + kHeaderSize);
}

void* BitmapBlock::alloc_block(int width, int height, u32 bits, const char* family) {
    u32 size = block_size(width, height, bits, family);
    // A u32 size can exceed the signed range, and the i32 cast below would then turn it negative.
    if (size > u32(INT32_MAX)) error.fatal("%s : size %d x %d is too large.", family, width, height);
    return MEM_ALLOC(i32(size));
}

u8 Bitmap8::rle_code_at(int x, int y) const {
    auto* sprite = reinterpret_cast<const RleSprite*>(this);
    // The leading :: reaches the free function, which this member's name hides.
    return ::rle_code_at(sprite, x, y, u32(w) * u32(h));
}

Bitmap8* Bitmap8::create(int width, int height) {
    auto* b = new (alloc_block(width, height, 8, "Bitmap8")) Bitmap8;
    b->init(width, height);
    return b;
}

Bitmap16* Bitmap16::create(int width, int height) {
    auto* b = new (alloc_block(width, height, 16, "Bitmap16")) Bitmap16;
    b->init(width, height);
    return b;
}

Bitmap24* Bitmap24::create(int width, int height) {
    auto* b = new (alloc_block(width, height, 24, "Bitmap24")) Bitmap24;
    b->init(width, height);
    return b;
}

Bitmap32* Bitmap32::create(int width, int height) {
    auto* b = new (alloc_block(width, height, 32, "Bitmap32")) Bitmap32;
    b->init(width, height);
    return b;
}

BitmapMask* BitmapMask::create(int width, int height) {
    auto* b = new (alloc_block(width, height, 1, "BitmapMask")) BitmapMask;
    b->init(width, height);
    return b;
}

#pragma once
// Image blocks in memory, one family per pixel size. A block is a 16-bit
// width and a 16-bit height followed by the pixels row by row without gaps
// (the mask family packs one bit per pixel, rounded up to whole bytes). The
// classes are the block's header: a pointer to a block is a pointer to one
// of them. Sizes are 0 to 32767; anything else, and a pixel outside the
// image, is fatal.
#include "engine/base/types.h"

class BitmapBlock {
public:
    i16 w;
    i16 h;

protected:
    void init_block(int width, int height, const char* family);
    u8* address(int x, int y, u32 bytes_per_pixel, const char* family);
    // Bytes of a block of `bits` per pixel; `family` names the class in a fatal.
    static u32 block_size(int width, int height, u32 bits, const char* family);
    static void* alloc_block(int width, int height, u32 bits, const char* family);
};

class Bitmap8 : public BitmapBlock {
public:
    void init(int width, int height) { init_block(width, height, "Bitmap8"); }
    int width() const { return w; }
    int row_bytes() const { return w; }
    u32 byte_size() const { return size_for(w, h); }
    static u32 size_for(int width, int height) { return block_size(width, height, 8, "Bitmap8"); }
    static Bitmap8* create(int width, int height);
    u8* pixel_address(int x, int y) { return address(x, y, 1, "Bitmap8"); }
    // The block's data read as a run-length sprite: the code at (x, y), or 255
    // for a transparent point.
    u8 rle_code_at(int x, int y) const;
};

class Bitmap16 : public BitmapBlock {
public:
    void init(int width, int height) { init_block(width, height, "Bitmap16"); }
    int width() const { return w; }
    int row_bytes() const { return w * 2; }
    u32 byte_size() const { return size_for(w, h); }
    static u32 size_for(int width, int height) { return block_size(width, height, 16, "Bitmap16"); }
    static Bitmap16* create(int width, int height);
    u8* pixel_address(int x, int y) { return address(x, y, 2, "Bitmap16"); }
};

class Bitmap24 : public BitmapBlock {
public:
    void init(int width, int height) { init_block(width, height, "Bitmap24"); }
    int width() const { return w; }
    int row_bytes() const { return w * 3; }
    u32 byte_size() const { return size_for(w, h); }
    static u32 size_for(int width, int height) { return block_size(width, height, 24, "Bitmap24"); }
    static Bitmap24* create(int width, int height);
    u8* pixel_address(int x, int y) { return address(x, y, 3, "Bitmap24"); }
};

class Bitmap32 : public BitmapBlock {
public:
    void init(int width, int height) { init_block(width, height, "Bitmap32"); }
    int width() const { return w; }
    int row_bytes() const { return w * 4; }
    u32 byte_size() const { return size_for(w, h); }
    static u32 size_for(int width, int height) { return block_size(width, height, 32, "Bitmap32"); }
    static Bitmap32* create(int width, int height);
    u8* pixel_address(int x, int y) { return address(x, y, 4, "Bitmap32"); }
};

class BitmapMask : public BitmapBlock {
public:
    void init(int width, int height) { init_block(width, height, "BitmapMask"); }
    u32 byte_size() const { return size_for(w, h); }
    static u32 size_for(int width, int height) { return block_size(width, height, 1, "BitmapMask"); }
    static BitmapMask* create(int width, int height);
};

static_assert(sizeof(Bitmap8) == 4 && sizeof(Bitmap16) == 4 && sizeof(Bitmap24) == 4 && sizeof(Bitmap32) == 4 &&
                  sizeof(BitmapMask) == 4,
              "a block header is two 16-bit sizes");

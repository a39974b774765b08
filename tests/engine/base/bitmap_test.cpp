/*
 * Checks the block layout shared by the 8, 16, 24 and 32 bit bitmaps and the bit mask: four header
 * bytes for width and height, then tightly packed data. Expected values come from numbers worked
 * out by hand and from the datagen writer, which is itself compared with hand-written bytes. The
 * later tests treat an 8 bit block's data as a run-length stream, read through rle_code_at for a
 * point or through rle_skip, which takes a stream position and returns the next one. Calls that
 * must end the process are expected to exit with code 254.
 */
#include "engine/base/bitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/mem.h"
#include "engine/device/rle_sprite.h"
#include "tools/datagen/bitmap_writer.h"

namespace {

TEST(Bitmap, SizesOfEveryFamily) {
    struct Case {
        int w, h;
        u32 b8, b16, b24, b32, mask;
    };
    // Sizes are 4 + w * h * bytes per pixel. A mask takes one bit per pixel, rounded up once for
    // the whole picture and not per row: 3 x 3 is 9 bits, so 2 bytes and 6 in all. The last row
    // still fits an unsigned 32 bit size, 32767 * 32767 * 4 + 4 = 4294705160, but not a signed
    // one.
    const Case cases[] = {
        {0, 0, 4, 4, 4, 4, 4},     {1, 1, 5, 6, 7, 8, 5},
        {3, 3, 13, 22, 31, 40, 6}, {10, 2, 24, 44, 64, 84, 7},
        {8, 1, 12, 20, 28, 36, 5}, {32767, 32767, 1073676293u, 2147352582u, 3221028871u, 4294705160u, 134209541u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        EXPECT_EQ(Bitmap8::size_for(c.w, c.h), c.b8);
        EXPECT_EQ(Bitmap16::size_for(c.w, c.h), c.b16);
        EXPECT_EQ(Bitmap24::size_for(c.w, c.h), c.b24);
        EXPECT_EQ(Bitmap32::size_for(c.w, c.h), c.b32);
        EXPECT_EQ(BitmapMask::size_for(c.w, c.h), c.mask);
    }
}

TEST(Bitmap, CreatedBlocksMatchTheWriter) {
    const int w = 5, h = 3;
    for (int bpp = 1; bpp <= 4; bpp++) {
        SCOPED_TRACE("bytes per pixel " + std::to_string(bpp));
        std::string pixels;
        // The values 1, 4, 7 and so on reach 178 at most for the 60 bytes of the largest case, so
        // no two are equal and a swapped byte shows up.
        for (int i = 0; i < w * h * bpp; i++) pixels.push_back(char(i * 3 + 1));
        std::string expected = datagen::bitmap_block(bpp, w, h, pixels);

        BitmapBlock* block = nullptr;
        u32 size = 0;
        int width = 0, row = 0;
        auto fill = [&](auto* b) {
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++)
                    std::memcpy(b->pixel_address(x, y), pixels.data() + (y * w + x) * bpp, size_t(bpp));
            block = b;
            size = b->byte_size();
            width = b->width();
            row = b->row_bytes();
        };
        switch (bpp) {
        case 1: fill(Bitmap8::create(w, h)); break;
        case 2: fill(Bitmap16::create(w, h)); break;
        case 3: fill(Bitmap24::create(w, h)); break;
        case 4: fill(Bitmap32::create(w, h)); break;
        }
        EXPECT_EQ(size, expected.size());
        EXPECT_EQ(mem.get_mem_size(block), i32(expected.size()));
        EXPECT_EQ(width, w);
        EXPECT_EQ(row, w * bpp);
        // Comparing from the block's start takes in the width and height bytes, which fill never
        // writes.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(block), size), expected);
        MEM_DEL(block);
    }

    BitmapMask* mask = BitmapMask::create(3, 3);
    std::string expected = datagen::mask_block(3, 3, std::vector<bool>(9, false));
    EXPECT_EQ(mask->byte_size(), 6u);
    EXPECT_EQ(expected.size(), 6u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(mask), 4), expected.substr(0, 4));
    EXPECT_EQ(mem.get_mem_size(mask), 6);
    MEM_DEL(mask);
}

TEST(Bitmap, PixelAddresses) {
    alignas(4) u8 block[4 + 10 * 4 * 4];
    struct Case {
        int x, y;
        size_t b8, b16, b24, b32;
    };
    // Offsets from the block's start in a 10 x 4 block.
    const Case cases[] = {{0, 0, 4, 4, 4, 4}, {0, 1, 14, 24, 34, 44}, {9, 3, 43, 82, 121, 160}, {3, 2, 27, 50, 73, 96}};
    auto* b8 = reinterpret_cast<Bitmap8*>(block);
    auto* b16 = reinterpret_cast<Bitmap16*>(block);
    auto* b24 = reinterpret_cast<Bitmap24*>(block);
    auto* b32 = reinterpret_cast<Bitmap32*>(block);
    // One init serves the four views, because they share the header and it counts pixels, not
    // bytes. Each number is stored low byte first.
    b8->init(10, 4);
    EXPECT_EQ(block[0] | (block[1] << 8), 10);
    EXPECT_EQ(block[2] | (block[3] << 8), 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        EXPECT_EQ(size_t(b8->pixel_address(c.x, c.y) - block), c.b8);
        EXPECT_EQ(size_t(b16->pixel_address(c.x, c.y) - block), c.b16);
        EXPECT_EQ(size_t(b24->pixel_address(c.x, c.y) - block), c.b24);
        EXPECT_EQ(size_t(b32->pixel_address(c.x, c.y) - block), c.b32);
    }
}

TEST(BitmapDeath, BadSizesAndPointsAreFatal) {
    // A side of -1 or 40000 is out of range, while 32767 x 32767 passes size_for and is refused by
    // create as too large.
    EXPECT_EXIT(Bitmap8::create(-1, 4), ::testing::ExitedWithCode(254), "Bitmap8 : size -1 x 4 is out of range.");
    EXPECT_EXIT(Bitmap16::size_for(4, 40000), ::testing::ExitedWithCode(254),
                "Bitmap16 : size 4 x 40000 is out of range.");
    EXPECT_EXIT(Bitmap32::create(32767, 32767), ::testing::ExitedWithCode(254),
                "Bitmap32 : size 32767 x 32767 is too large.");
    EXPECT_EXIT(BitmapMask::create(5, -2), ::testing::ExitedWithCode(254), "BitmapMask : size 5 x -2 is out of range.");
    u8 block[4 + 6];
    auto* b = reinterpret_cast<Bitmap24*>(block);
    b->init(2, 1);
    EXPECT_EXIT(b->pixel_address(2, 0), ::testing::ExitedWithCode(254),
                "Bitmap24 : pixel \\(2, 0\\) is outside the 2 x 1 image.");
    EXPECT_EXIT(b->pixel_address(0, -1), ::testing::ExitedWithCode(254), "outside the 2 x 1 image");
}

// A Bitmap8 block of exactly its size whose data holds `stream` (padded with
// zeros), so that a read beyond the block is caught.
std::unique_ptr<u8[]> sprite_block(int w, int h, const std::string& stream) {
    size_t size = Bitmap8::size_for(w, h);
    std::unique_ptr<u8[]> block(new u8[size]());
    reinterpret_cast<Bitmap8*>(block.get())->init(w, h);
    EXPECT_LE(stream.size(), size - 4);
    // A failed EXPECT_LE does not stop the function, so the copy length is capped to keep the
    // write inside the block.
    std::memcpy(block.get() + 4, stream.data(), std::min(stream.size(), size - 4));
    return block;
}

TEST(Bitmap, RleCodeAtOfAHandMadeSprite) {
    // 4 x 2: pixel 1, run of 3, pixel 2, pixel 3, run of 2, pixel 4 (beyond the picture)
    auto block = sprite_block(4, 2, std::string("\x01\xFD\x02\x03\xFE\x04", 6));
    auto* b = reinterpret_cast<const Bitmap8*>(block.get());
    // A byte from 0xF9 up is a clear run of 256 minus its value, so 0xFD is 3. Pixel 1 and that
    // run fill row 0; pixels 2 and 3 and the 0xFE run of 2 fill row 1.
    const u8 expected[2][4] = {{1, 255, 255, 255}, {2, 3, 255, 255}};
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 4; x++) EXPECT_EQ(b->rle_code_at(x, y), expected[y][x]) << x << ", " << y;
    // Points outside the sprite are transparent.
    EXPECT_EQ(b->rle_code_at(4, 0), 255);
    // Walking on to pixel 8 would give the trailing 4, so 255 shows that the bounds are respected.
    EXPECT_EQ(b->rle_code_at(0, 2), 255);
    EXPECT_EQ(b->rle_code_at(-1, 0), 255);
}

TEST(Bitmap, RleCodeAtOfWrittenSprites) {
    const int w = 23, h = 19;
    std::vector<u8> codes(size_t(w) * h);
    for (int i = 0; i < w * h; i++) {
        // Short and long clear stretches (one across several rows, one over 255
        // pixels), palette indices and tint codes.
        bool clear = (i % 17) < 4 || (i >= 60 && i < 110) || (i >= 150 && i < 420);
        // Pixel codes end at 247 (239 + 8), below the run bytes that start at 0xF8.
        codes[i] = clear ? datagen::kSpriteClear : u8(i % 7 == 0 ? 239 + i % 9 : i % 239);
    }
    std::string stream = datagen::rle_sprite_stream(w, h, codes);
    // Makes sure the picture really contains the counted run form, so that the loop below covers
    // it.
    ASSERT_NE(stream.find('\xF8'), std::string::npos);
    auto block = sprite_block(w, h, stream);
    auto* b = reinterpret_cast<const Bitmap8*>(block.get());
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) ASSERT_EQ(b->rle_code_at(x, y), codes[size_t(y) * w + x]) << x << ", " << y;
}

TEST(BitmapWriter, StreamsAndMasksByHand) {
    const u8 c = datagen::kSpriteClear;
    EXPECT_EQ(datagen::rle_sprite_stream(4, 2, {1, c, c, c, 2, 3, c, c}), std::string("\x01\xFD\x02\x03\xFE", 5));
    // The one-byte form ends at 7 clear pixels (0xF9), so 8 of them become 0xF8 and a count.
    EXPECT_EQ(datagen::rle_sprite_stream(10, 1, {c, c, c, c, c, c, c, c, 239, c}), std::string("\xF8\x08\xEF\xFF", 4));
    std::vector<u8> wide(300, c);
    // A count byte holds at most 255, so 300 clear pixels split into 255 + 45 (0x2D). The run
    // passes the row end at 150 unbroken.
    EXPECT_EQ(datagen::rle_sprite_stream(150, 2, wide), std::string("\xF8\xFF\xF8\x2D", 4));
    std::vector<bool> bits = {true, false, false, false, false, false, false, false, true};
    // Bits fill a byte from the highest down and go on across rows: bit 0 gives the first 0x80,
    // bit 8 the second.
    EXPECT_EQ(datagen::mask_block(3, 3, bits), std::string("\x03\x00\x03\x00\x80\x80", 6));
}

TEST(RleSprite, SkipPassesRunsAndCarriesCutOnes) {
    struct Case {
        const char* name;
        std::string stream;
        u32 n;
        size_t at;   // expected position
        u8 carried;  // expected carried count
    };
    // A run cut short leaves the position on its first byte, and carried tells how many of its
    // pixels are already passed: 01 02 FC with n = 3 passes two pixels and one of the run's four,
    // so position 2 and carried 1. Lengths are explicit because a zero byte would end a plain
    // literal.
    const Case cases[] = {
        {"F8 00 passes no pixel", std::string("\xF8\x00\x05", 3), 1, 3, 0},
        {"F8 FF passes 255", std::string("\xF8\xFF\x05", 3), 255, 2, 0},
        {"F8 FF cut after 254", std::string("\xF8\xFF\x05", 3), 254, 0, 254},
        {"F9 passes 7", std::string("\xF9\x05", 2), 7, 1, 0},
        {"FF passes 1", std::string("\xFF\x05", 2), 1, 1, 0},
        {"pixels then a cut run", std::string("\x01\x02\xFC\x05", 4), 3, 2, 1},
        {"n = 0 leaves the position", std::string("\x01", 1), 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const u8* s = reinterpret_cast<const u8*>(c.stream.data());
        RleStreamPos pos = rle_skip({s, 0}, c.n, s + c.stream.size());
        EXPECT_EQ(size_t(pos.at - s), c.at);
        EXPECT_EQ(pos.carried, c.carried);
    }

    // A cut run goes on from its carried count: 2 more of the 4-pixel run, then the pixel.
    const u8 s[] = {0xFC, 0x07};
    RleStreamPos pos = rle_skip({s, 0}, 2, s + 2);
    EXPECT_EQ(pos.at, s);
    EXPECT_EQ(pos.carried, 2);
    pos = rle_skip(pos, 2, s + 2);
    EXPECT_EQ(pos.at, s + 1);
    EXPECT_EQ(pos.carried, 0);
    // n = 0 keeps a carried count too.
    RleStreamPos same = rle_skip({s, 3}, 0, s + 2);
    EXPECT_EQ(same.at, s);
    EXPECT_EQ(same.carried, 3);
}

TEST(RleSprite, StreamsThatEndEarlyStopAtTheirEnd) {
    // A std::string keeps a zero after its text, so the stream is copied into an array of its
    // exact length, where a read past the end leaves the allocation.
    auto exact = [](const std::string& stream) {
        std::unique_ptr<u8[]> copy(new u8[stream.size()]);
        std::memcpy(copy.get(), stream.data(), stream.size());
        return copy;
    };
    // Runs of nothing cannot cover the pixels; a lone F8 lacks its length.
    for (const std::string& stream : {std::string("\xF8\x00\xF8\x00", 4), std::string("\x01\xF8", 2)}) {
        auto s = exact(stream);
        RleStreamPos pos = rle_skip({s.get(), 0}, 3, s.get() + stream.size());
        EXPECT_EQ(pos.at, s.get() + stream.size());
        EXPECT_EQ(pos.carried, 0);
    }
    // A 2 x 2 block whose data is only empty runs answers transparent everywhere.
    auto block = sprite_block(2, 2, std::string("\xF8\x00\xF8\x00", 4));
    auto* b = reinterpret_cast<const Bitmap8*>(block.get());
    EXPECT_EQ(b->rle_code_at(1, 1), 255);
    EXPECT_EQ(b->rle_code_at(0, 0), 255);
}

}  // namespace

/*
 * Checks the texture file and block encoders against exact bytes, so a change in header layout,
 * row order or rounding breaks a fixture. Images are given as 0xAARRGGBB pixels with the top row
 * first, and the expected files show the swap to blue, green, red order. The DDS files are checked
 * mainly by their size and by header fields read at fixed offsets. The last test covers mip
 * averaging and input that must be refused with std::invalid_argument.
 */
#include "tools/datagen/texture_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using datagen::DdsFormat;
using datagen::Image;

// Takes ints so that values above 0x7F can be listed without a narrowing error. Zero bytes stay in
// the string, since it is built by push_back and not from a C string.
std::string bytes(std::initializer_list<int> v) {
    std::string s;
    for (int b : v) s.push_back(char(b));
    return s;
}

// Reads a little-endian value, highest byte first. The cast to uint8_t keeps a negative char from
// sign-extending over the bytes already shifted in.
std::uint32_t u32_at(const std::string& s, size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; i--) v = v << 8 | std::uint8_t(s[at + size_t(i)]);
    return v;
}

// Header and pixel order worked out by hand from the format description.
TEST(TextureWriter, TgaRawBottomUpFixture) {
    // The second row, 0xFF778899 and 0xFFAABBCC, comes first in the bottom-up file, and 24 bits
    // drop the alpha byte.
    const Image image{2, 2, {0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC}};
    EXPECT_EQ(datagen::tga_file(image, 24, false),
              bytes({0, 0,  2, 0,    0,    0,    0,    0,    0,    0,    0,    0,    2,    0,    2,
                     0, 24, 0, 0x99, 0x88, 0x77, 0xCC, 0xBB, 0xAA, 0x33, 0x22, 0x11, 0x66, 0x55, 0x44}));
}

TEST(TextureWriter, TgaRunLengthPacketsFixture) {
    const std::uint32_t a = 0x80010203, b = 0xFF040506, c = 0x00070809;
    const Image image{5, 1, {a, a, a, b, c}};
    const std::string file = datagen::tga_file(image, 32, true, true);
    // Type 10 is run-length true colour. The descriptor 0x28 is 0x20 for a top-left origin plus 8
    // alpha bits.
    EXPECT_EQ(file.substr(0, 18), bytes({0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 1, 0, 32, 0x28}));
    // 0x82 is 0x80 + (3 - 1), one pixel repeated three times; 0x01 starts a raw packet of two
    // pixels, b and c.
    EXPECT_EQ(file.substr(18), bytes({0x82, 3, 2, 1, 0x80, 0x01, 6, 5, 4, 0xFF, 9, 8, 7, 0}));
}

TEST(TextureWriter, BmpPaddedRowsFixture) {
    const Image image{1, 2, {0xFF102030, 0xFF405060}};
    // A row of one 24-bit pixel is padded from 3 to 4 bytes, so the file takes 54 + 2 * 4 = 62
    // bytes, with the bottom row first.
    EXPECT_EQ(datagen::bmp_file(image, 24),
              bytes({'B',  'M',  62, 0, 0, 0, 0, 0,  0, 0, 54, 0, 0,    0,    40,   0, 0,    0,    1,    0, 0,
                     0,    2,    0,  0, 0, 1, 0, 24, 0, 0, 0,  0, 0,    8,    0,    0, 0,    0x13, 0x0B, 0, 0,
                     0x13, 0x0B, 0,  0, 0, 0, 0, 0,  0, 0, 0,  0, 0x60, 0x50, 0x40, 0, 0x30, 0x20, 0x10, 0}));
    EXPECT_EQ(datagen::bmp_file(image, 32).substr(54), bytes({0x60, 0x50, 0x40, 0xFF, 0x30, 0x20, 0x10, 0xFF}));
}

TEST(TextureWriter, DxtBlockFixtures) {
    const std::uint32_t W = 0xFFFFFFFF, K = 0xFF000000;
    const std::uint32_t halves[16] = {W, W, K, K, W, W, K, K, W, W, K, K, W, W, K, K};
    // Indices are packed two bits a pixel, lowest bits first: a row 0, 0, 1, 1 gives 0x10 + 0x40 =
    // 0x50.
    EXPECT_EQ(datagen::dxt1_block(halves), bytes({0xFF, 0xFF, 0, 0, 0x50, 0x50, 0x50, 0x50}));

    // A transparent pixel forces the three-colour mode (c0 <= c1) and index 3.
    std::uint32_t red[16];
    for (auto& p : red) p = 0xFFFF0000;
    red[0] = 0x00FF0000;
    EXPECT_EQ(datagen::dxt1_block(red), bytes({0x00, 0xF8, 0x00, 0xF8, 0x03, 0, 0, 0}));

    std::uint32_t ramp[16];
    for (int i = 0; i < 16; i++) ramp[i] = std::uint32_t(i * 17) << 24 | 0xFFFFFF;
    // Alpha i * 17 shrinks to the four-bit value i, and the first pixel of a pair takes the low
    // half: 0 and 1 give 0x10.
    EXPECT_EQ(datagen::dxt3_block(ramp),
              bytes({0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));

    // The other 15 pixels are zero-initialised, so they are black with alpha 0.
    std::uint32_t spot[16] = {0xFF000000};
    // Alpha end points are 0xFF and 0. The 15 clear pixels have the three-bit index 1, which sets
    // bits 3, 6, 9 and so on: bits 3 and 6 make the first index byte 0x48.
    EXPECT_EQ(datagen::dxt5_block(spot),
              bytes({0xFF, 0x00, 0x48, 0x92, 0x24, 0x49, 0x92, 0x24, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// Intermediate colours pick the nearest interpolated step, so a grey ramp
// between the end points uses all four indices in order.
TEST(TextureWriter, Dxt1FourColourRamp) {
    std::uint32_t px[16];
    const std::uint32_t steps[4] = {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF};
    for (int i = 0; i < 16; i++) px[i] = steps[i % 4];
    // A row has the indices 1, 3, 2, 0, which pack to 1 + 12 + 32 = 0x2D.
    const std::string block = datagen::dxt1_block(px);
    // White is c0 (index 0), black c1 (index 1), 1/3 grey index 3, 2/3 grey index 2.
    EXPECT_EQ(block.substr(4), bytes({0x2D, 0x2D, 0x2D, 0x2D}));
}

TEST(TextureWriter, DdsHeaderFields) {
    const std::string single = datagen::dds_file(DdsFormat::A8R8G8B8, {datagen::solid_image(2, 2, 0x80FF0000)});
    // 128 is the four-byte magic plus the 124-byte header; 2 x 2 pixels of four bytes follow.
    ASSERT_EQ(single.size(), 128u + 16u);
    EXPECT_EQ(single.substr(0, 4), "DDS ");
    EXPECT_EQ(u32_at(single, 4), 124u);
    EXPECT_EQ(u32_at(single, 12), 2u);  // height
    EXPECT_EQ(u32_at(single, 16), 2u);  // width
    EXPECT_EQ(u32_at(single, 20), 8u);  // pitch
    EXPECT_EQ(u32_at(single, 28), 0u);  // one level: mip count left 0
    EXPECT_EQ(u32_at(single, 76), 32u);
    // 0x40 marks RGB data and 0x01 an alpha channel.
    EXPECT_EQ(u32_at(single, 80), 0x41u);
    EXPECT_EQ(u32_at(single, 104), 0xFF000000u);
    EXPECT_EQ(u32_at(single, 128), 0x80FF0000u);

    const auto chain = datagen::mip_chain(datagen::solid_image(8, 8, 0xFF00FF00));
    ASSERT_EQ(chain.size(), 4u);
    const std::string dxt = datagen::dds_file(DdsFormat::DXT1, chain);
    // The levels are 8, 4, 2 and 1 pixels wide. The first takes four blocks of 8 bytes, and the
    // two smallest still take a whole block.
    EXPECT_EQ(dxt.size(), 128u + 32u + 8u + 8u + 8u);
    EXPECT_EQ(u32_at(dxt, 20), 32u);  // linear size of level 0
    EXPECT_EQ(u32_at(dxt, 28), 4u);
    EXPECT_EQ(dxt.substr(84, 4), "DXT1");

    const std::vector<std::vector<Image>> faces(6, {datagen::solid_image(4, 4, 0xFF0000FF)});
    const std::string cube = datagen::dds_cube_file(DdsFormat::DXT5, faces);
    EXPECT_EQ(cube.size(), 128u + 6u * 16u);
    // 0x200 marks a cube map and 0xFC00 its six faces.
    EXPECT_EQ(u32_at(cube, 112), 0xFE00u);

    const std::string r565 = datagen::dds_file(DdsFormat::R5G6B5, {datagen::solid_image(1, 1, 0xFFFF8040)});
    EXPECT_EQ(u32_at(r565, 88), 16u);
    EXPECT_EQ(r565.substr(128), bytes({0x08, 0xFC}));  // 0xFC08: 31, 32, 8
}

TEST(TextureWriter, MipChainAveragesAndRejectsBadChains) {
    const Image quad{2, 2, {0x00000000, 0x04040404, 0x08080808, 0x0C0C0C0C}};
    const auto chain = datagen::mip_chain(quad);
    ASSERT_EQ(chain.size(), 2u);
    // Each channel averages to (0 + 4 + 8 + 12) / 4 = 6.
    EXPECT_EQ(chain[1].pixels, std::vector<std::uint32_t>{0x06060606});

    const auto wide = datagen::mip_chain(datagen::solid_image(4, 1, 0xFFFFFFFF));
    // 4 x 1 goes to 2 x 1 and 1 x 1: the height stays at 1 while the width halves.
    ASSERT_EQ(wide.size(), 3u);
    EXPECT_EQ(wide[2].width, 1);

    // The second level of a 4 x 4 image would have to be 2 x 2, so the jump to 1 x 1 is refused.
    EXPECT_THROW(datagen::dds_file(DdsFormat::DXT1, {datagen::solid_image(4, 4, 0), datagen::solid_image(1, 1, 0)}),
                 std::invalid_argument);
    EXPECT_THROW(datagen::tga_file(Image{2, 2, {0}}, 24, false), std::invalid_argument);
    EXPECT_THROW(datagen::bmp_file(datagen::solid_image(1, 1, 0), 16), std::invalid_argument);
}

}  // namespace

/*
 * Checks that D3DX calls load pictures into textures, choose sizes and formats, and save surfaces,
 * by reading the stored bytes back from a headless Direct3D 9 device. The fixture makes a fresh
 * device for a test and notes how many objects are alive; at the end the count must be the same,
 * so a test has to release what it creates. Input comes from the datagen writers or from byte
 * lists built by hand, and goes to the loader from memory or from a file in a temporary folder.
 * Results are read by locking a level, and that lock is also what makes a waiting TGA picture
 * decode. The later tests therefore look into the texture's implementation class when they must
 * see its state without disturbing it.
 */
#include "platform/d3d9_headless.h"
#include "platform/d3dx9.h"
#include "platform/src/d3d9/front.h"
#include "platform/src/d3dx9/image_codec.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/texture_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using datagen::DdsFormat;
using datagen::Image;
using Bytes = std::vector<std::uint8_t>;

// The writers return file contents as std::string. Copying by iterator range keeps the zero bytes
// that a C-string copy would stop at.
Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Takes ints so that letters such as 'B' and plain numbers can share one list. The cast keeps the
// low 8 bits of each value.
Bytes bytes(std::initializer_list<int> v) {
    Bytes b;
    for (int x : v) b.push_back(std::uint8_t(x));
    return b;
}

// A 3 x 2 picture with every pixel different.
Image sample_image(bool with_alpha) {
    // Pixels run from the top row down, left to right, so pixels[4] is the middle of the bottom
    // row. The width of 3 is deliberate: it is not a power of two, so a texture with a mip chain
    // has to widen it to 4. With alpha asked for, that one pixel changes from 0xFF to 0x80 and its
    // colour stays.
    Image image{3, 2, {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0, 0xFFD0E0F0, 0xFF0A0B0C}};
    if (with_alpha) image.pixels[4] = 0x80D0E0F0;
    return image;
}

// An 8 x 8 picture with a gradient, for mip chains and blocks.
Image gradient(int size) {
    Image image{size, size, {}};
    // Each channel must stay within 8 bits or it would carry into its neighbour. At size 8 the
    // largest values are 7 * 30 = 210 and 14 * 15 = 210. Size 9 still fits with 240, but size 10
    // would reach 9 * 30 = 270.
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++)
            image.pixels.push_back(0xFF000000u | std::uint32_t(x * 30) << 16 | std::uint32_t(y * 30) << 8 |
                                   std::uint32_t((x + y) * 15));
    return image;
}

// A baseline grey 8 x 8 JPEG built by hand: quantiser 16 for DC, one Huffman
// code per table, one block whose DC difference is +15 (category 4, bits
// 1111), then end of block. 15 x 16 / 8 = 30 above mid grey: 158 everywhere.
Bytes grey_jpeg() {
    Bytes j = bytes({0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00, 16});
    // The table holds 64 steps: the 16 just written and these 63 ones. Its length field 0x43 is
    // 67, which is 2 length bytes, 1 table byte and 64 steps, so this count cannot change alone.
    j.insert(j.end(), 63, 1);
    // The picture data are the single byte 0x7B, in bits 0 1111 0 11: the DC code, its four value
    // bits, the end-of-block code and two fill bits. The whole file is 8 + 63 + 70 = 141 bytes, a
    // length the truncation test's cuts depend on.
    const Bytes rest =
        bytes({0xFF, 0xC0, 0x00, 0x0B, 8,    0x00, 8,    0x00, 8, 1,    1, 0x11, 0, 0xFF, 0xC4, 0x00, 0x14, 0x00,
               1,    0,    0,    0,    0,    0,    0,    0,    0, 0,    0, 0,    0, 0,    0,    0,    4,    0xFF,
               0xC4, 0x00, 0x14, 0x10, 1,    0,    0,    0,    0, 0,    0, 0,    0, 0,    0,    0,    0,    0,
               0,    0,    0,    0xFF, 0xDA, 0x00, 0x08, 1,    1, 0x00, 0, 63,   0, 0x7B, 0xFF, 0xD9});
    j.insert(j.end(), rest.begin(), rest.end());
    return j;
}

// Holds the device a test works on and the helpers that read textures back. The helpers report
// with EXPECT, since gtest's ASSERT cannot be used in a function that returns a value; a test that
// needs a non-null texture must assert that itself.
class D3DXTexture : public ::testing::Test {
protected:
    void SetUp() override {
        // Hooks are reset before the device is made and again after it is released, so a failure
        // injected by one test does not reach another.
        plat::d3d_reset_hooks();
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = 64;
        pp.BackBufferHeight = 64;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.Windowed = TRUE;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
                  D3D_OK);
        // Counted after CreateDevice, so that whatever the device itself keeps alive is part of
        // the baseline and does not look like a leak.
        live_before = plat::d3d_live_objects();
    }
    void TearDown() override {
        // gtest runs TearDown even when a fatal assertion stopped SetUp, so either pointer may
        // still be null here.
        if (device) {
            // The comparison has to come before the device is released, because the baseline was
            // taken with the device alive. A test that stops early at an ASSERT can also fail
            // here, since its own Release calls were skipped; look at the first failure then.
            EXPECT_EQ(plat::d3d_live_objects(), live_before) << "a texture was left alive";
            device->Release();
        }
        if (d3d) d3d->Release();
        plat::d3d_reset_hooks();
    }

    // Loads through the plain call, which leaves size, levels and format to the loader. The
    // pointer starts as null, and the caller owns the reference it gets back and must release it.
    IDirect3DTexture9* load(const Bytes& file) {
        IDirect3DTexture9* texture = nullptr;
        const HRESULT hr = D3DXCreateTextureFromFileInMemory(device, file.data(), UINT(file.size()), &texture);
        EXPECT_EQ(hr, D3D_OK) << plat::d3d_error_name(hr);
        return texture;
    }

    static D3DSURFACE_DESC desc(IDirect3DTexture9* t, UINT level = 0) {
        D3DSURFACE_DESC d{};
        EXPECT_EQ(t->GetLevelDesc(level, &d), D3D_OK);
        return d;
    }

    // The level's pixels as 0xAARRGGBB (32-bit formats) or its packed bytes.
    static std::vector<std::uint32_t> pixels(IDirect3DTexture9* t, UINT level) {
        // Reads four bytes per pixel whatever the format is, so call it on 32-bit levels; 16-bit
        // and block-compressed levels go through texture_level_bytes. For X8R8G8B8 the unused top
        // byte is returned as stored, which is why expected values carry 0xFF there.
        const D3DSURFACE_DESC d = desc(t, level);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(t->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        std::vector<std::uint32_t> out;
        for (UINT y = 0; y < d.Height; y++)
            for (UINT x = 0; x < d.Width; x++) {
                std::uint32_t v;
                // Rows start Pitch bytes apart, which may be more than 4 * Width, so the offset
                // uses Pitch. The bytes lie as blue, green, red, alpha, and a little-endian load
                // turns them into 0xAARRGGBB; memcpy needs no alignment.
                std::memcpy(&v, static_cast<const std::uint8_t*>(locked.pBits) + y * UINT(locked.Pitch) + 4 * x, 4);
                out.push_back(v);
            }
        t->UnlockRect(level);
        return out;
    }

    // Takes the lock and unlock steps as callables so that flat textures and cube faces share one
    // reader. Both row_size and rows count stored rows, not pixel rows: an 8 x 8 DXT1 level is 2
    // rows of 16 bytes. Padding between row_size and the pitch is left out, and the copy is
    // finished before unlock, while pBits is still valid.
    template <typename Lock, typename Unlock>
    static std::string level_bytes(Lock lock, Unlock unlock, size_t row_size, UINT rows) {
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(lock(&locked), D3D_OK);
        std::string out;
        for (UINT y = 0; y < rows; y++)
            out.append(static_cast<const char*>(locked.pBits) + size_t(y) * size_t(locked.Pitch), row_size);
        unlock();
        return out;
    }

    static std::string texture_level_bytes(IDirect3DTexture9* t, UINT level, size_t row_size, UINT rows) {
        return level_bytes([&](D3DLOCKED_RECT* r) { return t->LockRect(level, r, nullptr, D3DLOCK_READONLY); },
                           [&] { t->UnlockRect(level); }, row_size, rows);
    }

    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    unsigned live_before = 0;
    TempDir dir;
};

// A picture short of a power of two both ways repeats its last column to
// the right and its last row below, the corner taking the last pixel.
TEST_F(D3DXTexture, KeptPixelsRepeatTheLastColumnAndRow) {
    Image image{3, 3, {}};
    // Pixel i has the grey (i + 1) * 0x11 in each channel, from 0x11 to 0x99, so a wrong value
    // tells which source pixel was taken. The corner (3, 3) must be 0xFF999999, the source pixel
    // (2, 2).
    for (std::uint32_t i = 0; i < 9; i++) image.pixels.push_back(0xFF000000u | (i + 1) * 0x111111u);
    const std::string path = dir.write("PIC.DAT", datagen::tga_file(image, 32, false));
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileA(device, path.c_str(), &t), D3D_OK);
    ASSERT_EQ(desc(t).Width, 4u);
    ASSERT_EQ(desc(t).Height, 4u);
    const std::vector<std::uint32_t> got = pixels(t, 0);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++)
            EXPECT_EQ(got[size_t(y) * 4 + size_t(x)], image.at(std::min(x, 2), std::min(y, 2))) << x << "," << y;
    t->Release();
}

// TGA and BMP keep their pixels one to one at the top left of a
// power-of-two texture, the last column repeated; a full chain follows.
TEST_F(D3DXTexture, TgaAndBmpLoadPixelForPixel) {
    struct Case {
        const char* name;
        std::string file;
        D3DFORMAT format;
        bool alpha;
    };
    // The alpha flag picks the picture to compare with, not the one written. The 32-bit BMP is
    // written from the picture with a 0x80 alpha but compared with the opaque one, since its
    // fourth byte must not be read as alpha.
    const Case cases[] = {
        {"tga 24 raw", datagen::tga_file(sample_image(false), 24, false), D3DFMT_X8R8G8B8, false},
        {"tga 32 raw top-down", datagen::tga_file(sample_image(true), 32, false, true), D3DFMT_A8R8G8B8, true},
        {"tga 24 rle", datagen::tga_file(sample_image(false), 24, true), D3DFMT_X8R8G8B8, false},
        {"tga 32 rle", datagen::tga_file(sample_image(true), 32, true), D3DFMT_A8R8G8B8, true},
        {"bmp 24", datagen::bmp_file(sample_image(false), 24), D3DFMT_X8R8G8B8, false},
        {"bmp 32", datagen::bmp_file(sample_image(true), 32), D3DFMT_X8R8G8B8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write("PIC.DAT", c.file);
        IDirect3DTexture9* t = nullptr;
        ASSERT_EQ(D3DXCreateTextureFromFileA(device, path.c_str(), &t), D3D_OK);
        EXPECT_EQ(desc(t).Format, c.format);
        EXPECT_EQ(desc(t).Width, 4u);
        EXPECT_EQ(desc(t).Height, 2u);
        // The 3 x 2 picture sits in a 4 x 2 texture, whose chain is 4 x 2, 2 x 1 and 1 x 1.
        EXPECT_EQ(t->GetLevelCount(), 3u);
        const Image src = sample_image(c.alpha);
        const std::vector<std::uint32_t> got = pixels(t, 0);
        for (int y = 0; y < 2; y++)
            for (int x = 0; x < 4; x++)
                EXPECT_EQ(got[size_t(y) * 4 + size_t(x)], src.at(std::min(x, 2), y)) << x << "," << y;
        // Level 1 (2 x 1): each channel of each pixel the rounded average of
        // a 2 x 2 block of level 0.
        const std::vector<std::uint32_t> mip = pixels(t, 1);
        // Checked once with numbers taken from the source picture, because the loop below works
        // from the loaded level 0. Columns 2 and 3 are the same after the repeat, with blue 0x90
        // above and 0x0C below: (144 + 144 + 12 + 12 + 2) / 4 = 78.
        EXPECT_EQ(mip[1] & 0xFF, (0x90u + 0x90u + 0x0Cu + 0x0Cu + 2) / 4);
        for (std::size_t x = 0; x < 2; x++) {
            const std::uint32_t block[4] = {got[2 * x], got[2 * x + 1], got[4 + 2 * x], got[4 + 2 * x + 1]};
            for (int shift = 0; shift < 32; shift += 8) {
                // Starting at 2, half the divisor, makes the integer division round to nearest.
                // Alpha is averaged like the colours: in the cases with alpha, block 0 holds 0xFF
                // three times and 0x80 once, so (765 + 128 + 2) / 4 gives 223.
                std::uint32_t sum = 2;
                for (std::uint32_t p : block) sum += (p >> shift) & 0xFF;
                EXPECT_EQ((mip[x] >> shift) & 0xFF, sum / 4) << "pixel " << x << ", bits from " << shift;
            }
        }
        t->Release();
    }
}

// Byte fixtures worked out by hand for the reader paths the writers do not
// produce: an 8-bit palette BMP (version 1 header) and a colour-mapped,
// top-down TGA with 16-bit palette entries.
TEST_F(D3DXTexture, HandMadePaletteFiles) {
    // The pixel offset 62 is a 14-byte file header, a 40-byte info header and two 4-byte palette
    // entries; the size 70 adds two rows padded from 2 to 4 bytes. Rows are stored bottom first,
    // so the file's second row is the first one in the expected pixels.
    const Bytes bmp =
        bytes({'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0,    0,    40,   0, 0,    0,    2,    0, 0,
               0,   2,   0,  0, 0, 1, 0, 8, 0, 0, 0,  0, 0,    8,    0,    0, 0,    0,    0,    0, 0,
               0,   0,   0,  0, 2, 0, 0, 0, 0, 0, 0,  0, 0x00, 0x00, 0xFF, 0, 0xFF, 0x00, 0x00, 0,  // red, blue
               1,   0,   0,  0,    // bottom row: blue, red
               0,   1,   0,  0});  // top row: red, blue
    IDirect3DTexture9* t = load(bmp);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(pixels(t, 0), (std::vector<std::uint32_t>{0xFFFF0000, 0xFF0000FF, 0xFF0000FF, 0xFFFF0000}));
    t->Release();

    // Pixel indices count from the first-entry number 5 in the header, so index 6 is the second
    // stored entry. Read little-endian, the entries are 0x801F and 0x7C00. A full 5-bit channel of
    // 31 widens to 255, and the top bit becomes alpha 0xFF or 0x00, which is why the red pixel is
    // expected as 0x00FF0000.
    const Bytes tga = bytes({0,    1,    1, 5, 0, 2, 0, 16,       0,    0,
                             0,    0,    2, 0, 1, 0, 8, 0x20 | 1, 0x1F, 0x80,  // entry 5: blue, alpha bit set
                             0x00, 0x7C,                                       // entry 6: red, alpha bit clear
                             6,    5});
    t = load(tga);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(desc(t).Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(pixels(t, 0), (std::vector<std::uint32_t>{0x00FF0000, 0xFF0000FF}));
    t->Release();
}

// A run-length packet may run on into the next row, and a right-to-left
// image fills each row from its right end: a hand-made 4 x 2, bottom-up,
// with a run of six blue pixels and then green and red.
TEST_F(D3DXTexture, RunsCrossRowsRightToLeft) {
    // The low bits of 0x85 are 5, a run of 5 + 1 = 6 pixels; 0x01 is followed by 2 literal ones.
    // The first four blues fill the bottom row. The other two land at the right end of the top
    // row, then green and red go on leftwards, so the top row reads red, green, blue, blue.
    const Bytes tga = bytes({0,    0,    10,   0,    0,    0,    0,   0, 0, 0, 0, 0, 4, 0, 2, 0, 24, 0x10,  // header
                             0x85, 0xFF, 0x00, 0x00,                                                        // 6 x blue
                             0x01, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF});  // green, red
    IDirect3DTexture9* t = load(tga);
    ASSERT_NE(t, nullptr);
    const std::uint32_t R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF;
    EXPECT_EQ(pixels(t, 0), (std::vector<std::uint32_t>{R, G, B, B, B, B, B, B}));
    t->Release();
}

TEST_F(D3DXTexture, JpegDecodes) {
    IDirect3DTexture9* t = load(grey_jpeg());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(desc(t).Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(t->GetLevelCount(), 4u);
    // 158 is 0x9E, copied to all three colour channels. A flat picture averages to itself, so the
    // 1 x 1 level at the end of the chain must hold the same value.
    EXPECT_EQ(pixels(t, 0), std::vector<std::uint32_t>(64, 0xFF9E9E9E));
    EXPECT_EQ(pixels(t, 3), std::vector<std::uint32_t>(1, 0xFF9E9E9E));
    t->Release();
}

// DDS data arrive as stored, every level, in the file's own format.
TEST_F(D3DXTexture, DdsLevelsAreCopiedAsStored) {
    struct Case {
        DdsFormat writer;
        D3DFORMAT format;
    };
    const Case cases[] = {
        {DdsFormat::A8R8G8B8, D3DFMT_A8R8G8B8}, {DdsFormat::X8R8G8B8, D3DFMT_X8R8G8B8},
        {DdsFormat::R5G6B5, D3DFMT_R5G6B5},     {DdsFormat::DXT1, D3DFMT_DXT1},
        {DdsFormat::DXT3, D3DFMT_DXT3},         {DdsFormat::DXT5, D3DFMT_DXT5},
    };
    Image image = gradient(8);
    // Pixel 9 is (1, 1). Giving it alpha 0x40 before the chain is built means the formats with
    // alpha have something other than opaque to carry, in the smaller levels too.
    image.pixels[9] = 0x40FF00FF;
    const auto chain = datagen::mip_chain(image);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.writer));
        const Bytes file = bytes_of(datagen::dds_file(c.writer, chain));
        // As the texture manager loads it: the header's mip count as level count.
        IDirect3DTexture9* t = nullptr;
        // Offset 28 is the low byte of the header's mip count, enough for these short chains. An 8
        // x 8 picture has levels of 8, 4, 2 and 1, so it is 4 here.
        ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, file.data(), UINT(file.size()), D3DX_DEFAULT,
                                                      D3DX_DEFAULT, file[28], 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                      D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &t),
                  D3D_OK);
        EXPECT_EQ(desc(t).Format, c.format);
        ASSERT_EQ(t->GetLevelCount(), 4u);
        for (UINT level = 0; level < 4; level++) {
            const std::string want = datagen::dds_level_bytes(c.writer, chain[level]);
            const UINT side = 8 >> level;
            const bool block = c.format == D3DFMT_DXT1 || c.format == D3DFMT_DXT3 || c.format == D3DFMT_DXT5;
            // A block format stores one row per 4 pixel rows, rounded up: sides 8, 4, 2 and 1 give
            // 2, 1, 1 and 1 rows. Dividing the level's size by that gives the row length, for
            // example 32 / 2 = 16 bytes for the top DXT1 level.
            const UINT rows = block ? (side + 3) / 4 : side;
            EXPECT_EQ(texture_level_bytes(t, level, want.size() / rows, rows), want) << "level " << level;
        }
        t->Release();
    }

    // Mip count 0 in the header means one level; the plain call then builds
    // the rest of an uncompressed chain and keeps a compressed one as it is.
    const Bytes single = bytes_of(datagen::dds_file(DdsFormat::A8R8G8B8, {image}));
    // Guards the premise of what follows: the writer stores 0, not 1, for a lone level. If it
    // changed, the checks below would no longer cover a zero count.
    ASSERT_EQ(single[28], 0);
    IDirect3DTexture9* t = nullptr;
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, single.data(), UINT(single.size()), D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 0, &info, nullptr, &t),
              D3D_OK);
    EXPECT_EQ(t->GetLevelCount(), 1u);
    EXPECT_EQ(info.MipLevels, 1u);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_DDS);
    t->Release();
    t = load(single);
    EXPECT_EQ(t->GetLevelCount(), 4u);
    EXPECT_EQ(pixels(t, 3)[0], datagen::mip_chain(image)[3].pixels[0]);
    t->Release();
    t = load(bytes_of(datagen::dds_file(DdsFormat::DXT1, {image})));
    EXPECT_EQ(t->GetLevelCount(), 1u);
    t->Release();
}

TEST_F(D3DXTexture, CubeMapsFromDdsAndFlatImages) {
    // Each face has its own colour, so two faces stored in the wrong order give a mismatch.
    const std::uint32_t colours[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    std::vector<std::vector<Image>> faces;
    for (std::uint32_t c : colours) faces.push_back(datagen::mip_chain(datagen::solid_image(4, 4, c)));
    for (DdsFormat format : {DdsFormat::DXT1, DdsFormat::A8R8G8B8}) {
        const std::string file = dir.write("SKY#3D#.DDS", datagen::dds_cube_file(format, faces));
        IDirect3DCubeTexture9* cube = nullptr;
        ASSERT_EQ(
            D3DXCreateCubeTextureFromFileExA(device, file.c_str(), D3DX_DEFAULT, 3, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                             D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &cube),
            D3D_OK);
        ASSERT_EQ(cube->GetLevelCount(), 3u);
        for (UINT face = 0; face < 6; face++)
            for (UINT level = 0; level < 3; level++) {
                const std::string want = datagen::dds_level_bytes(format, faces[face][level]);
                // The levels have sides 4, 2 and 1. In DXT1 each of them is a single block and so
                // one row; in A8R8G8B8 the number of rows is the side itself.
                const UINT rows = format == DdsFormat::DXT1 ? 1 : 4 >> level;
                const auto f = D3DCUBEMAP_FACES(face);
                EXPECT_EQ(level_bytes([&](D3DLOCKED_RECT* r) { return cube->LockRect(f, level, r, nullptr, 0); },
                                      [&] { cube->UnlockRect(f, level); }, want.size() / rows, rows),
                          want)
                    << "face " << face << " level " << level;
            }
        cube->Release();
    }

    // A flat 2 x 1 image becomes a 2 x 2 cube, scaled, the same on every face.
    const Bytes tga = bytes_of(datagen::tga_file(Image{2, 1, {0xFF202020, 0xFF202020}}, 24, false));
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(D3DXCreateCubeTextureFromFileInMemory(device, tga.data(), UINT(tga.size()), &cube), D3D_OK);
    D3DSURFACE_DESC d{};
    cube->GetLevelDesc(0, &d);
    EXPECT_EQ(d.Width, 2u);
    EXPECT_EQ(d.Format, D3DFMT_X8R8G8B8);
    for (UINT face = 0; face < 6; face++) {
        const auto f = D3DCUBEMAP_FACES(face);
        const std::string got = level_bytes([&](D3DLOCKED_RECT* r) { return cube->LockRect(f, 0, r, nullptr, 0); },
                                            [&] { cube->UnlockRect(f, 0); }, 8, 2);
        EXPECT_EQ(got, std::string("\x20\x20\x20\xFF\x20\x20\x20\xFF\x20\x20\x20\xFF\x20\x20\x20\xFF", 16));
    }
    cube->Release();
}

// Every cut of every kind of file is refused, and nothing is created.
TEST_F(D3DXTexture, TruncatedFilesAreInvalidData) {
    struct Case {
        const char* name;
        Bytes file;
        std::vector<size_t> cuts;
    };
    std::vector<std::vector<Image>> faces(6, datagen::mip_chain(datagen::solid_image(4, 4, 0xFF123456)));
    // Cuts fall on and beside the borders of a file's parts. The raw TGA needs 18 + 3 * 2 * 4 = 42
    // bytes, so 41 is one short. The DXT1 chain is 128 + 32 + 3 * 8 = 184 bytes: 159 lacks the
    // last byte of level 0 and 183 the last byte of all. A cube face takes 64 + 16 + 4 = 84 bytes,
    // so those cuts leave no face, one face, or six less a byte. For the JPEG, 138 drops the
    // picture data and 139 just the end marker.
    const Case cases[] = {
        {"tga raw", bytes_of(datagen::tga_file(sample_image(true), 32, false)), {1, 17, 18, 30, 41}},
        {"tga rle", bytes_of(datagen::tga_file(gradient(8), 24, true)), {18, 19, 100}},
        {"bmp", bytes_of(datagen::bmp_file(sample_image(false), 24)), {1, 2, 25, 53, 54, 60, 65}},
        {"dds dxt1",
         bytes_of(datagen::dds_file(DdsFormat::DXT1, datagen::mip_chain(gradient(8)))),
         {4, 127, 128, 159, 183}},
        {"dds cube", bytes_of(datagen::dds_cube_file(DdsFormat::A8R8G8B8, faces)), {128, 128 + 84, 128 + 5 * 84 + 83}},
        {"jpeg", grey_jpeg(), {3, 20, 100, 138, 139, 140}},
    };
    for (const Case& c : cases) {
        for (size_t cut : c.cuts) {
            SCOPED_TRACE(std::string(c.name) + " cut to " + std::to_string(cut));
            ASSERT_LT(cut, c.file.size());
            const Bytes part(c.file.begin(), c.file.begin() + std::ptrdiff_t(cut));
            // Starts as a non-null dummy that is never followed, so the null check below proves
            // that a failing load clears the caller's pointer.
            IDirect3DTexture9* t = reinterpret_cast<IDirect3DTexture9*>(1);
            EXPECT_EQ(D3DXCreateTextureFromFileInMemory(device, part.data(), UINT(part.size()), &t),
                      D3DXERR_INVALIDDATA);
            EXPECT_EQ(t, nullptr);
            IDirect3DCubeTexture9* cube = nullptr;
            EXPECT_EQ(D3DXCreateCubeTextureFromFileInMemory(device, part.data(), UINT(part.size()), &cube),
                      D3DXERR_INVALIDDATA);
        }
        // The whole file is fine.
        IDirect3DTexture9* whole = load(c.file);
        if (whole) whole->Release();
    }
}

// The one-block JPEG claiming 16000 x 16000 pixels: its data end after the
// first block, so it is refused as soon as a row comes out damaged rather
// than after every row of the picture has been filled in (which took
// seconds and a gigabyte).
TEST_F(D3DXTexture, JpegClaimingAHugePictureIsRefusedAtOnce) {
    Bytes file = grey_jpeg();
    const std::uint8_t marker[] = {0xFF, 0xC0};
    // Finds the frame header by its marker. If the marker were missing, the search would return
    // the end of the file and the assertion below would stop the test before anything is written
    // out of range.
    const size_t sof =
        size_t(std::search(file.begin(), file.end(), std::begin(marker), std::end(marker)) - file.begin());
    ASSERT_LT(sof + 8, file.size());
    // Height and width are stored high byte first, at 5 and 7 bytes past the marker. 16000 is
    // 0x3E80, so each becomes 0x3E, 0x80.
    file[sof + 5] = file[sof + 7] = 16000 >> 8;
    file[sof + 6] = file[sof + 8] = 16000 & 0xFF;
    const auto start = std::chrono::steady_clock::now();
    IDirect3DTexture9* t = nullptr;
    EXPECT_EQ(D3DXCreateTextureFromFileInMemory(device, file.data(), UINT(file.size()), &t), D3DXERR_INVALIDDATA);
    EXPECT_EQ(t, nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// Headers whose numbers do not fit together are refused as well.
TEST_F(D3DXTexture, DamagedHeadersAreInvalidData) {
    // Works on its own copy, so each case starts from a good file and differs from it in a few
    // bytes; the refusal is then due to those bytes. Values go in one after another from offset
    // at.
    auto patched = [](std::string file, size_t at, std::initializer_list<int> values) {
        for (int v : values) file[at++] = char(v);
        return bytes_of(file);
    };
    const std::string dds = datagen::dds_file(DdsFormat::DXT5, datagen::mip_chain(gradient(8)));
    const std::string tga = datagen::tga_file(sample_image(false), 24, false);
    const std::string bmp = datagen::bmp_file(sample_image(false), 24);
    std::vector<std::vector<Image>> faces(6, {datagen::solid_image(4, 4, 0xFF000000)});
    const std::string cube = datagen::dds_cube_file(DdsFormat::DXT1, faces);
    struct Case {
        const char* name;
        Bytes file;
    };
    // An 8 x 8 chain has 4 levels, so a count of 5 is too many. In the cube's byte 113, 0xFE would
    // mark a cube with six faces, and 0xDE clears one face bit. The run-length packet 0x82 asks
    // for 3 pixels in a 2 x 1 picture. Its string needs the explicit length 22 because it holds
    // zero bytes. The negative BMP width is -3, right in size but not in sign. The gapped mask is
    // 0x0F0F, two groups of bits with a hole between them.
    const Case cases[] = {
        {"dds header size", patched(dds, 4, {100})},
        {"dds zero width", patched(dds, 16, {0})},
        {"dds mip count beyond the chain", patched(dds, 28, {5})},
        {"dds unknown four-character code", patched(dds, 84, {'D', 'X', 'T', '9'})},
        {"dds huge width", patched(dds, 16, {0, 0, 0, 1})},
        {"dds volume", patched(dds, 112, {0, 0, 0x20})},
        {"dds cube without a face", patched(cube, 113, {0xDE})},
        {"tga image type", patched(tga, 2, {5})},
        {"tga zero height", patched(tga, 14, {0, 0})},
        {"tga pixel depth", patched(tga, 16, {12})},
        {"tga taller than its data", patched(tga, 14, {3})},
        {"tga rle packet past the image",
         bytes_of(std::string("\0\0\x0A\0\0\0\0\0\0\0\0\0\x02\0\x01\0\x18\0\x82\1\2\3", 22))},
        {"tga palette index outside", bytes({0, 1, 1, 0, 0, 1, 0, 24, 0, 0, 0, 0, 1, 0, 1, 0, 8, 0, 1, 2, 3, 1})},
        {"bmp info size", patched(bmp, 14, {20})},
        {"bmp negative width", patched(bmp, 18, {0xFD, 0xFF, 0xFF, 0xFF})},
        {"bmp run-length compression", patched(bmp, 30, {1})},
        {"bmp pixel offset past the end", patched(bmp, 10, {0xFF, 0xFF})},
        {"bmp gapped bit mask",
         bytes({'B', 'M', 0, 0, 0,  0, 0,    0,    0, 0, 66, 0,    0, 0, 40, 0, 0,    0, 1, 0, 0, 0, 1, 0,
                0,   0,   1, 0, 32, 0, 3,    0,    0, 0, 4,  0,    0, 0, 0,  0, 0,    0, 0, 0, 0, 0, 0, 0,
                0,   0,   0, 0, 0,  0, 0x0F, 0x0F, 0, 0, 0,  0xFF, 0, 0, 0,  0, 0xFF, 0, 1, 2, 3, 4})},
        {"bmp palette index outside",
         bytes({'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 58, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 8, 0, 0,
                0,   0,   0, 0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  1, 0, 0, 0, 0, 0, 0, 0, 9, 9, 9, 0, 1, 0, 0, 0})},
        {"jpeg without frame", bytes({0xFF, 0xD8, 0xFF, 0xD9})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IDirect3DTexture9* t = nullptr;
        EXPECT_EQ(D3DXCreateTextureFromFileInMemory(device, c.file.data(), UINT(c.file.size()), &t),
                  D3DXERR_INVALIDDATA);
        EXPECT_EQ(t, nullptr);
    }

    IDirect3DTexture9* t = nullptr;
    // A missing file gives the same code as a damaged one. Null data is a mistake in the call, not
    // in a file, so it gets D3DERR_INVALIDCALL instead.
    EXPECT_EQ(D3DXCreateTextureFromFileA(device, dir.file("MISSING.TGA").c_str(), &t), D3DXERR_INVALIDDATA);
    EXPECT_EQ(D3DXCreateTextureFromFileInMemory(device, nullptr, 10, &t), D3DERR_INVALIDCALL);
}

TEST_F(D3DXTexture, RequirementsFollowTheDevice) {
    struct Case {
        UINT width, height, levels;
        DWORD usage;
        D3DFORMAT format;
        D3DPOOL pool;
        UINT want_width, want_height, want_levels;
        D3DFORMAT want_format;
    };
    // The first seven columns go in and the last four must come out. Default sizes become 256,
    // with 9 levels. 100 x 60 grows to 128 x 64 when a mip chain is wanted but stays as it is with
    // one level. 20 levels are cut to the 7 that a side of 64 allows, and 8192 is cut to 4096.
    // DXT1 sides round up to whole blocks, 6 to 8. A format the device lacks for that use is
    // replaced: P8 by one with alpha, R3G3B2 by one without.
    const Case cases[] = {
        {D3DX_DEFAULT, D3DX_DEFAULT, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, 256, 256, 9, D3DFMT_A8R8G8B8},
        {100, 60, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, 128, 64, 8, D3DFMT_X8R8G8B8},
        {100, 60, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, 100, 60, 1, D3DFMT_X8R8G8B8},
        {64, D3DX_DEFAULT, 20, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, 64, 64, 7, D3DFMT_R5G6B5},
        {8192, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 4096, 16, 1, D3DFMT_A8R8G8B8},
        {6, 6, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, 8, 8, 1, D3DFMT_DXT1},
        {256, 256, 1, D3DUSAGE_RENDERTARGET, D3DFMT_G16R16, D3DPOOL_DEFAULT, 256, 256, 1, D3DFMT_G16R16},
        {32, 32, 1, 0, D3DFMT_P8, D3DPOOL_MANAGED, 32, 32, 1, D3DFMT_A8R8G8B8},
        {32, 32, 1, 0, D3DFMT_R3G3B2, D3DPOOL_MANAGED, 32, 32, 1, D3DFMT_X8R8G8B8},
        {32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_DXT1, D3DPOOL_DEFAULT, 32, 32, 1, D3DFMT_A8R8G8B8},
    };
    for (const Case& c : cases) {
        // The call writes its answers over its arguments, so it works on copies and the case keeps
        // the request for the comparison.
        UINT w = c.width, h = c.height, levels = c.levels;
        D3DFORMAT format = c.format;
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " format " + std::to_string(format));
        ASSERT_EQ(D3DXCheckTextureRequirements(device, &w, &h, &levels, c.usage, &format, c.pool), D3D_OK);
        EXPECT_EQ(w, c.want_width);
        EXPECT_EQ(h, c.want_height);
        EXPECT_EQ(levels, c.want_levels);
        EXPECT_EQ(format, c.want_format);
    }
    // Unlike the colour formats above, a depth format gets no replacement: the call fails. Size
    // and level pointers may be null when a caller asks about the format alone.
    D3DFORMAT depth = D3DFMT_D24X4S4;
    EXPECT_EQ(
        D3DXCheckTextureRequirements(device, nullptr, nullptr, nullptr, D3DUSAGE_DEPTHSTENCIL, &depth, D3DPOOL_DEFAULT),
        D3DERR_NOTAVAILABLE);

    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(D3DXCreateTexture(device, 16, 16, 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, &t), D3D_OK);
    EXPECT_EQ(desc(t).Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(t->GetLevelCount(), 5u);
    t->Release();
    // The cube of the environment maps asks for R8G8B8, which cubes cannot have.
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(D3DXCreateCubeTexture(device, 64, 1, 0, D3DFMT_R8G8B8, D3DPOOL_MANAGED, &cube), D3D_OK);
    D3DSURFACE_DESC d{};
    cube->GetLevelDesc(0, &d);
    EXPECT_EQ(d.Format, D3DFMT_X8R8G8B8);
    cube->Release();
}

TEST_F(D3DXTexture, ExplicitSizeFormatAndColourKey) {
    const Bytes tga =
        bytes_of(datagen::tga_file(Image{2, 2, {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000}}, 24, false));
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, tga.data(), UINT(tga.size()), 4, 4, 1, 0, D3DFMT_A8R8G8B8,
                                                  D3DPOOL_MANAGED, D3DX_FILTER_POINT, D3DX_DEFAULT, 0xFF000000, nullptr,
                                                  nullptr, &t),
              D3D_OK);
    // Point filtering doubles each source pixel into a 2 x 2 block, giving the four rows KKWW,
    // KKWW, WWKK, WWKK. The 24-bit file loads as opaque, so its black is 0xFF000000, equal to the
    // key with alpha included, and becomes 0 in all four channels.
    const std::uint32_t K = 0x00000000, W = 0xFFFFFFFF;
    EXPECT_EQ(pixels(t, 0), (std::vector<std::uint32_t>{K, K, W, W, K, K, W, W, W, W, K, K, W, W, K, K}));
    t->Release();

    // Conversion into a 16-bit format on the way in.
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, tga.data(), UINT(tga.size()), D3DX_DEFAULT, D3DX_DEFAULT, 1,
                                                  0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                  nullptr, nullptr, &t),
              D3D_OK);
    // Two bytes per pixel: black is 0x0000 and white 0xFFFF, in 2 rows of 4 bytes. The length 8 is
    // given because the text begins with a zero byte.
    EXPECT_EQ(texture_level_bytes(t, 0, 4, 2), std::string("\0\0\xFF\xFF\xFF\xFF\0\0", 8));
    t->Release();

    // A compressed file cannot be decompressed into another size.
    const Bytes dxt = bytes_of(datagen::dds_file(DdsFormat::DXT1, {gradient(8)}));
    EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, dxt.data(), UINT(dxt.size()), 16, 16, 1, 0, D3DFMT_UNKNOWN,
                                                  D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &t),
              D3DERR_NOTAVAILABLE);
}

TEST_F(D3DXTexture, DeviceFailuresPassThroughAndLeaveNothing) {
    const Bytes tga = bytes_of(datagen::tga_file(sample_image(false), 24, false));
    IDirect3DTexture9* t = nullptr;
    // The device's own error code must come back unchanged, not turned into D3DXERR_INVALIDDATA,
    // so that a caller can tell a full video memory from a bad file.
    plat::d3d_inject_failure(plat::D3DCall::CreateTexture, D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(D3DXCreateTextureFromFileInMemory(device, tga.data(), UINT(tga.size()), &t), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(t, nullptr);
    // A level that cannot be locked: the half-made texture is released. (A
    // BMP is decoded as it loads; a TGA only when first used.)
    const Bytes bmp = bytes_of(datagen::bmp_file(sample_image(false), 24));
    plat::d3d_inject_failure(plat::D3DCall::Texture_LockRect, D3DERR_INVALIDCALL, 1);
    EXPECT_EQ(D3DXCreateTextureFromFileInMemory(device, bmp.data(), UINT(bmp.size()), &t), D3DERR_INVALIDCALL);
    // A null pointer does not show that the half-made texture is gone; the live-object count in
    // TearDown does.
    EXPECT_EQ(t, nullptr);
}

// A TGA's pixels are decoded when a level is first locked, drawn or read
// back, not when the texture is made; the top level alone when it is what
// is asked for. In whatever order the levels are asked for, they hold what
// an immediate load makes (the BMP of the same picture).
TEST_F(D3DXTexture, APictureIsDecodedWhenFirstUsed) {
    constexpr DWORD kScreenTextured = 0x104;  // XYZRHW, one pair of coordinates
    const Image picture = gradient(8);
    const Bytes tga = bytes_of(datagen::tga_file(picture, 24, true));
    const Bytes bmp = bytes_of(datagen::bmp_file(picture, 24));
    IDirect3DTexture9* now = load(bmp);
    ASSERT_NE(now, nullptr);
    ASSERT_EQ(now->GetLevelCount(), 4u);
    // Looks straight at the implementation's bytes, since LockRect would itself start the
    // decoding. Zero bytes are a sound sign of an empty level because decoded pixels here have
    // 0xFF in their top byte.
    auto undecoded = [](IDirect3DTexture9* t, UINT level) {
        const plat::SurfaceImpl& s = *dynamic_cast<plat::TextureImpl*>(t)->levels[level];
        return s.deferred_from != nullptr && std::all_of(s.bytes.begin(), s.bytes.end(), [](BYTE b) { return b == 0; });
    };
    struct Case {
        const char* what;
        std::vector<UINT> order;  // levels locked one after another
    };
    const Case cases[] = {
        {"top level first", {0, 2, 1, 3}},
        {"a smaller level first", {2, 0, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IDirect3DTexture9* later = load(tga);
        ASSERT_NE(later, nullptr);
        for (UINT level = 0; level < 4; ++level) EXPECT_TRUE(undecoded(later, level)) << level;
        // Drawn on the headless device, which shows nothing: still not decoded.
        const float triangle[3][6] = {{0, 0, 0, 1, 0, 0}, {8, 0, 0, 1, 1, 0}, {0, 8, 0, 1, 0, 1}};
        IDirect3DVertexBuffer9* vertices = nullptr;
        ASSERT_EQ(device->CreateVertexBuffer(sizeof triangle, 0, kScreenTextured, D3DPOOL_MANAGED, &vertices, nullptr),
                  D3D_OK);
        void* data = nullptr;
        ASSERT_EQ(vertices->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, triangle, sizeof triangle);
        vertices->Unlock();
        device->SetTexture(0, later);
        device->SetFVF(kScreenTextured);
        // The stride is one row of the array, 24 bytes: four position values and two texture
        // coordinates.
        device->SetStreamSource(0, vertices, 0, sizeof triangle[0]);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);
        // Unbinds the texture and the vertex buffer, so that the device holds no reference which
        // would keep them alive after their Release.
        device->SetTexture(0, nullptr);
        device->SetStreamSource(0, nullptr, 0, 0);
        vertices->Release();
        EXPECT_TRUE(undecoded(later, 0));

        (void)pixels(later, c.order[0]);
        // The check covers just the order that starts with the top level. When level 2 is asked
        // for first, the test makes no claim about which other levels get filled along with it.
        if (c.order[0] == 0) {
            EXPECT_TRUE(undecoded(later, 1)) << "the smaller levels wait";
        }
        // Goes through the whole order, the first level a second time, so a level that was read
        // before the others were made must still hold the same pixels. After this loop each level
        // has been locked and the texture may keep no waiting picture.
        for (UINT level : c.order) EXPECT_EQ(pixels(later, level), pixels(now, level)) << "level " << level;
        EXPECT_EQ(dynamic_cast<plat::TextureImpl*>(later)->deferred, nullptr);
        later->Release();
    }
    now->Release();
}

// A picture loaded from a file on disk keeps no copy of the file while it
// waits: its first use reads the file again and makes what an immediate load
// makes, the alpha mask included. A file changed or gone since then leaves
// the levels empty rather than made from other bytes.
TEST_F(D3DXTexture, AWaitingPictureReadsItsFileAgain) {
    const Image picture = gradient(8);
    const std::string tga = datagen::tga_file(picture, 32, true);
    // The reference comes from memory, so what happens to the file on disk cannot change it. The
    // byte vector is gone when this statement ends, which means the texture cannot lean on the
    // caller's buffer either.
    IDirect3DTexture9* now = load(bytes_of(tga));
    ASSERT_NE(now, nullptr);
    enum Then { KEPT, REWRITTEN, REMOVED };
    struct Case {
        const char* what;
        Then then;
        bool alpha_first;  // the alpha mask read before the pixels
    };
    const Case cases[] = {
        {"file kept, pixels first", KEPT, false},
        {"file kept, alpha mask first", KEPT, true},
        {"file rewritten", REWRITTEN, false},
        {"file removed", REMOVED, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew for each case, because a case may replace or remove the file.
        const std::string path = dir.write("WAIT.TGA", tga);
        IDirect3DTexture9* later = nullptr;
        ASSERT_EQ(D3DXCreateTextureFromFileA(device, path.c_str(), &later), D3D_OK);
        auto* impl = dynamic_cast<plat::TextureImpl*>(later);
        ASSERT_NE(impl->deferred, nullptr) << "the picture waits";
        // The replacement is a well-formed TGA of another size. It would decode without complaint,
        // so the levels stay empty only if the change is noticed.
        if (c.then == REWRITTEN) dir.write("WAIT.TGA", datagen::tga_file(gradient(4), 32, true));
        if (c.then == REMOVED) std::remove(path.c_str());
        if (c.alpha_first) {
            // One byte per pixel of the 8 x 8 top level, with a pitch of 8. The result of the call
            // is checked only when the file was kept; after a removal it is just made before the
            // pixels are read.
            std::vector<BYTE> mask(64, 7), expected(64, 7);
            const HRESULT hr = plat::texture_alpha_mask(later, mask.data(), 8);
            if (c.then == KEPT) {
                ASSERT_EQ(hr, D3D_OK);
                ASSERT_EQ(plat::texture_alpha_mask(now, expected.data(), 8), D3D_OK);
                EXPECT_EQ(mask, expected);
                EXPECT_NE(impl->deferred, nullptr) << "still waiting after the mask";
            }
        }
        // An empty level reads as 0 in each pixel, alpha included. The picture's own pixels have
        // alpha 0xFF, so even its black corner could not be mistaken for an empty one.
        for (UINT level = 0; level < 4; ++level) {
            const std::vector<std::uint32_t> got = pixels(later, level);
            if (c.then == KEPT)
                EXPECT_EQ(got, pixels(now, level)) << "level " << level;
            else
                EXPECT_TRUE(std::all_of(got.begin(), got.end(), [](std::uint32_t p) { return p == 0; }))
                    << "level " << level;
        }
        // Holds for a changed or missing file too: after the levels have been asked for, nothing
        // is left waiting, whether or not the pixels could be made.
        EXPECT_EQ(impl->deferred, nullptr);
        later->Release();
    }
    now->Release();
}

// A texture's alpha mask says which top-level pixels keep alpha in the
// level's format. Read from a picture not decoded yet, it leaves the picture
// undecoded; read from a level that holds its pixels (or a picture fitted to
// its level), it says the same.
TEST_F(D3DXTexture, AlphaMaskOfAPictureNotDecodedYet) {
    constexpr std::uint32_t kKey = 0xFF00FF00;
    // Row 0 steps through the alphas each format cuts at; row 1 is two runs.
    const std::uint32_t alphas[2][8] = {{0x00, 0x01, 0x0F, 0x10, 0x7F, 0x80, 0xFF, 0xFF},
                                        {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}};
    // The colour is the same throughout, so the mask can differ by alpha alone. In the 8-wide
    // picture the last pixel of row 0 becomes the key colour with alpha 0xFF: it counts as kept
    // unless a key is set. The 6-wide picture has no key pixel.
    auto picture = [&](int width) {
        Image image{width, 2, {}};
        for (int y = 0; y < 2; y++)
            for (int x = 0; x < width; x++) image.pixels.push_back(alphas[y][x] << 24 | 0x336699u);
        if (width == 8) image.pixels[7] = kKey;  // row 0's last pixel
        return image;
    };
    using Mask = std::vector<BYTE>;
    const Mask runs = {0, 0, 0, 0, 1, 1, 1, 1};
    // Adds row 1, whose alphas are 0x00 or 0xFF and therefore give the same mask in each format
    // that has alpha. The cases pass row 0 alone.
    auto rows = [&](Mask top) {
        top.insert(top.end(), runs.begin(), runs.end());
        return top;
    };
    struct Case {
        const char* what;
        std::string file;
        D3DFORMAT format;
        D3DCOLOR key;
        Mask expected;
        bool deferred;  // read without decoding the picture
    };
    // The expected row 0 follows from the alpha bits a format keeps. Eight bits keep anything but
    // 0x00. Four bits drop the low half, so 0x0F becomes 0 and 0x10 becomes 1. One bit keeps the
    // top bit, so 0x7F is cut and 0x80 stays. With the key set, the last pixel turns to 0 despite
    // its alpha of 0xFF. Without alpha in the file or in the format, the mask is 1 throughout.
    const Case cases[] = {
        {"32-bit rle", datagen::tga_file(picture(8), 32, true), D3DFMT_UNKNOWN, 0, rows({0, 1, 1, 1, 1, 1, 1, 1}),
         true},
        {"32-bit top-down", datagen::tga_file(picture(8), 32, false, true), D3DFMT_UNKNOWN, 0,
         rows({0, 1, 1, 1, 1, 1, 1, 1}), true},
        {"4-bit alpha", datagen::tga_file(picture(8), 32, true), D3DFMT_A4R4G4B4, 0, rows({0, 0, 0, 1, 1, 1, 1, 1}),
         true},
        {"1-bit alpha", datagen::tga_file(picture(8), 32, false), D3DFMT_A1R5G5B5, 0, rows({0, 0, 0, 0, 0, 1, 1, 1}),
         true},
        {"colour key", datagen::tga_file(picture(8), 32, true), D3DFMT_UNKNOWN, kKey, rows({0, 1, 1, 1, 1, 1, 1, 0}),
         true},
        {"no alpha in the file", datagen::tga_file(picture(8), 24, true), D3DFMT_UNKNOWN, 0, Mask(16, 1), true},
        {"no alpha in the format", datagen::tga_file(picture(8), 32, true), D3DFMT_R5G6B5, 0, Mask(16, 1), true},
        // Six wide, fitted to eight by repeating the last column: the level tells.
        {"fitted", datagen::tga_file(picture(6), 32, true), D3DFMT_UNKNOWN, 0, rows({0, 1, 1, 1, 1, 1, 1, 1}), false},
        {"bmp, decoded as it loads (its fourth byte is no alpha)", datagen::bmp_file(picture(8), 32), D3DFMT_UNKNOWN, 0,
         Mask(16, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = bytes_of(c.file);
        IDirect3DTexture9* t = nullptr;
        ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, file.data(), UINT(file.size()), D3DX_DEFAULT,
                                                      D3DX_DEFAULT, 1, 0, c.format, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                      D3DX_DEFAULT, c.key, nullptr, nullptr, &t),
                  D3D_OK);
        const auto* level = dynamic_cast<plat::TextureImpl*>(t)->levels[0];
        ASSERT_EQ(desc(t).Width, 8u);
        constexpr UINT kPitch = 9;  // wider than the level: the byte past each row stays
        // Filled with 7, which is neither mask value, so a byte left unwritten inside a row, or
        // one written past its end, shows up.
        Mask mask(2 * kPitch, 7);
        ASSERT_EQ(plat::texture_alpha_mask(t, mask.data(), kPitch), D3D_OK);
        EXPECT_EQ(level->deferred_from != nullptr, c.deferred) << "the picture stays undecoded";
        Mask packed;
        for (UINT y = 0; y < 2; y++) {
            EXPECT_EQ(mask[y * kPitch + 8], 7);
            packed.insert(packed.end(), mask.begin() + y * kPitch, mask.begin() + y * kPitch + 8);
        }
        EXPECT_EQ(packed, c.expected);

        // Once the level holds its pixels, they tell the same.
        (void)texture_level_bytes(t, 0, 1, 1);
        ASSERT_EQ(level->deferred_from, nullptr);
        Mask from_level(16, 7);
        ASSERT_EQ(plat::texture_alpha_mask(t, from_level.data(), 8), D3D_OK);
        EXPECT_EQ(from_level, c.expected);
        t->Release();
    }

    IDirect3DTexture9* t = load(bytes_of(datagen::tga_file(picture(8), 32, true)));
    Mask mask(16);
    EXPECT_EQ(plat::texture_alpha_mask(nullptr, mask.data(), 8), D3DERR_INVALIDCALL);
    EXPECT_EQ(plat::texture_alpha_mask(t, nullptr, 8), D3DERR_INVALIDCALL);
    EXPECT_EQ(plat::texture_alpha_mask(t, mask.data(), 7), D3DERR_INVALIDCALL) << "a pitch narrower than the level";
    t->Release();
}

// A TGA loads without being decoded only when decoding it is sure to work:
// every cut of a file loads exactly when the reader takes it.
TEST_F(D3DXTexture, ACutPictureIsRefusedAsItLoads) {
    // One run-length file and one raw file, because the length a file needs is found differently:
    // for a raw file it follows from the header, for a run-length file from its packets.
    for (const std::string& file :
         {datagen::tga_file(gradient(8), 32, true), datagen::tga_file(gradient(8), 24, false)}) {
        for (std::size_t size = 1; size < file.size(); ++size) {
            SCOPED_TRACE(size);
            const auto* data = reinterpret_cast<const std::uint8_t*>(file.data());
            plat::d3dx::Picture picture;
            // The reader itself says what to expect, so the test needs no list of good lengths. A
            // loaded texture is released without being locked, so the load's own return value has
            // to be right before any decoding.
            const bool readable = plat::d3dx::decode_tga(data, size, picture);
            IDirect3DTexture9* t = nullptr;
            EXPECT_EQ(D3DXCreateTextureFromFileInMemory(device, data, UINT(size), &t),
                      readable ? D3D_OK : D3DXERR_INVALIDDATA);
            if (t) t->Release();
        }
    }
}

// A saved surface is a 24-bit bottom-up BMP (header checked byte by byte)
// that loads back with the same colours.
TEST_F(D3DXTexture, SavedBmpLoadsBack) {
    IDirect3DTexture9* t = nullptr;
    // One level is asked for so that the size stays 3 x 2; a full chain would widen it to 4 x 2.
    ASSERT_EQ(D3DXCreateTexture(device, 3, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
    const Image src = sample_image(true);
    // Copied row by row, 3 pixels of 4 bytes, because the pitch may be more than 12.
    for (int y = 0; y < 2; y++)
        std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch, &src.pixels[size_t(y) * 3], 12);
    t->UnlockRect(0);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(t->GetSurfaceLevel(0, &surface), D3D_OK);

    const std::string path = dir.file("KQ00.BMP");
    ASSERT_EQ(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_BMP, surface, nullptr, nullptr), D3D_OK);
    const std::string file = TempDir::read(path);
    // The size 78 is 54 header bytes plus two rows of 9 bytes padded to 12, and the 24 near the
    // end is the size of the pixels alone. The comparison covers 38 bytes; the last 16 bytes of
    // the header are left unchecked.
    const Bytes header = bytes({'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0,  54, 0, 0, 0, 40, 0,  0, 0, 3,
                                0,   0,   0,  2, 0, 0, 0, 1, 0, 24, 0,  0, 0, 0, 0,  24, 0, 0, 0});
    ASSERT_EQ(file.size(), 78u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 38), header);
    // Bottom row first, alpha dropped, rows padded to 12 bytes.
    EXPECT_EQ(file.substr(54, 12), std::string("\xC0\xB0\xA0\xF0\xE0\xD0\x0C\x0B\x0A\0\0\0", 12));

    IDirect3DTexture9* back = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileA(device, path.c_str(), &back), D3D_OK);
    const std::vector<std::uint32_t> got = pixels(back, 0);
    // The file loads back into a 4 x 2 texture, hence the row step of 4 with 3 columns compared.
    // The OR sets alpha to 0xFF, because the pixel that had 0x80 lost it in the 24-bit file.
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++) EXPECT_EQ(got[size_t(y) * 4 + size_t(x)], src.at(x, y) | 0xFF000000u);
    back->Release();

    // Right and bottom are exclusive, so this takes columns 1 and 2 of row 1: 6 bytes of pixels
    // padded to 8.
    const RECT part{1, 1, 3, 2};
    ASSERT_EQ(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_BMP, surface, nullptr, &part), D3D_OK);
    EXPECT_EQ(TempDir::read(path).substr(54), std::string("\xF0\xE0\xD0\x0C\x0B\x0A\0\0", 8));

    // Its right edge of 4 is past the surface's width of 3. The call is refused, not clipped to
    // what exists.
    const RECT outside{0, 0, 4, 1};
    EXPECT_EQ(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_BMP, surface, nullptr, &outside), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_JPG, surface, nullptr, nullptr), D3DERR_INVALIDCALL);
    // A file that cannot be written gives E_FAIL, apart from the D3DERR_INVALIDCALL used above for
    // arguments that are wrong in themselves.
    EXPECT_EQ(
        D3DXSaveSurfaceToFileA(dir.file("NO_SUCH_FOLDER/KQ01.BMP").c_str(), D3DXIFF_BMP, surface, nullptr, nullptr),
        E_FAIL);
    surface->Release();
    t->Release();
}

// A thumbnail is saved from a render target, which cannot be locked.
TEST_F(D3DXTexture, RenderTargetSaves) {
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(D3DXCreateTexture(device, 2, 2, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target),
              D3D_OK);
    IDirect3DSurface9 *surface = nullptr, *old = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
    // GetRenderTarget hands out a reference, so old must be released once it is bound again.
    // Binding it back also takes this test's surface off the device before it is saved and freed.
    ASSERT_EQ(device->GetRenderTarget(0, &old), D3D_OK);
    ASSERT_EQ(device->SetRenderTarget(0, surface), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0), D3D_OK);
    device->SetRenderTarget(0, old);
    old->Release();

    const std::string path = dir.file("THUMB.BMP");
    ASSERT_EQ(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_BMP, surface, nullptr, nullptr), D3D_OK);
    // The colour 0xFF336699 is stored as 99 66 33, blue first. Two pixels are 6 bytes, padded to
    // 8, for each of the 2 rows.
    EXPECT_EQ(TempDir::read(path).substr(54),
              std::string("\x99\x66\x33\x99\x66\x33\0\0\x99\x66\x33\x99\x66\x33\0\0", 16));
    surface->Release();
    target->Release();
}

}  // namespace

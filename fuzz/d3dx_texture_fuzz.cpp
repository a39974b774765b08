// The texture file readers behind the D3DX texture calls (DDS with DXT
// blocks, mip chains and cube maps, TGA, BMP, JPEG) on the headless device.
// Byte 0 picks the call and the sizes asked for; the rest is the file.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/d3d9.h"
#include "platform/d3dx9.h"
#include "tools/datagen/texture_writer.h"

namespace {

// A baseline grey 8 x 8 JPEG made by hand: one DC code, end of block.
std::string grey_jpeg() {
    // The brace list and the counted append keep the zero bytes inside the string. Built from a
    // plain C string, it would end at the first of them.
    std::string j = {'\xFF', '\xD8', '\xFF', '\xDB', 0x00, 0x43, 0x00, 16};
    j.append(63, '\1');
    const unsigned char rest[] = {0xFF, 0xC0, 0x00, 0x0B, 8,    0x00, 8, 0x00, 8,    1,    1,    0x11, 0,    0xFF,
                                  0xC4, 0x00, 0x14, 0x00, 1,    0,    0, 0,    0,    0,    0,    0,    0,    0,
                                  0,    0,    0,    0,    0,    0,    4, 0xFF, 0xC4, 0x00, 0x14, 0x10, 1,    0,
                                  0,    0,    0,    0,    0,    0,    0, 0,    0,    0,    0,    0,    0,    0,
                                  0,    0xFF, 0xDA, 0x00, 0x08, 1,    1, 0x00, 0,    63,   0,    0x7B, 0xFF, 0xD9};
    // sizeof gives the full length, because the table holds zeros that a search for a terminator
    // would stop at.
    j.append(reinterpret_cast<const char*>(rest), sizeof rest);
    return j;
}

// Pixels go in row by row, each a function of its place so that misplaced texels differ: x = 2, y
// = 1 gives 0x30000000 | 80 << 16 | 30 << 8 | 3 = 0x30501E03. The alpha varies too, which gives
// the formats with alpha something to store.
datagen::Image picture(int w, int h) {
    datagen::Image image{w, h, {}};
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            image.pixels.push_back(0x10000000u * uint32_t((x + y) % 16) | uint32_t(x * 40) << 16 |
                                   uint32_t(y * 30) << 8 | uint32_t(x ^ y));
    return image;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    fuzz::headless_device();
    using namespace datagen;
    const Image small = picture(5, 3), square = picture(8, 8);
    std::vector<std::string> files = {tga_file(small, 24, false), tga_file(small, 32, true, true), bmp_file(small, 24),
                                      bmp_file(small, 32), grey_jpeg()};
    for (DdsFormat f : {DdsFormat::A8R8G8B8, DdsFormat::X8R8G8B8, DdsFormat::R5G6B5, DdsFormat::DXT1, DdsFormat::DXT3,
                        DdsFormat::DXT5}) {
        files.push_back(dds_file(f, mip_chain(square)));
        // One level of 6 x 5, so neither side is a multiple of the 4 x 4 DXT block and the last
        // blocks are only partly covered.
        files.push_back(dds_file(f, {picture(6, 5)}));
    }
    const std::vector<Image> face = mip_chain(picture(4, 4));
    // The two cube files must stay last in the list: the seed loop finds them by their place from
    // the end.
    files.push_back(dds_cube_file(DdsFormat::DXT1, {face, face, face, face, face, face}));
    files.push_back(dds_cube_file(DdsFormat::A8R8G8B8, {face, face, face, face, face, face}));
    std::vector<std::string> seeds;
    // There are 19 files. The first 17 take the four calls in turn, so flat pictures reach the
    // cube calls as well; numbers 17 and 18 get 2, the plain cube call. The upper bits of these
    // mode bytes are zero, so the seeds ask for default sizes.
    for (size_t i = 0; i < files.size(); i++)
        seeds.push_back(std::string(1, char(i < files.size() - 2 ? i % 4 : 2)) + files[i]);
    fuzz::setup(argc, argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t mode = data[0];
    // An exact copy, so a read past the file shows.
    std::vector<uint8_t> file(data + 1, data + size);
    const UINT n = UINT(file.size());
    // An empty file goes in as a null pointer with length 0, since data() of an empty vector may
    // or may not be null.
    const void* bytes = file.empty() ? nullptr : file.data();
    IDirect3DDevice9* dev = fuzz::headless_device();
    fuzz::attempt([&] {
        // The high four bits give the side: 0 leaves it to D3DX, 1 to 15 give 3 to 45. A multiple
        // of three is never a power of two, so an explicit side always tests sizes that need
        // rounding or scaling. Mode 0x51 is call 1 with side 15.
        const UINT side = (mode >> 4) ? UINT(mode >> 4) * 3 : D3DX_DEFAULT;
        switch (mode & 3) {
        case 0: {
            IDirect3DTexture9* t = nullptr;
            if (D3DXCreateTextureFromFileInMemory(dev, bytes, n, &t) == D3D_OK && t) t->Release();
            break;
        }
        case 1: {
            IDirect3DTexture9* t = nullptr;
            D3DXIMAGE_INFO info{};
            // Bit 2 turns on the colour key, opaque black; a key of 0 means none.
            const D3DCOLOR key = (mode & 4) ? 0xFF000000u : 0;
            const D3DFORMAT format = (mode & 8) ? D3DFMT_A8R8G8B8 : D3DFMT_UNKNOWN;
            if (D3DXCreateTextureFromFileInMemoryEx(dev, bytes, n, side, side, D3DX_DEFAULT, 0, format, D3DPOOL_MANAGED,
                                                    D3DX_DEFAULT, D3DX_DEFAULT, key, &info, nullptr, &t) == D3D_OK &&
                t)
                t->Release();
            break;
        }
        case 2: {
            IDirect3DCubeTexture9* t = nullptr;
            if (D3DXCreateCubeTextureFromFileInMemory(dev, bytes, n, &t) == D3D_OK && t) t->Release();
            break;
        }
        case 3: {
            IDirect3DCubeTexture9* t = nullptr;
            D3DXIMAGE_INFO info{};
            // Faces are square, so a single side is passed. Bits 2 and 3 of the mode have no
            // effect here.
            if (D3DXCreateCubeTextureFromFileInMemoryEx(dev, bytes, n, side, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                                        D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, &info, nullptr,
                                                        &t) == D3D_OK &&
                t)
                t->Release();
            break;
        }
        }
    });
    return 0;
}

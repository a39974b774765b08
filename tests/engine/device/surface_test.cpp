/*
 * Tests surfaces, the display format and palettes on the headless device: locking, pixel access,
 * image drawing, bitmap output and the maps from palette index to pixel value. A drawing test
 * initialises display_format, creates and locks a Surface, draws an image through a colour table
 * or a ready map, and reads pixels back. The pixel format is global: display_format.init and
 * drawing with colours change it, and encode_rgb_channels and the palette maps follow it, so the
 * order of calls decides the expected values.
 */
#include "engine/device/surface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/device/palette.h"
#include "engine/device/pixel_format.h"
#include "engine/device/pixel_rect.h"
#include "tests/engine/device/surface_fixture.h"
#include "tests/engine/device/texture_fixture.h"

namespace {

using SurfaceTest = texture_test::DeviceTest;

// A palette whose colour i is (i, 255 - i, i / 2).
std::vector<u8> ramp_colours() {
    std::vector<u8> c(768);
    for (int i = 0; i < 256; i++) {
        c[i * 3] = u8(i);
        c[i * 3 + 1] = u8(255 - i);
        c[i * 3 + 2] = u8(i / 2);
    }
    return c;
}

// Builds the block the drawers read: width and height as 16-bit values, then the codes. The number
// of codes is not held to w x h, because a packed image has a different length.
std::vector<u8> image(u16 w, u16 h, std::vector<u8> codes) {
    std::vector<u8> v(4);
    std::memcpy(v.data(), &w, 2);
    std::memcpy(v.data() + 2, &h, 2);
    v.insert(v.end(), codes.begin(), codes.end());
    return v;
}

// A 32-bit map whose entry i is 0x100 + i, so a drawn index is easy to read back.
std::vector<u32> index_map32() {
    std::vector<u32> m(256);
    for (int i = 0; i < 256; i++) m[i] = 0x100u + u32(i);
    return m;
}

}  // namespace

// init sets both its own format field and the global one. When the display mode cannot be read,
// both end up at format 3 instead of staying at 7.
TEST_F(SurfaceTest, DisplayFormatFromTheDevice) {
    ASSERT_EQ(display_format.init(sys3d.device), 1);
    EXPECT_TRUE(display_format.is_ready());
    EXPECT_EQ(display_format.format, 7);  // the headless desktop is X8R8G8B8
    EXPECT_EQ(get_pixel_format(), 7);
    display_format.release();
    EXPECT_FALSE(display_format.is_ready());
    EXPECT_EQ(display_format.device, nullptr);

    plat::d3d_inject_failure(plat::D3DCall::GetDisplayMode, D3DERR_INVALIDCALL);
    display_format.init(sys3d.device);
    EXPECT_EQ(display_format.format, 3);
    EXPECT_EQ(get_pixel_format(), 3);
    display_format.release();
}

// The file is an 8-byte header and 768 colour bytes, three per colour. A palette entry has four
// bytes and loading fills the first three, so the 99 put into the fourth survives.
TEST_F(SurfaceTest, PaletteFileLoads) {
    std::string bytes(8, 'H');
    std::vector<u8> c = ramp_colours();
    bytes.append(reinterpret_cast<const char*>(c.data()), c.size());
    tmp.write("RESOURCE/PAL_STD.RES", bytes);
    display_format.palette[7][3] = 99;
    ASSERT_EQ(display_format.load_palette("RESOURCE\\PAL_STD.RES"), 1);
    EXPECT_EQ(display_format.palette_loaded, 1);
    EXPECT_EQ(display_format.palette[7][0], 7);
    EXPECT_EQ(display_format.palette[7][1], 248);
    EXPECT_EQ(display_format.palette[7][2], 3);
    EXPECT_EQ(display_format.palette[7][3], 99);

    PaletteBuffer buffer("RESOURCE\\PAL_STD.RES");
    ASSERT_NE(buffer.table, nullptr);
    EXPECT_EQ(buffer.table[7 * 4 + 0], 7);
    EXPECT_EQ(buffer.table[7 * 4 + 2], 3);
    EXPECT_EQ(buffer.table[7 * 4 + 3], 0);

    // A missing palette ends the process with code 254. The death test makes the call in a child
    // process, so the test program itself goes on.
    EXPECT_EXIT(display_format.load_palette("RESOURCE\\MISSING.RES"), ::testing::ExitedWithCode(254), "MISSING.RES");
}

// Two nesting pairs are tested: suspend_lock and resume_lock give up a lock for a while, push_lock
// and pop_lock make sure of one for a while. The last call of a nest brings back the state its
// first call found.
TEST_F(SurfaceTest, LockStates) {
    Surface s;
    s.create(4, 2, 11);
    ASSERT_NE(s.surface, nullptr);
    EXPECT_EQ(s.owned, 1);
    EXPECT_EQ(s.width, 4);
    EXPECT_EQ(s.format, 11);
    EXPECT_EQ(s.bytes_per_pixel, 4);
    EXPECT_EQ(s.size_in_bytes(), 32);
    EXPECT_EQ(s.locked, 0);

    s.suspend_lock();
    s.suspend_lock();
    s.resume_lock();
    s.resume_lock();
    EXPECT_EQ(s.locked, 0);
    s.lock();
    ASSERT_NE(s.bits, nullptr);
    // This suspend unlocks. The inner pair changes nothing, and only the second resume, which
    // matches this call, locks again.
    s.suspend_lock();
    EXPECT_EQ(s.locked, 0);
    s.suspend_lock();
    s.resume_lock();
    EXPECT_EQ(s.locked, 0);
    s.resume_lock();
    EXPECT_EQ(s.locked, 1);
    EXPECT_EQ(s.lock_depth, 0);
    s.push_lock();
    s.pop_lock();
    EXPECT_EQ(s.locked, 1);
    s.unlock();
    s.push_lock();
    EXPECT_EQ(s.locked, 1);
    s.pop_lock();
    EXPECT_EQ(s.locked, 0);
    // A pop with nothing pushed leaves the state alone.
    s.pop_lock();
    EXPECT_EQ(s.lock_depth, 0);
    EXPECT_EQ(s.locked, 0);

    s.lock();
    s.bits += 4;
    s.reset_pixel_pointer();
    EXPECT_EQ(s.bits, s.lock_bits);

    // Replacing keeps the lock.
    IDirect3DSurface9* other = nullptr;
    ASSERT_EQ(sys3d.device->CreateOffscreenPlainSurface(8, 8, D3DFMT_R5G6B5, D3DPOOL_SCRATCH, &other, nullptr), D3D_OK);
    s.replace(other);
    // The test gives up its own reference at once, so s needs one of its own to stay usable. Size
    // and format come from the new surface: R5G6B5 is format 3.
    other->Release();
    EXPECT_EQ(s.locked, 1);
    EXPECT_EQ(s.width, 8);
    EXPECT_EQ(s.format, 3);
    s.release();
    EXPECT_EQ(s.surface, nullptr);
}

TEST_F(SurfaceTest, LockFailureIsFatal) {
    Surface s;
    s.create(4, 4, 11);
    // The failure is injected inside the statement, which runs in the child process, so it does
    // not reach later calls here. 8876086c is D3DERR_INVALIDCALL in hexadecimal.
    EXPECT_EXIT(
        {
            plat::d3d_inject_failure(plat::D3DCall::Surface_LockRect, D3DERR_INVALIDCALL);
            s.lock();
        },
        ::testing::ExitedWithCode(254), "Cannot lock surface 8876086c");
}

// Formats 11, 3 and 8 give pixels of 4, 2 and 1 bytes. A value that is too wide loses its high
// bytes when stored, so 0x1234F00D becomes 0xF00D in 16 bits.
TEST_F(SurfaceTest, PixelAccessBySize) {
    Surface s32, s16, s8;
    s32.create(4, 4, 11);
    s16.create(4, 4, 3);
    s8.create(4, 4, 8);
    for (Surface* s : {&s32, &s16, &s8}) s->lock();
    s32.put_pixel(1, 2, 0xAABBCCDDu);
    EXPECT_EQ(s32.get_pixel(1, 2), 0xAABBCCDDu);
    s16.put_pixel(3, 3, 0x1234F00Du);
    EXPECT_EQ(s16.get_pixel(3, 3), 0xF00Du);
    // Column 3 of a 2-byte surface starts at byte 6. Unlike get_pixel, which gives zeros above the
    // 16 bits, read_pixel extends the sign, so the two results for one pixel can differ.
    EXPECT_EQ(s16.read_pixel(s16.bits + 3 * s16.pitch + 6), 0xFFFFF00Du);  // sign-extended
    EXPECT_EQ(s8.bytes_per_pixel, 1);
    EXPECT_EQ(s8.get_pixel(0, 0), 0u);
    EXPECT_EQ(s8.pixel_store_routine(), &store_pixel8);
    EXPECT_EQ(s16.pixel_store_routine(), &store_pixel16);

    // Three-byte pixels through a hand-made surface memory.
    Surface s24;
    u8 mem[3 * 2] = {1, 2, 3, 4, 5, 6};
    s24.bits = mem;
    s24.pitch = 6;
    s24.bytes_per_pixel = 3;
    EXPECT_EQ(s24.get_pixel(1, 0), 0x060504u);
    s24.put_pixel(0, 0, 0xFF0A0B0Cu);
    EXPECT_EQ(mem[0], 0x0C);
    EXPECT_EQ(mem[2], 0x0A);
    EXPECT_EQ(mem[3], 4);  // the next pixel is untouched
    // mem is an array of this function, not memory from a device surface, so the pointer is taken
    // away before s24 is destroyed.
    s24.bits = nullptr;

    u8 buf[4] = {0, 0, 0, 0};
    EXPECT_EQ(store_pixel24(buf, 0x11223344u), buf);
    EXPECT_EQ(buf[2], 0x22);
    EXPECT_EQ(buf[3], 0);

    D3DGAMMARAMP ramp;
    for (int i = 0; i < 256; i++) ramp.red[i] = ramp.green[i] = ramp.blue[i] = WORD(i * 200);
    // Entry 100 is 100 x 200 = 20000, and its high byte is 20000 / 256 = 78. Channel 3 is none of
    // red, green and blue and gives -1.
    EXPECT_EQ(Surface::gamma_channel(&ramp, 0, 100), 78);
    EXPECT_EQ(Surface::gamma_channel(&ramp, 3, 100), -1);
}

// Filling leaves the global format at the display's 7, while drawing with colours switches it to
// the surface's 3 and leaves it there. The encode_rgb_channels values below rely on that switch.
TEST_F(SurfaceTest, FillAndDrawSwitchPixelFormats) {
    display_format.init(sys3d.device);  // 7
    Surface s;
    s.create(4, 4, 3);
    s.push_lock();
    s.fill_rect(0, 0, 3, 3, 0x1234);
    EXPECT_EQ(s.get_pixel(2, 2), 0x1234u);
    EXPECT_EQ(get_pixel_format(), 7);

    std::vector<u8> colours = ramp_colours();
    std::vector<u8> img = image(2, 1, {9, 255});
    s.draw_image(0, 0, as_image(img), colours.data(), nullptr, nullptr, nullptr);
    EXPECT_EQ(get_pixel_format(), 3);
    EXPECT_EQ(s.get_pixel(0, 0), encode_rgb_channels(9, 246, 4));
    EXPECT_EQ(s.get_pixel(1, 0), 0x1234u);  // index 255 left undrawn
    s.draw_image_opaque(0, 1, as_image(img), colours.data(), nullptr, nullptr, nullptr);
    EXPECT_EQ(s.get_pixel(1, 1), encode_rgb_channels(255, 0, 127));
    u8 rgb[3];
    s.decode_to_rgb(s.get_pixel(0, 0), rgb);
    EXPECT_EQ(rgb[0], 9 & 0xF8);
    s.pop_lock();
    display_format.release();
}

// The image is 1 2 255 over 4 5 6. Plain drawers leave the surface alone at index 255 and opaque
// ones draw it. A part is a rectangle with both ends included, and it keeps its distance from the
// image's corner: drawn at x = 2, column 1 lands on 3.
TEST_F(SurfaceTest, DrawersPlaceMirrorAndCut) {
    display_format.init(sys3d.device);
    Surface s;
    s.create(8, 4, 11);
    s.lock();
    std::vector<u32> map = index_map32();
    std::vector<u8> img = image(3, 2, {1, 2, 255, 4, 5, 6});
    auto clear = [&] { s.fill_rect(0, 0, 7, 3, 0); };
    auto at = [&](int x, int y) { return s.get_pixel(x, y); };

    clear();
    s.draw_image_mirrored(1, 1, as_image(img), nullptr, nullptr, nullptr, map.data());
    EXPECT_EQ(at(1, 1), 0u);  // image column 2 (index 255) lands on column 0 of the box
    EXPECT_EQ(at(2, 1), 0x102u);
    EXPECT_EQ(at(3, 1), 0x101u);
    EXPECT_EQ(at(1, 2), 0x106u);

    clear();
    s.draw_image_opaque_mirrored(0, 0, as_image(img), nullptr, nullptr, nullptr, map.data());
    EXPECT_EQ(at(0, 0), 0x1FFu);

    clear();
    s.draw_image_part(2, 0, as_image(img), {1, 1, 2, 1}, nullptr, nullptr, nullptr, map.data());
    EXPECT_EQ(at(2, 1), 0u);
    EXPECT_EQ(at(3, 1), 0x105u);
    EXPECT_EQ(at(4, 1), 0x106u);
    EXPECT_EQ(at(3, 0), 0u);

    // A mirrored rectangle of one column: x + left takes image column width - 1 - left.
    clear();
    s.draw_image_part_opaque_mirrored(0, 0, as_image(img), {0, 0, 0, 1}, nullptr, nullptr, nullptr, map.data());
    EXPECT_EQ(at(0, 0), 0x1FFu);
    EXPECT_EQ(at(0, 1), 0x106u);
    EXPECT_EQ(at(1, 0), 0u);
    clear();
    s.draw_image_part_mirrored(0, 0, as_image(img), {0, 0, 0, 1}, nullptr, nullptr, nullptr, map.data());
    // Mirrored, column 0 takes image column 2, whose top index is 255, so this drawer leaves the
    // 0. The next draw needs no clearing because it lands on column 2.
    EXPECT_EQ(at(0, 0), 0u);
    s.draw_image_part_opaque(0, 0, as_image(img), {2, 0, 2, 0}, nullptr, nullptr, nullptr, map.data());
    EXPECT_EQ(at(2, 0), 0x1FFu);

    // Nothing on a 1-byte surface, and nothing without any map or colours.
    Surface p8;
    p8.create(4, 4, 8);
    p8.lock();
    std::memset(p8.bits, 7, 4);
    p8.draw_image_opaque(0, 0, as_image(img), nullptr, nullptr, nullptr, map.data());
    EXPECT_EQ(p8.bits[0], 7);
    clear();
    s.draw_image_opaque(0, 0, as_image(img), nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(at(0, 0), 0u);
    display_format.release();
}

// A packed code such as 254 or 250 skips 256 minus itself, 2 or 6 pixels, and 248 takes its count
// from the next byte. A skip runs on across the row's end, so a drawer must carry the rest of it
// into the next row.
TEST_F(SurfaceTest, PackedImages) {
    display_format.init(sys3d.device);
    Surface s;
    s.create(4, 3, 11);
    s.lock();
    std::vector<u32> map = index_map32();
    auto at = [&](int x, int y) { return s.get_pixel(x, y); };

    // Row 0: 5, skip 2, 7. Row 1: 5, skip 6 (rest of row 1 and columns 0-2 of row 2), then 9.
    // A 248 with count 0 skips nothing.
    std::vector<u8> img = image(4, 3, {5, 254, 7, 5, 250, 248, 0, 9});
    s.fill_rect(0, 0, 3, 2, 0xEE);
    s.draw_packed_image(0, 0, as_image(img), nullptr, nullptr, nullptr, map.data());
    EXPECT_EQ(at(0, 0), 0x105u);
    EXPECT_EQ(at(1, 0), 0xEEu);
    EXPECT_EQ(at(2, 0), 0xEEu);
    EXPECT_EQ(at(3, 0), 0x107u);
    EXPECT_EQ(at(0, 1), 0x105u);
    EXPECT_EQ(at(3, 1), 0xEEu);
    EXPECT_EQ(at(2, 2), 0xEEu);
    EXPECT_EQ(at(3, 2), 0x109u);

    s.fill_rect(0, 0, 3, 2, 0xEE);
    s.draw_packed_image_mirrored(0, 0, as_image(img), nullptr, nullptr, nullptr, map.data());
    EXPECT_EQ(at(3, 0), 0x105u);
    EXPECT_EQ(at(0, 0), 0x107u);

    s.fill_rect(0, 0, 3, 2, 0xEE);
    // Only column 3 is wanted, yet the codes before it still have to be counted in every row, or 7
    // and 9 would be missed.
    s.draw_packed_image_part(0, 0, as_image(img), {3, 0, 3, 2}, nullptr, nullptr, nullptr, map.data());
    EXPECT_EQ(at(0, 0), 0xEEu);
    EXPECT_EQ(at(3, 0), 0x107u);
    EXPECT_EQ(at(3, 2), 0x109u);

    s.fill_rect(0, 0, 3, 2, 0xEE);
    s.draw_packed_image_part_mirrored(0, 0, as_image(img), {0, 0, 0, 2}, nullptr, nullptr, nullptr, map.data());
    EXPECT_EQ(at(0, 0), 0x107u);
    EXPECT_EQ(at(0, 2), 0x109u);
    EXPECT_EQ(at(3, 0), 0xEEu);
    display_format.release();
}

TEST_F(SurfaceTest, BitmapFile) {
    display_format.init(sys3d.device);
    Surface s;
    s.create(2, 1, 11);
    s.lock();
    s.put_pixel(0, 0, 0x00102030u);
    s.put_pixel(1, 0, 0x00FF8001u);
    s.unlock();
    ASSERT_EQ(s.write_bmp("shot.bmp"), 1);
    EXPECT_EQ(s.locked, 0);
    std::string f = TempDir::read(tmp.file("shot.bmp"));
    ASSERT_EQ(f.size(), 62u);
    // Two pixels take 6 bytes and bitmap rows are filled up to a multiple of 4, so the row is 8
    // bytes and the file 54 + 8 = 62.
    const unsigned char want_header[54] = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0,  54, 0, 0, 0, 40, 0, 0, 0, 2,
                                           0,   0,   0,  1, 0, 0, 0, 1, 0, 24, 0,  0, 0, 0, 0,  8, 0, 0, 0};
    EXPECT_EQ(std::memcmp(f.data(), want_header, 54), 0);
    // Blue, green, red per pixel through the (identity) gamma ramp, padded to 8 bytes.
    const unsigned char want_row[8] = {0x30, 0x20, 0x10, 0x01, 0x80, 0xFF, 0, 0};
    EXPECT_EQ(std::memcmp(f.data() + 54, want_row, 8), 0);
    display_format.release();
}

TEST_F(SurfaceTest, PaletteMaps) {
    display_format.init(sys3d.device);
    std::vector<u8> colours = ramp_colours();
    Palette argb(colours.data(), nullptr, nullptr, nullptr);
    EXPECT_EQ(argb.map32, nullptr);
    // Colour 255 gets alpha 0, while colours 0 and 10 get 0xFF. Below the alpha come red, green
    // and blue, so colour 10 is 0A F5 05.
    argb.build_argb(true);
    EXPECT_EQ(argb.map32[0], 0xFF00FF00u);
    EXPECT_EQ(argb.map32[10], 0xFF0AF505u);
    EXPECT_EQ(argb.map32[255] >> 24, 0u);

    Palette copy(argb);
    // The copy has its own map with the same values, so freeing or changing one palette need not
    // disturb the other's map.
    EXPECT_NE(copy.map32, argb.map32);
    EXPECT_EQ(copy.map32[10], argb.map32[10]);
    EXPECT_EQ(copy.map16, nullptr);
    Palette empty(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(empty.rgb, nullptr);

    Surface s16;
    s16.create(2, 2, 3);
    set_pixel_format(3);
    Palette p(colours.data(), &s16);
    ASSERT_NE(p.map16, nullptr);
    EXPECT_EQ(p.map32, nullptr);
    u16 first = p.map16[10];
    EXPECT_EQ(first, u16(encode_rgb_channels(10, 245, 5)));
    // An existing map is kept even after the pixel format changed...
    set_pixel_format(2);
    // build_map does nothing when the map exists, so after a format change the old pixel values
    // stay in use. replace builds it anew under the global format 2, although s16 was created with
    // format 3.
    p.build_map(&s16);
    EXPECT_EQ(p.map16[10], first);
    // ...until the palette is replaced.
    p.replace(colours.data(), &s16);
    EXPECT_EQ(p.map16[10], u16(encode_rgb_channels(10, 245, 5)));
    EXPECT_NE(p.map16[10], first);
    p.free();
    EXPECT_EQ(p.rgb, nullptr);
    display_format.release();
}

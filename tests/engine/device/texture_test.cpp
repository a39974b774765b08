/*
 * Checks the texture kinds on the headless device: creation, alpha answers, memory size, bump
 * conversion and rebuilding after a device reset. Textures come from create(), or from DDS bytes
 * that D3DX turns into a device texture for attach(). attach() keeps a reference of its own, so a
 * test releases the one it got from creation. The base class compares live object counts at the
 * end, so a missed Release fails the test.
 */
#include "engine/device/texture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/d3dx9.h"
#include "tests/engine/device/texture_fixture.h"
#include "tools/datagen/texture_writer.h"

namespace {

using texture_test::DeviceTest;

// Fills level 0 of an A8R8G8B8 texture with one colour, one pixel taking another.
void fill_argb(IDirect3DTexture9* t, u32 colour, i32 odd_x = -1, u32 odd = 0) {
    D3DSURFACE_DESC d;
    ASSERT_EQ(t->GetLevelDesc(0, &d), D3D_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    for (u32 y = 0; y < d.Height; y++)
        for (u32 x = 0; x < d.Width; x++) {
            // The default odd_x of -1 equals no column, so the fill is then uniform; otherwise the
            // odd pixel lies in row 0.
            u32 v = (i32(x) == odd_x && y == 0) ? odd : colour;
            // Rows are Pitch bytes apart, which may be more than width x 4.
            std::memcpy(static_cast<u8*>(lr.pBits) + y * lr.Pitch + x * 4, &v, 4);
        }
    t->UnlockRect(0);
}

IDirect3DTexture9* texture_from(const std::string& bytes) {
    IDirect3DTexture9* t = nullptr;
    EXPECT_EQ(D3DXCreateTextureFromFileInMemory(sys3d.device, bytes.data(), UINT(bytes.size()), &t), D3D_OK);
    return t;
}

}  // namespace

TEST_F(DeviceTest, NewTexturesStartEmpty) {
    Texture2DImage a;
    TextureCube b;
    TextureBumpEnv c;
    TextureRenderTarget d;
    TextureDepthStencil e;
    for (TextureBase* t : {static_cast<TextureBase*>(&a), static_cast<TextureBase*>(&b), static_cast<TextureBase*>(&c),
                           static_cast<TextureBase*>(&d), static_cast<TextureBase*>(&e)}) {
        EXPECT_EQ(t->ref_count, 1);
        EXPECT_EQ(t->kind_code, 0u);
        // -1 marks an answer that has not been worked out yet.
        EXPECT_EQ(t->translucency, -1);
        EXPECT_EQ(t->alpha_bit_count, -1);
        EXPECT_EQ(t->memory_size(), 0u);
        EXPECT_FALSE(t->is_ready());
    }
}

TEST_F(DeviceTest, TranslucencyScanAndCache) {
    Texture2DImage opaque, one;
    ASSERT_EQ(opaque.create(8, 4, 1, 11, D3DPOOL_MANAGED), 1);
    EXPECT_EQ(opaque.kind_code, 1u);
    EXPECT_EQ(opaque.width, 8);
    EXPECT_TRUE(opaque.is_ready());
    // Alpha 0xFC still counts as opaque, while 0xFB further down counts as translucent, so the
    // limit lies between these two values.
    fill_argb(opaque.texture, 0xFC102030u);
    EXPECT_EQ(opaque.has_translucent_alpha(), 0);
    EXPECT_EQ(opaque.alpha_bits(), 8);
    // Cached: a later change of the pixels is not seen...
    fill_argb(opaque.texture, 0x00102030u);
    EXPECT_EQ(opaque.has_translucent_alpha(), 0);
    // ...until a device texture is set anew.
    opaque.set_device_texture(opaque.device_texture, 8, 4, 1, 1);
    EXPECT_EQ(opaque.has_translucent_alpha(), 1);

    ASSERT_EQ(one.create(8, 4, 1, 11, D3DPOOL_MANAGED), 1);
    // One pixel below the limit is enough: the other 31 of the 8 x 4 are fully opaque.
    fill_argb(one.texture, 0xFFFFFFFFu, 5, 0xFB000000u);
    EXPECT_EQ(one.has_translucent_alpha(), 1);

    Texture2DImage plain;
    ASSERT_EQ(plain.create(4, 4, 1, 3, D3DPOOL_MANAGED), 1);
    EXPECT_EQ(plain.has_translucent_alpha(), 0);
    EXPECT_EQ(plain.alpha_bits(), 0);
}

TEST_F(DeviceTest, CompressedAndCubeAlphaAnswers) {
    datagen::Image img = datagen::solid_image(8, 8, 0x80FF0000u);
    Texture2DImage dxt5;
    IDirect3DTexture9* t = texture_from(datagen::dds_file(datagen::DdsFormat::DXT5, {img}));
    ASSERT_NE(t, nullptr);
    dxt5.attach(t, 1);
    t->Release();
    // Asked twice because answers are cached: -2 must come back as -2 and not turn into another
    // value on the second call.
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(dxt5.has_translucent_alpha(), -2);
        EXPECT_EQ(dxt5.alpha_bits(), -1);
    }
    Texture2DImage dxt1;
    t = texture_from(datagen::dds_file(datagen::DdsFormat::DXT1, {img}));
    dxt1.attach(t, 1);
    t->Release();
    EXPECT_EQ(dxt1.alpha_bits(), 1);

    TextureCube cube;
    ASSERT_EQ(cube.create(8, 1), 1);
    EXPECT_EQ(cube.kind_code, 2u);
    EXPECT_EQ(cube.has_translucent_alpha(), 0);
    ASSERT_NE(cube.texture, nullptr);
    D3DSURFACE_DESC d;
    ASSERT_EQ(cube.texture->GetLevelDesc(0, &d), D3D_OK);
    EXPECT_EQ(cube.memory_size(), 6u * 8 * 8 * format_bytes_per_pixel(d.Format));
}

TEST_F(DeviceTest, MemorySizeOfDxt1Chain) {
    datagen::Image img = datagen::solid_image(256, 256, 0xFF00FF00u);
    IDirect3DTexture9* t = texture_from(datagen::dds_file(datagen::DdsFormat::DXT1, datagen::mip_chain(img)));
    ASSERT_NE(t, nullptr);
    Texture2DImage tex;
    tex.attach(t, 1);
    t->Release();
    EXPECT_EQ(tex.level_count, 9u);
    // DXT1 stores each 4 x 4 block in 8 bytes. Level 0 has 64 x 64 blocks, 32768 bytes; then come
    // 8192, 2048, 512, 128, 32 and 8. The 2 x 2 and 1 x 1 levels still take a whole block of 8
    // each, which gives 43704.
    EXPECT_EQ(tex.memory_size(), 43704u);
}

TEST_F(DeviceTest, BumpMapFromHeights) {
    // Level 0 is 8 x 8, level 1 4 x 4; heights in the first byte (blue) of each pixel.
    Texture2DImage src;
    ASSERT_EQ(src.create(8, 8, 2, 11, D3DPOOL_MANAGED), 1);
    // The rows of a level are equal, so heights change along x only and the second byte of a bump
    // pixel must come out as 0.
    const u8 row0[8] = {150, 0, 50, 0, 0, 0, 0, 20};
    const u8 row1[4] = {150, 0, 50, 10};
    for (u32 level = 0; level < 2; level++) {
        D3DLOCKED_RECT lr;
        ASSERT_EQ(src.texture->LockRect(level, &lr, nullptr, 0), D3D_OK);
        u32 w = level ? 4 : 8;
        for (u32 y = 0; y < w; y++)
            for (u32 x = 0; x < w; x++) {
                u32 v = 0xFF000000u | (level ? row1[x] : row0[x]);
                std::memcpy(static_cast<u8*>(lr.pBits) + y * lr.Pitch + x * 4, &v, 4);
            }
        src.texture->UnlockRect(level);
    }
    IDirect3DTexture9* bump = TextureBumpEnv::build_from_height_map(src.texture);
    ASSERT_NE(bump, nullptr);
    D3DSURFACE_DESC d;
    bump->GetLevelDesc(0, &d);
    EXPECT_EQ(d.Format, D3DFMT_V8U8);
    EXPECT_EQ(bump->GetLevelCount(), 2u);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(bump->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    const u8* p = static_cast<const u8*>(lr.pBits);
    // The first of a pixel's two bytes is (left height - right height) x the factor of the level.
    // Pixel 1 has 150 on its left and 50 on its right; pixel 0 takes its left height from column
    // 7, which holds 20.
    EXPECT_EQ(p[1 * 2 + 0], 70);           // (150 - 50) x 0.7
    EXPECT_EQ(p[1 * 2 + 1], 0);            // equal rows
    EXPECT_EQ(i8(p[0 * 2 + 0]), i8(14));   // wraps: (20 - 0) x 0.7
    EXPECT_EQ(p[3 * 2 + 0], 35);           // (50 - 0) x 0.7
    EXPECT_EQ(i8(p[6 * 2 + 0]), i8(-14));  // (0 - 20) x 0.7, stored as two's complement
    bump->UnlockRect(0);
    ASSERT_EQ(bump->LockRect(1, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    p = static_cast<const u8*>(lr.pBits);
    EXPECT_EQ(p[1 * 2 + 0], 120);  // (150 - 50) x 1.2
    bump->UnlockRect(1);

    TextureBumpEnv env;
    env.attach(bump, 2);
    bump->Release();
    EXPECT_EQ(env.kind_code, 2u);
    EXPECT_EQ(env.memory_size(), 8u * 8 * 2 + 4 * 4 * 2);
}

TEST_F(DeviceTest, RenderTargetFormatsAndReset) {
    EXPECT_EQ(TextureRenderTarget::format_code(D3DFMT_X8R8G8B8), 0);
    EXPECT_EQ(TextureRenderTarget::format_code(D3DFMT_A8R8G8B8), 1);
    EXPECT_EQ(TextureRenderTarget::format_code(D3DFMT_G16R16), 10);
    TextureRenderTarget none;
    // Code 11 is refused with 0 here, although Texture2DImage accepts it, and a refused target
    // does not join the listener list.
    EXPECT_EQ(none.create(16, 16, 1, 11), 0);
    EXPECT_EQ(none.listener.owner, nullptr);

    plat::d3d_reset_log();
    sys3d.reset();
    // Clears made by a reset with no usable render target; the reset with one target must make
    // exactly one more.
    unsigned clears_without = plat::d3d_call_count(plat::D3DCall::Clear);
    {
        // The inner block makes the destructor run before the listener list is checked below.
        TextureRenderTarget rt;
        ASSERT_EQ(rt.create(32, 16, 1, 1), 1);
        EXPECT_EQ(rt.kind_code, 4u);
        EXPECT_EQ(rt.format, i32(D3DFMT_A8R8G8B8));
        EXPECT_EQ(rt.listener.owner, &sys3d);
        // Serial numbers are compared because a rebuilt texture could get the address of the old
        // one, and equal pointers would then prove nothing.
        unsigned before = plat::d3d_serial(rt.device_texture);
        plat::d3d_reset_log();
        sys3d.reset();
        ASSERT_NE(rt.texture, nullptr);
        EXPECT_NE(plat::d3d_serial(rt.device_texture), before);
        D3DSURFACE_DESC d;
        rt.texture->GetLevelDesc(0, &d);
        EXPECT_EQ(d.Width, 32u);
        EXPECT_EQ(d.Height, 16u);
        EXPECT_EQ(d.Format, D3DFMT_A8R8G8B8);
        EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::Clear), clears_without + 1);
    }
    // Destroyed targets leave the listener list.
    EXPECT_EQ(sys3d.listener_head, nullptr);

    TextureRenderTarget back;
    ASSERT_EQ(back.create(8, 8, 1, 0), 1);
    // Code 0 takes the back buffer's format, and D3DFMT_UNKNOWN below takes the depth format of
    // the device layer.
    EXPECT_EQ(back.format, i32(sys3d.present_params.BackBufferFormat));

    TextureDepthStencil depth;
    ASSERT_EQ(depth.create(16, 16, 1, D3DFMT_UNKNOWN), 1);
    EXPECT_EQ(depth.format, i32(sys3d.depth_format));
    EXPECT_EQ(depth.kind_code, 5u);
    sys3d.reset();
    EXPECT_NE(depth.texture, nullptr);
}

TEST_F(DeviceTest, CreationFailuresAreFatal) {
    // The failure is injected inside the child process that EXPECT_EXIT starts, so the hook is not
    // set in this process and the second case begins without it.
    EXPECT_EXIT(
        {
            plat::d3d_inject_failure(plat::D3DCall::CreateTexture, D3DERR_OUTOFVIDEOMEMORY);
            Texture2DImage t;
            t.create(8, 8, 1, 11, D3DPOOL_MANAGED);
        },
        ::testing::ExitedWithCode(254), "Cannot create texture \\(D3DERR_OUTOFVIDEOMEMORY\\)");
    EXPECT_EXIT(
        {
            TextureDepthStencil t;
            t.create_by_code(8, 8, 1, 42);
        },
        ::testing::ExitedWithCode(254), "Unknown depth texture format");
}

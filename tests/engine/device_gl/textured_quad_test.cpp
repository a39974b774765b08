// The device layer drawing for real on the GL backend: a texture written as
// a file, found and loaded by the texture manager, drawn as a screen-filling
// quad of pre-transformed vertices through the dynamic buffer ring under a
// material set by the material-state path, and read back from the back
// buffer. Skipped where no EGL device offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/config.h"
#include "engine/base/async_file.h"
#include "engine/device/display_mode.h"
#include "engine/device/surface.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture_directory.h"
#include "engine/device/texture_manager.h"
#include "engine/device/video_config.h"
#include "platform/d3d9_gl.h"
#include "platform/d3d9_headless.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/engine/device_gl/gl_device_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/texture_writer.h"

namespace {

constexpr int kQuadW = 640, kQuadH = 480;  // the smallest preset: 160 x 120 pixels per texel
constexpr int TW = 4, TH = 4;

// Every channel differs between texels, so a swapped channel or a texel
// off by one shows. Row 2 holds the translucent texels.
const u32 texels[TH][TW] = {
    {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu},
    {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u},
    {0xFFC08040u, 0x80FF8000u, 0x8000FFFFu, 0x00FFFFFFu},
    {0xFF000000u, 0xFF808080u, 0xFF20E0A0u, 0xFFE02060u},
};

constexpr u32 kStageModulate = 1;  // colour texture x diffuse, alpha texture
constexpr u32 kBlendOpaque = 0;
constexpr u32 kBlendAlpha = 3;  // source alpha over the target
constexpr u32 kFilterPoint = 2;
constexpr u32 kRasterCullCw = 0;  // the material default: clockwise faces culled

struct QuadVertex {  // vertex kind 0: x, y, z, rhw, colour, u, v
    float x, y, z, rhw;
    u32 colour;
    float u, v;
};
static_assert(sizeof(QuadVertex) == 28);

u32 channel_of(u32 argb, int shift) { return (argb >> shift) & 0xFF; }

// What fixed-function modulation and source-alpha blending give, per channel
// rounded to the nearest 8-bit value.
u32 modulate(u32 texel, u32 colour) {
    u32 out = 0xFF000000u;
    for (int shift : {0, 8, 16}) out |= ((channel_of(texel, shift) * channel_of(colour, shift) + 127) / 255) << shift;
    return out;
}
u32 blend_over(u32 source, u32 background) {
    u32 a = channel_of(source, 24);
    u32 out = 0xFF000000u;
    for (int shift : {0, 8, 16})
        out |= ((channel_of(source, shift) * a + channel_of(background, shift) * (255 - a) + 127) / 255) << shift;
    return out;
}

// 16-bit texels as the 0xAARRGGBB colours they stand for (channels
// widened to 8 bits, rounded).
u32 widen5(u32 v) { return (v * 255 + 15) / 31; }
u32 widen6(u32 v) { return (v * 255 + 31) / 63; }
u32 from_r5g6b5(u32 v) { return 0xFF000000u | widen5(v >> 11) << 16 | widen6((v >> 5) & 63) << 8 | widen5(v & 31); }
u32 from_x1r5g5b5(u32 v) {
    return 0xFF000000u | widen5((v >> 10) & 31) << 16 | widen5((v >> 5) & 31) << 8 | widen5(v & 31);
}

datagen::Image texel_image() {
    datagen::Image image;
    image.width = TW;
    image.height = TH;
    for (const auto& row : texels)
        for (u32 texel : row) image.pixels.push_back(texel);
    return image;
}

u32 keep(u32 texel, u32) { return texel | 0xFF000000u; }

// The back buffer a quad over the whole target shows, each pixel from the
// texel of `image` its coordinates name: the quad spans -0.5 to size - 0.5,
// pixel centres sitting on whole coordinates.
std::vector<u32> expected_image(u32 (*pixel)(u32 texel, u32 arg), u32 arg,
                                const datagen::Image& image = texel_image()) {
    std::vector<u32> out(size_t(kQuadW) * kQuadH);
    for (int y = 0; y < kQuadH; ++y)
        for (int x = 0; x < kQuadW; ++x)
            out[size_t(y) * kQuadW + x] = pixel(
                image.at(((2 * x + 1) * image.width) / (2 * kQuadW), ((2 * y + 1) * image.height) / (2 * kQuadH)), arg);
    return out;
}

// Compares with a tolerance of `slack` per channel; names the first few
// pixels that differ.
::testing::AssertionResult same_image(const std::vector<u32>& got, const std::vector<u32>& want, u32 slack = 2) {
    if (got.size() != want.size()) return ::testing::AssertionFailure() << "image sizes differ";
    int bad = 0;
    std::string text;
    for (size_t i = 0; i < got.size(); ++i) {
        bool close = true;
        for (int shift : {0, 8, 16}) {
            int d = int(channel_of(got[i], shift)) - int(channel_of(want[i], shift));
            if (d > int(slack) || d < -int(slack)) close = false;
        }
        if (close) continue;
        if (++bad <= 6) {
            char line[96];
            std::snprintf(line, sizeof line, " (%zu,%zu) got %08X want %08X;", i % kQuadW, i / kQuadW, got[i], want[i]);
            text += line;
        }
    }
    if (bad == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << bad << " pixels differ:" << text;
}

class DeviceGlTest : public GlDeviceTest {
protected:
    void prepare_files() override { tmp.write("TEXTURE/ITEM/QUAD.TGA", datagen::tga_file(texel_image(), 32, false)); }

    void material(u32 blend_mode) {
        sys3d.set_blend_mode(blend_mode);
        sys3d.set_stage_mode(kStageModulate);
        sys3d.select_filter_preset(kFilterPoint);
        sys3d.set_raster_word(kRasterCullCw);
        sys3d.set_effect_flags(0);
    }

    // Clears the current target (colour and depth) and draws a quad over the
    // whole of a width x height target through the dynamic vertex ring,
    // counter-clockwise on screen unless `clockwise`.
    void draw_quad(IDirect3DBaseTexture9* texture, u32 blend_mode, u32 colour, u32 background, int width = kQuadW,
                   int height = kQuadH, bool clockwise = false) {
        ASSERT_EQ(sys3d.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, background, 1.0f, 0), D3D_OK);
        ASSERT_EQ(sys3d.device->BeginScene(), D3D_OK);
        const float x0 = -0.5f, y0 = -0.5f, x1 = float(width) - 0.5f, y1 = float(height) - 0.5f;
        QuadVertex top_left{x0, y0, 0.5f, 1, colour, 0, 0}, top_right{x1, y0, 0.5f, 1, colour, 1, 0},
            bottom_left{x0, y1, 0.5f, 1, colour, 0, 1}, bottom_right{x1, y1, 0.5f, 1, colour, 1, 1};
        QuadVertex strip[4] = {top_left, bottom_left, top_right, bottom_right};
        if (clockwise) std::swap(strip[1], strip[2]);
        material(blend_mode);
        sys3d.append_vertices(0, strip, 4);
        sys3d.apply_material_state();
        ASSERT_EQ(sys3d.device->SetTexture(0, texture), D3D_OK);
        sys3d.draw_primitive(5, 0, 2);
        ASSERT_EQ(sys3d.device->SetTexture(0, nullptr), D3D_OK);
        ASSERT_EQ(sys3d.device->EndScene(), D3D_OK);
    }

    std::vector<u32> back_buffer(const std::string& name) { return read_back_buffer(kQuadW, kQuadH, name); }

    TextureBase* load_quad() {
        TextureBase* t = texture_manager.load("quad", TextureManager::LOAD_IMAGE, false, false);
        EXPECT_NE(t, nullptr);
        if (t) {
            EXPECT_TRUE(t->is_ready());
        }
        return t;
    }
};

TEST_F(DeviceGlTest, QuadShowsTheTextureModulatedAndBlended) {
    TextureBase* t = load_quad();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, TW);
    EXPECT_EQ(t->height, TH);

    // Opaque: every pixel shows the texel its coordinates name, alpha
    // ignored; the corners show the corner texels.
    draw_quad(t->device_texture, kBlendOpaque, 0xFFFFFFFFu, 0xFF000000u);
    std::vector<u32> image = back_buffer("opaque");
    EXPECT_TRUE(same_image(image, expected_image(keep, 0), 1));
    EXPECT_EQ(image[0] & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(image[kQuadW - 1] & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(image[size_t(kQuadH - 1) * kQuadW] & 0xFFFFFFu, 0x000000u);
    EXPECT_EQ(image[size_t(kQuadH) * kQuadW - 1] & 0xFFFFFFu, 0xE02060u);

    // Modulated by a vertex colour whose channels all differ.
    const u32 tint = 0xFF80FF40u;
    draw_quad(t->device_texture, kBlendOpaque, tint, 0xFF000000u);
    EXPECT_TRUE(same_image(back_buffer("modulated"), expected_image(modulate, tint)));

    // Blended over a cleared background by the texture's alpha.
    const u32 background = 0xFF204060u;
    draw_quad(t->device_texture, kBlendAlpha, 0xFFFFFFFFu, background);
    EXPECT_TRUE(same_image(back_buffer("blended"), expected_image(blend_over, background)));

    // The same quad wound clockwise is culled by the material's cull mode.
    draw_quad(t->device_texture, kBlendOpaque, 0xFFFFFFFFu, background, kQuadW, kQuadH, true);
    EXPECT_TRUE(same_image(back_buffer("culled"), std::vector<u32>(size_t(kQuadW) * kQuadH, background), 0));

    texture_manager.release(t);
}

// The engine's screenshot of the drawn quad: the surface wrapper reads the
// back buffer from GL and writes it, through the (identity) gamma ramp, as
// the 24-bit BMP it makes.
TEST_F(DeviceGlTest, ScreenshotHoldsTheBackBuffer) {
    TextureBase* t = load_quad();
    ASSERT_NE(t, nullptr);
    draw_quad(t->device_texture, kBlendOpaque, 0xFFFFFFFFu, 0xFF000000u);
    std::vector<u32> want = back_buffer("screenshot");
    texture_manager.release(t);

    Surface screen;
    screen.attach(sys3d.back_buffer);
    EXPECT_EQ(screen.write_bmp("SHOT.BMP"), 1);
    screen.release();
    std::string bmp = TempDir::read(tmp.file("SHOT.BMP"));
    const size_t row = (kQuadW * 3 + 3) & ~3u;
    ASSERT_EQ(bmp.size(), 54 + row * kQuadH);
    auto byte = [&](size_t at) { return u32(u8(bmp[at])); };
    auto le32 = [&](size_t at) { return byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 | byte(at + 3) << 24; };
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(le32(18), u32(kQuadW));
    EXPECT_EQ(le32(22), u32(kQuadH));  // bottom-up rows
    std::vector<u32> got(size_t(kQuadW) * kQuadH);
    for (int y = 0; y < kQuadH; ++y)
        for (int x = 0; x < kQuadW; ++x) {
            size_t at = 54 + size_t(kQuadH - 1 - y) * row + size_t(x) * 3;
            got[size_t(y) * kQuadW + x] = 0xFF000000u | byte(at + 2) << 16 | byte(at + 1) << 8 | byte(at);
        }
    EXPECT_TRUE(same_image(got, want, 0));
}

// Released and asked for again by name: from the manager's cache (the same
// object) or, once purged, read again from its file, at once or in the
// background.
TEST_F(DeviceGlTest, ReleasedTextureComesBackByName) {
    enum Way { kCached, kReread, kBackground };
    for (Way way : {kCached, kReread, kBackground}) {
        static const char* const names[] = {"recached", "reread", "background"};
        SCOPED_TRACE(names[way]);
        TextureBase* t = load_quad();
        ASSERT_NE(t, nullptr);
        draw_quad(t->device_texture, kBlendOpaque, 0xFFFFFFFFu, 0xFF000000u);
        EXPECT_TRUE(same_image(back_buffer(std::string("before_release_") + names[way]), expected_image(keep, 0), 1));

        texture_manager.release(t);
        if (way == kCached) {
            EXPECT_EQ(texture_manager.cache.count, 1);
        } else {
            texture_manager.purge(0);
            EXPECT_EQ(texture_manager.find("quad"), nullptr);
        }
        // Nothing bound: the stage passes the vertex colour on.
        draw_quad(nullptr, kBlendOpaque, 0xFF336699u, 0xFF000000u);
        EXPECT_TRUE(same_image(back_buffer(std::string("released_") + names[way]),
                               std::vector<u32>(size_t(kQuadW) * kQuadH, 0xFF336699u), 0));

        TextureBase* again;
        if (way == kBackground) {
            async_file_loader.start();
            again = texture_manager.load("quad", TextureManager::LOAD_IMAGE, true, false);
            ASSERT_NE(again, nullptr);
            texture_manager.wait_for_loads();
            async_file_loader.stop();
            EXPECT_TRUE(again->is_ready());
        } else {
            again = load_quad();
            ASSERT_NE(again, nullptr);
        }
        if (way == kCached) {
            EXPECT_EQ(again, t);
        }
        draw_quad(again->device_texture, kBlendOpaque, 0xFFFFFFFFu, 0xFF000000u);
        EXPECT_TRUE(same_image(back_buffer(names[way]), expected_image(keep, 0), 1));
        texture_manager.release(again);
        texture_manager.purge(0);
    }
}

// Each file kind the texture folders hold, drawn through the same path.
// Colours a kind cannot hold are compared as it stores them.
TEST_F(DeviceGlTest, EveryFileKindDrawsItsTexels) {
    using datagen::DdsFormat;
    auto as_565 = [](datagen::Image image) {
        for (u32& p : image.pixels) p = from_r5g6b5(datagen::to_r5g6b5(p));
        return image;
    };
    // Four solid 4 x 4 blocks of colours a block's end points hold exactly.
    datagen::Image blocks;
    blocks.width = blocks.height = 8;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            blocks.pixels.push_back(y < 4 ? (x < 4 ? 0xFFFF0000u : 0xFF00FF00u) : (x < 4 ? 0xFF0000FFu : 0xFFFFFFFFu));
    const datagen::Image texels4 = texel_image();

    struct Case {
        const char* file;
        std::string bytes;
        datagen::Image shown;
    };
    const Case cases[] = {
        {"BMP24.BMP", datagen::bmp_file(texels4, 24), texels4},
        {"BMP32.BMP", datagen::bmp_file(texels4, 32), texels4},
        {"TGARLE.TGA", datagen::tga_file(texels4, 32, true, true), texels4},
        {"DDS8888.DDS", datagen::dds_file(DdsFormat::A8R8G8B8, {texels4}), texels4},
        {"DDSX888.DDS", datagen::dds_file(DdsFormat::X8R8G8B8, {texels4}), texels4},
        {"DDS565.DDS", datagen::dds_file(DdsFormat::R5G6B5, {texels4}), as_565(texels4)},
        {"DXT1.DDS", datagen::dds_file(DdsFormat::DXT1, {blocks}), blocks},
        {"DXT5.DDS", datagen::dds_file(DdsFormat::DXT5, datagen::mip_chain(blocks)), blocks},
    };
    for (const Case& c : cases) tmp.write(std::string("TEXTURE/ITEM/") + c.file, c.bytes);
    // The folder index is built once: rebuild it over the new files.
    texture_manager.deinit();
    texture_directory.deinit();
    texture_directory.init();
    texture_manager.init();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string name(c.file, std::strchr(c.file, '.'));
        TextureBase* t = texture_manager.load(name.c_str(), TextureManager::LOAD_IMAGE, false, false);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->width, c.shown.width);
        draw_quad(t->device_texture, kBlendOpaque, 0xFFFFFFFFu, 0xFF000000u);
        EXPECT_TRUE(same_image(back_buffer(name), expected_image(keep, 0, c.shown)));
        texture_manager.release(t);
    }
}

// Textures the code makes and fills by locking, in each pixel kind the
// engine creates: drawn, then one texel changed by a second lock shows.
TEST_F(DeviceGlTest, CodeFilledTexturesShowTheirTexels) {
    struct Kind {
        i32 code;
        D3DFORMAT format;
        u32 bytes;
    };
    const Kind kinds[] = {
        {11, D3DFMT_A8R8G8B8, 4}, {7, D3DFMT_X8R8G8B8, 4}, {3, D3DFMT_R5G6B5, 2}, {2, D3DFMT_X1R5G5B5, 2}};
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.code);
        // The stored value of a colour and the colour it stands for.
        auto encode = [&](u32 argb) -> u32 {
            u32 r = channel_of(argb, 16), g = channel_of(argb, 8), b = channel_of(argb, 0);
            if (kind.format == D3DFMT_R5G6B5) return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
            if (kind.format == D3DFMT_X1R5G5B5) return 0x8000u | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
            return argb;
        };
        auto shown = [&](u32 argb) -> u32 {
            if (kind.format == D3DFMT_R5G6B5) return from_r5g6b5(encode(argb));
            if (kind.format == D3DFMT_X1R5G5B5) return from_x1r5g5b5(encode(argb));
            return argb | 0xFF000000u;
        };
        Texture2DImage* t = texture_manager.create_texture_2d();
        ASSERT_EQ(t->create(TW, TH, 1, kind.code, D3DPOOL_MANAGED), 1);
        D3DSURFACE_DESC desc = {};
        ASSERT_EQ(t->texture->GetLevelDesc(0, &desc), D3D_OK);
        ASSERT_EQ(desc.Format, kind.format);

        datagen::Image want = texel_image();
        auto fill = [&](const datagen::Image& image) {
            D3DLOCKED_RECT locked = {};
            ASSERT_EQ(t->texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
            for (int y = 0; y < TH; ++y)
                for (int x = 0; x < TW; ++x) {
                    u32 v = encode(image.at(x, y));
                    std::memcpy(static_cast<u8*>(locked.pBits) + y * locked.Pitch + x * kind.bytes, &v, kind.bytes);
                }
            ASSERT_EQ(t->texture->UnlockRect(0), D3D_OK);
        };
        auto shown_image = [&](datagen::Image image) {
            for (u32& p : image.pixels) p = shown(p);
            return image;
        };
        fill(want);
        draw_quad(t->device_texture, kBlendOpaque, 0xFFFFFFFFu, 0xFF000000u);
        EXPECT_TRUE(same_image(back_buffer("code_filled_" + std::to_string(kind.code)),
                               expected_image(keep, 0, shown_image(want))));

        want.pixels[size_t(2) * TW + 1] = 0xFF3060F0u;
        fill(want);
        draw_quad(t->device_texture, kBlendOpaque, 0xFFFFFFFFu, 0xFF000000u);
        EXPECT_TRUE(same_image(back_buffer("code_refilled_" + std::to_string(kind.code)),
                               expected_image(keep, 0, shown_image(want))));
        texture_manager.release(t);
    }
}

// A lost device reset: the loaded (managed) texture keeps its image, and a
// render target and a depth texture made through the manager are re-created
// by their device listeners and can be drawn into and sampled again.
TEST_F(DeviceGlTest, QuadDrawsTheSameAfterReset) {
    TextureBase* t = load_quad();
    ASSERT_NE(t, nullptr);
    Texture2DImage* image = static_cast<Texture2DImage*>(t);
    TextureRenderTarget* target = texture_manager.create_render_target();
    ASSERT_EQ(target->create(16, 16, 1, 1), 1);
    TextureDepthStencil* depth = texture_manager.create_depth_stencil();
    ASSERT_EQ(depth->create(16, 16, 1, D3DFMT_UNKNOWN), 1);

    // Quad into the 16 x 16 target (depth tested against the depth
    // texture), then the target over the back buffer: 16 divides both
    // sides, so the texel map is the direct one.
    auto through_target = [&](const char* name) {
        IDirect3DSurface9 *level = nullptr, *depth_level = nullptr, *back = nullptr, *back_depth = nullptr;
        EXPECT_EQ(target->texture->GetSurfaceLevel(0, &level), D3D_OK);
        EXPECT_EQ(depth->texture->GetSurfaceLevel(0, &depth_level), D3D_OK);
        EXPECT_EQ(sys3d.device->GetRenderTarget(0, &back), D3D_OK);
        EXPECT_EQ(sys3d.device->GetDepthStencilSurface(&back_depth), D3D_OK);
        std::vector<u32> out;
        if (level && depth_level && back && back_depth) {
            EXPECT_EQ(sys3d.device->SetRenderTarget(0, level), D3D_OK);
            EXPECT_EQ(sys3d.device->SetDepthStencilSurface(depth_level), D3D_OK);
            draw_quad(image->texture, kBlendOpaque, 0xFFFFFFFFu, 0xFF000000u, 16, 16);
            EXPECT_EQ(sys3d.device->SetRenderTarget(0, back), D3D_OK);
            EXPECT_EQ(sys3d.device->SetDepthStencilSurface(back_depth), D3D_OK);
            draw_quad(target->texture, kBlendOpaque, 0xFFFFFFFFu, 0xFF0000FFu);
            out = back_buffer(name);
        }
        for (IDirect3DSurface9* s : {level, depth_level, back, back_depth})
            if (s) s->Release();
        return out;
    };

    draw_quad(image->texture, kBlendOpaque, 0xFFFFFFFFu, 0xFF000000u);
    EXPECT_TRUE(same_image(back_buffer("before_reset"), expected_image(keep, 0), 1));
    EXPECT_TRUE(same_image(through_target("target_before_reset"), expected_image(keep, 0), 1));
    const unsigned old_target = plat::d3d_serial(target->texture);

    plat::d3d_lose_device();
    EXPECT_EQ(sys3d.test_cooperative_level(), -1);
    plat::d3d_allow_reset();
    EXPECT_EQ(sys3d.test_cooperative_level(), 1);
    sys3d.reset();
    ASSERT_EQ(sys3d.test_cooperative_level(), 0) << "the reset failed";
    ASSERT_NE(sys3d.back_buffer, nullptr);
    EXPECT_TRUE(t->is_ready());
    ASSERT_NE(target->texture, nullptr) << "the render target was not restored";
    EXPECT_NE(plat::d3d_serial(target->texture), old_target);
    ASSERT_NE(depth->texture, nullptr) << "the depth texture was not restored";

    draw_quad(image->texture, kBlendOpaque, 0xFFFFFFFFu, 0xFF000000u);
    EXPECT_TRUE(same_image(back_buffer("after_reset"), expected_image(keep, 0), 1));
    EXPECT_TRUE(same_image(through_target("target_after_reset"), expected_image(keep, 0), 1));

    texture_manager.release(depth);
    texture_manager.release(target);
    texture_manager.release(t);
}

}  // namespace

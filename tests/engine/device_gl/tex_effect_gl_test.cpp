// A texture effect drawn for real on the GL backend: a quad of four
// coloured columns under a Linear U shift of a quarter cycle a second,
// read back at two effect-clock times. A quarter of a cycle later every
// column shows the texel to its right. Skipped where no EGL device offers
// OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/sys.h"
#include "engine/device/texture.h"
#include "engine/texfx/tex_effect.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/engine/device_gl/gl_device_fixture.h"
#include "tools/datagen/res_writer.h"
#include "tools/datagen/tex_script_writer.h"
#include "tools/datagen/texture_writer.h"

// Named: the test sources of this folder are compiled together.
namespace tex_effect_gl {

constexpr u32 kColumns[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
constexpr u32 kBlendOpaque = 0;
constexpr u32 kFilterPoint = 2;
constexpr u32 kVertexKind = 1;  // position, normal, colour, one coordinate pair
constexpr i32 kTriangleStrip = 5;

struct Vertex {
    float x, y, z;
    float nx, ny, nz;
    u32 colour;
    float u, v;
};
static_assert(sizeof(Vertex) == 36);

const char* const kScroll =
    "Version 1\nLayers 1\nName Scroll\nMaterial 1\nStages 1\nBaseAlpha 255\nSpare 0\n"
    "AlphaArg1 texture\nAlphaArg2 texture\nAlphaOp arg1\nColorArg1 texture\nColorArg2 diffuse\nColorOp arg1\n"
    "Reserved disable\nFrameTime 0\nFrameCount 0\nTexture STRIPE\nUShiftType Linear\nURate 0.25\nUWrap true\n"
    "VRate 0\nVWrap true\nBump false\nReflection false\nProjection false\nUOffset 0\nVOffset 0\nUScale 1\n"
    "VScale 1\n";

class TexEffectGlTest : public GlDeviceTest {
protected:
    void prepare_files() override {
        datagen::Image stripe;
        stripe.width = 4;
        stripe.height = 1;
        stripe.pixels.assign(std::begin(kColumns), std::end(kColumns));
        tmp.write("TEXTURE/ITEM/STRIPE.TGA", datagen::tga_file(stripe, 32, false));
        tmp.write("RESOURCE/texteff.res", datagen::res_lx_image({{"A", datagen::crlf_text(kScroll)}}));
    }
    void SetUp() override {
        GlDeviceTest::SetUp();
        if (!on_gl || HasFatalFailure()) return;
        tex_effect_res.init();
        saved_tick = sys.last_tick_time;
    }
    void TearDown() override {
        if (on_gl) {
            tex_effect_res.deinit();
            sys.last_tick_time = saved_tick;
        }
        GlDeviceTest::TearDown();
    }

    // The quad over the whole target in clip space, drawn with the effect's
    // layer 0 at a tick time; the colours of the middles of its four columns.
    std::vector<u32> columns_at(TextureBase* texture, u32 tick) {
        sys.last_tick_time = tick;
        D3DMATRIX identity{};
        identity._11 = identity._22 = identity._33 = identity._44 = 1;
        for (D3DTRANSFORMSTATETYPE t : {D3DTS_VIEW, D3DTS_PROJECTION, D3DTS_WORLD})
            EXPECT_EQ(sys3d.device->SetTransform(t, &identity), D3D_OK);
        EXPECT_EQ(sys3d.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
        EXPECT_EQ(sys3d.device->BeginScene(), D3D_OK);
        Vertex strip[4] = {{-1, 1, 0.5f, 0, 0, 1, 0xFFFFFFFFu, 0, 0},
                           {-1, -1, 0.5f, 0, 0, 1, 0xFFFFFFFFu, 0, 1},
                           {1, 1, 0.5f, 0, 0, 1, 0xFFFFFFFFu, 1, 0},
                           {1, -1, 0.5f, 0, 0, 1, 0xFFFFFFFFu, 1, 1}};
        sys3d.set_blend_mode(kBlendOpaque);
        sys3d.set_stage_mode(TexEffect::stage_mode(0, tex_effect_res.find("scroll")));
        sys3d.set_effect_clock(0);
        sys3d.select_filter_preset(kFilterPoint);
        sys3d.set_raster_word(0);
        sys3d.set_effect_flags(0);
        sys3d.set_lighting(0);
        sys3d.append_vertices(kVertexKind, strip, 4);
        sys3d.apply_material_state();
        EXPECT_EQ(sys3d.device->SetTexture(0, texture->device_texture), D3D_OK);
        sys3d.draw_primitive(kTriangleStrip, 0, 2);
        EXPECT_EQ(sys3d.device->SetTexture(0, nullptr), D3D_OK);
        EXPECT_EQ(sys3d.device->EndScene(), D3D_OK);

        const std::vector<u32> image = read_back_buffer(kWidth, kHeight, "tex_effect_" + std::to_string(tick) + "ms");
        std::vector<u32> out;
        for (int c = 0; c < 4; ++c) out.push_back(image[size_t(kHeight / 2) * kWidth + kWidth / 8 + c * kWidth / 4]);
        return out;
    }

    u32 saved_tick = 0;
};

TEST_F(TexEffectGlTest, TheShiftMovesTheTextureOverTime) {
    TextureBase* texture = texture_manager.load("stripe", TextureManager::LOAD_IMAGE, false, false);
    ASSERT_NE(texture, nullptr);
    const std::vector<u32> start = columns_at(texture, 0);
    const std::vector<u32> quarter = columns_at(texture, 1000);
    const std::vector<u32> three_quarters = columns_at(texture, 3000);
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(start[size_t(c)] & 0xFFFFFFu, kColumns[c] & 0xFFFFFFu);
        EXPECT_EQ(quarter[size_t(c)] & 0xFFFFFFu, kColumns[(c + 1) % 4] & 0xFFFFFFu);
        EXPECT_EQ(three_quarters[size_t(c)] & 0xFFFFFFu, kColumns[(c + 3) % 4] & 0xFFFFFFu);
    }
    texture_manager.release(texture);
}

}  // namespace tex_effect_gl

// The HDR frame on the headless device with the shader capability set,
// over a 2D canvas as the view (a bright square on black): the passes in
// order with their targets and what each reads, the adapted luminance
// alternating between frames, passes switched off, no support, and the
// passes' shaders after the pixel-shader pool is emptied.
#include <gtest/gtest.h>

#include <vector>

#include "engine/device/hdr_pipeline.h"
#include "engine/device/pixel_shader_pool.h"
#include "engine/device/surface.h"
#include "engine/device/texture.h"
#include "engine/fx/hdr_render.h"
#include "engine/ui2d/canvas.h"
#include "tests/engine/device/shader_device_fixture.h"
#include "tests/support/sample_source.h"
#include "tools/datagen/pso_writer.h"

using texture_test::ShaderDeviceTest;

namespace {

// The pipeline run over a 2D canvas as the view (a bright rectangle on
// black), with the sample set's shaders in place.
class HdrRenderTest : public ShaderDeviceTest {
protected:
    void SetUp() override {
        ShaderDeviceTest::SetUp();
        if (HasFatalFailure()) return;
        datagen::sample_shaders(shader_source_dir(), tmp.path());
        screen_surface.attach(sys3d.back_buffer);
        ASSERT_TRUE(view.recreate());
        view.set_clear(1, 1, 0xFF000000u);
        hdr_pipeline.release();
        hdr_pipeline.set_defaults();
        hdr_pipeline.bloom = 1;
        width = i32(sys3d.present_params.BackBufferWidth);
        height = i32(sys3d.present_params.BackBufferHeight);
    }
    void TearDown() override {
        hdr_pipeline.release();
        view.free();
        screen_surface.release();
        ShaderDeviceTest::TearDown();
    }

    // One frame; the draws it made, in order.
    std::vector<const plat::DrawRecord*> frame() {
        view.put_texture(100, 100, 139, 139, nullptr, {.colour = 0xFFFFFFFFu}, 3);
        plat::d3d_reset_log();
        hdr_render(&view, false);
        view.clear_batch();
        std::vector<const plat::DrawRecord*> draws;
        for (unsigned i = 0; i < plat::d3d_draw_count(); ++i) draws.push_back(plat::d3d_draw(i));
        return draws;
    }

    static IDirect3DBaseTexture9* device_texture(const TextureRenderTarget* t) { return t ? t->texture : nullptr; }

    Canvas2D view;
    i32 width = 0, height = 0;
};

struct TargetSize {
    u32 w, h;
};

void expect_targets(const std::vector<const plat::DrawRecord*>& draws, const std::vector<TargetSize>& want) {
    ASSERT_EQ(draws.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        ASSERT_NE(draws[i], nullptr);
        EXPECT_EQ(draws[i]->target_width, want[i].w) << "draw " << i;
        EXPECT_EQ(draws[i]->target_height, want[i].h) << "draw " << i;
    }
}

}  // namespace

TEST_F(HdrRenderTest, TheFrameRunsEveryPassIntoItsTargetAndToneMapsOntoTheBackBuffer) {
    const auto draws = frame();
    EXPECT_EQ(hdr_pipeline.state, HDR_READY);
    const u32 w = u32(width), h = u32(height), w8 = w & ~7u, h8 = h & ~7u;
    // The view into the scene target, the bloom at a half and an eighth, the
    // luminance from 243 down to 1 by threes, the adaptation, and the tone
    // mapping at the scene's size.
    expect_targets(draws, {{w, h},
                           {w8 / 2, h8 / 2},
                           {w8 / 8, h8 / 8},
                           {w8 / 8, h8 / 8},
                           {w8 / 8, h8 / 8},
                           {243, 243},
                           {81, 81},
                           {27, 27},
                           {9, 9},
                           {3, 3},
                           {1, 1},
                           {1, 1},
                           {w, h}});
    ASSERT_FALSE(HasFailure());
    // Each pass reads what the one before it wrote.
    const HdrPipeline& p = hdr_pipeline;
    const TextureRenderTarget* reads[12] = {p.scene,        p.bright_pass,  p.downsample,      p.hblur,
                                            p.scene,        p.luminance[5], p.luminance[4],    p.luminance[3],
                                            p.luminance[2], p.luminance[1], p.adapted_previous};
    for (size_t i = 1; i < 12; ++i)
        EXPECT_EQ(draws[i]->textures[0].texture, device_texture(reads[i - 1])) << "draw " << i;
    EXPECT_EQ(draws[11]->textures[1].texture, device_texture(p.luminance[0]));
    const plat::DrawRecord* tone = draws.back();
    EXPECT_EQ(tone->render_target_serial, plat::d3d_serial(sys3d.back_buffer)) << "tone mapping writes the frame";
    EXPECT_EQ(tone->depth_stencil, nullptr);
    EXPECT_EQ(tone->textures[0].texture, device_texture(hdr_pipeline.scene));
    EXPECT_EQ(tone->textures[1].texture, device_texture(hdr_pipeline.adapted_current));
    EXPECT_EQ(tone->textures[2].texture, device_texture(hdr_pipeline.vblur));
    EXPECT_EQ(draws[0]->depth_stencil, sys3d.depth_surface) << "the scene keeps the frame's depth";
    EXPECT_EQ(hdr_pipeline.current_pass, HDR_PASS_IDLE);
    IDirect3DSurface9* target = nullptr;
    ASSERT_EQ(sys3d.device->GetRenderTarget(0, &target), D3D_OK);
    EXPECT_EQ(target, sys3d.back_buffer) << "the frame's target is put back";
    target->Release();

    // The adaptation reads last frame's result and writes the other target.
    IDirect3DBaseTexture9* written = device_texture(hdr_pipeline.adapted_current);
    const auto next = frame();
    ASSERT_EQ(next.size(), draws.size());
    const plat::DrawRecord* adapt = next[11];
    EXPECT_EQ(adapt->textures[0].texture, written);
    EXPECT_EQ(device_texture(hdr_pipeline.adapted_previous), written);
    EXPECT_NE(device_texture(hdr_pipeline.adapted_current), written);
}

TEST_F(HdrRenderTest, SwitchedOffPassesAreLeftOut) {
    struct Case {
        u8 bloom, adaptation;
        size_t draws;
    };
    for (const Case c : {Case{0, 1, 9}, Case{1, 0, 6}, Case{0, 0, 2}}) {
        hdr_pipeline.bloom = c.bloom;
        hdr_pipeline.adaptation = c.adaptation;
        const auto draws = frame();
        ASSERT_EQ(draws.size(), c.draws) << "bloom " << int(c.bloom) << " adaptation " << int(c.adaptation);
        const plat::DrawRecord* tone = draws.back();
        EXPECT_EQ(tone->textures[1].texture,
                  device_texture(c.adaptation ? hdr_pipeline.adapted_current : hdr_pipeline.fixed_luminance));
        EXPECT_EQ(tone->textures[2].texture, c.bloom ? device_texture(hdr_pipeline.vblur) : nullptr)
            << "without bloom tone mapping samples no bloom";
    }
}

TEST_F(HdrRenderTest, WithoutSupportOrViewNothingIsDrawn) {
    hdr_render(nullptr, false);
    sys3d.hdr_supported = 0;
    EXPECT_TRUE(frame().empty());
    sys3d.hdr_supported = 1;
    EXPECT_FALSE(frame().empty());
}

TEST_F(HdrRenderTest, EmptyingThePoolForgetsThePassesShaders) {
    PixelShaderPool& pool = *sys3d.pixel_shader_pool;
    constexpr i32 kLuminanceStage = 44;
    auto pass_shader = [&pool](i32 pass) {
        hdr_pipeline.current_pass = pass;
        return pool.get_shader(4, 39, kLuminanceStage, PS_FLAG_HDR_PASS);
    };
    PixelShaderEntry* downsample = pass_shader(HDR_PASS_LUM_DOWNSAMPLE);
    ASSERT_NE(downsample, nullptr);
    EXPECT_NE(pass_shader(HDR_PASS_LUM_ITERATE), downsample) << "passes of one stage mode have their own shaders";

    pool.release_all();
    for (i32 index : hdr_pipeline.shader_index) EXPECT_EQ(index, -1);
    // Another draw's shader comes first this time, shifting every index: a
    // record left from before would find the downsample's new entry.
    ASSERT_NE(pool.get_shader(0, 0, 31, 0), nullptr);
    downsample = pass_shader(HDR_PASS_LUM_DOWNSAMPLE);
    PixelShaderEntry* iterate = pass_shader(HDR_PASS_LUM_ITERATE);
    ASSERT_NE(iterate, nullptr);
    EXPECT_NE(iterate, downsample);
    EXPECT_EQ(pool.count, 3);
}

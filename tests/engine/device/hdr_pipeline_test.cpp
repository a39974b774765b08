// The HDR pipeline's state on the headless device: support by capability
// set, defaults that a second call keeps, the target chain for an odd back
// buffer, weights, offsets, the clears, and remaking on a size change.
#include <gtest/gtest.h>

#include "engine/device/hdr_pipeline.h"
#include "engine/device/texture.h"
#include "tests/engine/device/shader_device_fixture.h"

using texture_test::DeviceTest;
using texture_test::ShaderDeviceTest;

namespace {

class HdrPipelineTest : public ShaderDeviceTest {
protected:
    void TearDown() override {
        hdr.release();
        ShaderDeviceTest::TearDown();
    }
    HdrPipeline hdr;
};

void expect_size(const TextureRenderTarget* t, i32 w, i32 h, const char* what) {
    ASSERT_NE(t, nullptr) << what;
    EXPECT_EQ(t->width, w) << what;
    EXPECT_EQ(t->height, h) << what;
}

}  // namespace

TEST_F(DeviceTest, NoHdrWithoutPixelShaders) { EXPECT_EQ(sys3d.hdr_supported, 0); }

TEST_F(HdrPipelineTest, SupportChoosesTheFilterableFloatFormats) {
    EXPECT_EQ(sys3d.hdr_supported, 1);
    ASSERT_TRUE(hdr.check_support(sys3d.d3d, 0, D3DDEVTYPE_HAL, sys3d.caps.PixelShaderVersion, D3DFMT_X8R8G8B8));
    // The 32-bit float format renders but does not filter: the scene takes
    // the filterable one.
    EXPECT_EQ(hdr.filterable_format, D3DFMT_A16B16G16R16F);
    EXPECT_EQ(hdr.scene_format, D3DFMT_A16B16G16R16F);
    EXPECT_EQ(hdr.luminance_format, D3DFMT_G32R32F);
    EXPECT_FALSE(hdr.check_support(sys3d.d3d, 0, D3DDEVTYPE_HAL, D3DPS_VERSION(1, 4), D3DFMT_X8R8G8B8));
}

TEST_F(HdrPipelineTest, DefaultsAreSetOnceAndTheChainFollowsTheBackBuffer) {
    hdr.set_defaults();
    EXPECT_EQ(hdr.state, HDR_DEFAULTS_SET);
    EXPECT_FLOAT_EQ(hdr.exposure, 0.6f);
    EXPECT_FLOAT_EQ(hdr.bright_pass_threshold, 1.0f);
    EXPECT_FLOAT_EQ(hdr.gaussian_scalar, 0.4f);
    EXPECT_EQ(hdr.adaptation, 1);
    for (i32 p = 0; p < HdrPipeline::kPasses; ++p) {
        EXPECT_EQ(hdr.shader_index[p], -1);
        EXPECT_EQ(hdr.pass_enabled[p], 1);
    }
    hdr.exposure = 2.0f;
    hdr.set_defaults();
    EXPECT_FLOAT_EQ(hdr.exposure, 2.0f) << "a second call keeps the values";

    ASSERT_TRUE(hdr.check_support(sys3d.d3d, 0, D3DDEVTYPE_HAL, sys3d.caps.PixelShaderVersion, D3DFMT_X8R8G8B8));
    plat::d3d_reset_log();
    hdr.create_resources(1026, 770);
    EXPECT_EQ(hdr.state, HDR_READY);
    expect_size(hdr.scene, 1026, 770, "scene");
    expect_size(hdr.bright_pass, 512, 384, "bright pass");
    expect_size(hdr.downsample, 128, 96, "downsample");
    expect_size(hdr.hblur, 128, 96, "horizontal blur");
    expect_size(hdr.vblur, 128, 96, "vertical blur");
    i32 side = 1;
    for (TextureRenderTarget* t : hdr.luminance) {
        expect_size(t, side, side, "luminance");
        side *= 3;
    }
    expect_size(hdr.adapted_current, 1, 1, "adapted");
    expect_size(hdr.fixed_luminance, 1, 1, "fixed");
    EXPECT_EQ(hdr.scene->format, i32(D3DFMT_A16B16G16R16F));
    EXPECT_EQ(hdr.luminance[5]->format, i32(D3DFMT_G32R32F));
    // Every one of the 14 targets is cleared once, with no depth bound.
    EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::Clear), 14u);

    // Weights: a normal density of deviation 0.8 at (i - 4) / 4, scaled.
    EXPECT_NEAR(hdr.h_weights[4], 0.4f * 0.498678f, 1e-5f);
    for (i32 i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(hdr.h_weights[i], hdr.h_weights[8 - i]);
        EXPECT_LT(hdr.h_weights[i], hdr.h_weights[i + 1]);
    }
    EXPECT_FLOAT_EQ(hdr.h_offsets[0], -4.0f / 128.0f);
    EXPECT_FLOAT_EQ(hdr.v_offsets[8], 4.0f / 96.0f);

    EXPECT_FLOAT_EQ(hdr.scene_offsets[0].x, -0.5f / 1026.0f);
    EXPECT_FLOAT_EQ(hdr.scene_offsets[0].y, 0.5f / 770.0f);
    EXPECT_FLOAT_EQ(hdr.scene_offsets[3].y, -0.5f / 770.0f);
    EXPECT_FLOAT_EQ(hdr.bright_offsets[0].x, -1.5f / 512.0f);
    EXPECT_FLOAT_EQ(hdr.bright_offsets[1].y, -0.5f / 384.0f);
    EXPECT_FLOAT_EQ(hdr.bright_offsets[15].x, 1.5f / 512.0f);
    EXPECT_FLOAT_EQ(hdr.luminance_offsets[5][0].x, -1.0f / 243.0f);
    EXPECT_FLOAT_EQ(hdr.luminance_offsets[1][8].y, 1.0f / 3.0f);
    hdr.luminance_step = 2;
    EXPECT_EQ(hdr.luminance_step_offsets(), hdr.luminance_offsets[2]);

    // The same size keeps everything; another releases the chain and sets
    // the defaults afresh (the views put their values back every frame).
    hdr.check_size(1026, 770);
    EXPECT_EQ(hdr.state, HDR_READY);
    hdr.check_size(800, 600);
    EXPECT_EQ(hdr.state, HDR_DEFAULTS_SET);
    EXPECT_EQ(hdr.scene, nullptr);
    EXPECT_FLOAT_EQ(hdr.exposure, 0.6f);
    hdr.create_resources(800, 600);
    expect_size(hdr.bright_pass, 400, 300, "bright pass after the change");
}

TEST(HdrPipeline, ElapsedTimeFallsBackWhenNoTimePassed) {
    EXPECT_FLOAT_EQ(HdrPipeline::elapsed_seconds(0), 0.2f);
    EXPECT_FLOAT_EQ(HdrPipeline::elapsed_seconds(40), 0.04f);
}

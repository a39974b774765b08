// The object glow on the headless device with the shader capability set,
// over a 2D canvas as the view (a second canvas's batch, marked glowing, as
// its group's detail mesh when the frame has a glowing object): the
// passes of a blur frame and their targets, a frame without glowing
// objects, the interval that reuses the last blur, switching on twice, a
// device that cannot glow, and the rebuild after a display-mode change.
#include <gtest/gtest.h>

#include <vector>

#include "engine/fx/object_glow.h"
#include "engine/device/surface.h"
#include "engine/device/texture.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/ui2d/canvas.h"
#include "tests/engine/device/shader_device_fixture.h"
#include "tests/support/sample_source.h"
#include "tools/datagen/pso_writer.h"

using texture_test::DeviceTest;
using texture_test::ShaderDeviceTest;

namespace {

class ObjectGlowTest : public ShaderDeviceTest {
protected:
    void SetUp() override {
        ShaderDeviceTest::SetUp();
        if (HasFatalFailure()) return;
        datagen::sample_shaders(shader_source_dir(), tmp.path());
        screen_surface.attach(sys3d.back_buffer);
        ASSERT_TRUE(view.recreate());
        ASSERT_TRUE(marker.recreate());
        view.set_clear(1, 1, 0xFF000000u);
        object_glow_state = ObjectGlowState{};
    }
    void TearDown() override {
        view.own_scene->get_group(1)->detail_mesh = nullptr;
        view.free();
        marker.free();
        screen_surface.release();
        ShaderDeviceTest::TearDown();
    }

    // One frame of the view through its glow; the draws it made.
    std::vector<const plat::DrawRecord*> frame(bool glowing) {
        view.put_texture(100, 100, 139, 139, nullptr, {.colour = 0xFFFFFFFFu}, 3);
        marker.clear_batch();
        marker.put_texture(200, 100, 239, 139, nullptr, {.colour = 0xFFFF0000u}, 3);
        Plane* glowing_mesh = marker.batch();
        glowing_mesh->flags_b |= Plane::FLAG_B_GLOW;
        view.own_scene->get_group(1)->detail_mesh = glowing ? glowing_mesh : nullptr;
        plat::d3d_reset_log();
        view.draw(1);
        view.clear_batch();
        EXPECT_EQ(hdr_pass, GLOW_PASS_NONE);
        std::vector<const plat::DrawRecord*> draws;
        for (unsigned i = 0; i < plat::d3d_draw_count(); ++i) draws.push_back(plat::d3d_draw(i));
        return draws;
    }

    static IDirect3DBaseTexture9* device_texture(const TextureRenderTarget* t) { return t ? t->texture : nullptr; }
    unsigned back_buffer_serial() const { return plat::d3d_serial(sys3d.back_buffer); }

    Canvas2D view;
    Canvas2D marker;
};

}  // namespace

TEST_F(ObjectGlowTest, ABlurFrameMasksBlursAndAddsTheGlowOverTheFrame) {
    ASSERT_TRUE(view.set_object_glow(true));
    ObjectGlow& glow = *view.object_glow;
    ASSERT_EQ(glow.created, 1);
    EXPECT_EQ(glow.mask->width, i32(sys3d.present_params.BackBufferWidth));
    EXPECT_EQ(glow.mask->format, i32(D3DFMT_A8));
    EXPECT_EQ(glow.vblur->width, 256);

    const auto draws = frame(true);
    // The frame (the square and the glowing mesh), the glowing actors into
    // the mask (the canvas has none), the product, the two blurs and the
    // composite.
    ASSERT_EQ(draws.size(), 6u);
    EXPECT_EQ(draws[0]->render_target_serial, back_buffer_serial());
    EXPECT_EQ(draws[0]->render_states[D3DRS_COLORWRITEENABLE], 15u);
    const TextureRenderTarget* reads[3] = {glow.mask_copy, glow.product, glow.hblur};
    for (int i = 0; i < 3; ++i) {
        const plat::DrawRecord* d = draws[size_t(i) + 2];
        EXPECT_EQ(d->target_width, 256u) << "pass " << i;
        EXPECT_EQ(d->viewport.Width, 256u) << "the work picture is 256 x 192";
        EXPECT_EQ(d->viewport.Height, 192u);
        EXPECT_EQ(d->depth_stencil, nullptr);
        EXPECT_EQ(d->textures[0].texture, device_texture(reads[i])) << "pass " << i;
        EXPECT_NE(d->render_target_serial, back_buffer_serial());
    }
    EXPECT_EQ(draws[2]->textures[1].texture, device_texture(glow.colour_copy))
        << "the product takes the frame's colour";
    EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::StretchRect), 2u) << "the frame and the mask are copied";
    const plat::DrawRecord* composite = draws[5];
    EXPECT_EQ(composite->render_target_serial, back_buffer_serial());
    EXPECT_EQ(composite->textures[0].texture, device_texture(glow.vblur));
    EXPECT_EQ(composite->viewport.Width, sys3d.present_params.BackBufferWidth);
    EXPECT_EQ(composite->render_states[D3DRS_ALPHABLENDENABLE], 1u);
    EXPECT_EQ(composite->render_states[D3DRS_DESTBLEND], DWORD(D3DBLEND_ONE)) << "the glow is added";
    EXPECT_EQ(glow.glow_colour[3], 204);
    EXPECT_EQ(composite->render_states[D3DRS_TEXTUREFACTOR] >> 24, 204u);
}

TEST_F(ObjectGlowTest, AFrameWithoutGlowingObjectsIsRenderedOnceWithNoOverlay) {
    ASSERT_TRUE(view.set_object_glow(true));
    const auto draws = frame(false);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->render_target_serial, back_buffer_serial());
    EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::StretchRect), 0u);
    EXPECT_EQ(object_glow_state.counter, object_glow_state.interval) << "the blur stays due";
}

TEST_F(ObjectGlowTest, TheIntervalReusesTheLastBlurAndARebuildRemakesTheGlow) {
    object_glow_set_interval(2);
    ASSERT_TRUE(view.set_object_glow(true));
    ObjectGlow& glow = *view.object_glow;
    EXPECT_EQ(frame(true).size(), 6u) << "the first frame blurs";
    const auto reused = frame(true);
    ASSERT_EQ(reused.size(), 3u) << "the second one only composites";
    EXPECT_EQ(reused[2]->textures[0].texture, device_texture(glow.vblur));
    EXPECT_EQ(frame(true).size(), 6u);

    // After a display-mode change the next blur frame makes everything again.
    const unsigned old_mask = plat::d3d_serial(glow.mask->texture);
    object_glow_request_rebuild(true);
    frame(true);
    EXPECT_EQ(frame(true).size(), 6u);
    EXPECT_NE(plat::d3d_serial(glow.mask->texture), old_mask);
    EXPECT_EQ(object_glow_state.rebuild, 0);
}

TEST_F(ObjectGlowTest, SwitchingOnTwiceKeepsWhatWasMadeAndOffRendersPlainly) {
    ASSERT_TRUE(view.set_object_glow(true));
    const TextureRenderTarget* mask = view.object_glow->mask;
    ASSERT_TRUE(view.set_object_glow(true));
    EXPECT_EQ(view.object_glow->mask, mask);
    ASSERT_TRUE(view.set_object_glow(false));
    EXPECT_EQ(frame(true).size(), 2u) << "the square and the glowing mesh, nothing more";
}

TEST_F(DeviceTest, ADeviceWithoutPixelShadersCannotGlow) {
    Canvas2D view;
    screen_surface.attach(sys3d.back_buffer);
    ASSERT_TRUE(view.recreate());
    EXPECT_FALSE(view.set_object_glow(true));
    ASSERT_NE(view.object_glow, nullptr);
    EXPECT_EQ(view.object_glow->enabled, 0);
    EXPECT_EQ(view.object_glow->created, 0);
    view.free();
    screen_surface.release();
}

// A view's fog and its screen copy on the GL device. Green ground seen at a
// slant in grey linear fog: the far ground is drawn nearer the fog colour
// than the ground at the camera's target, and without fog both look alike.
// The screen copy takes the finished frame into its texture and lays it back
// over the view as one quad: the picture stays exactly the frame (a
// flipped, shifted or stretched copy would change it).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/model/view_fog.h"
#include "platform/d3d9_headless.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/engine/model_gl/scene_gl_fixture.h"

namespace {

using scene_gl::Rgb;
using scene_test::Quad;

constexpr ColorRGBA kFogGrey{200, 200, 200, 255};
constexpr ColorBGRA kGrass{40, 160, 40, 255};
constexpr float kGroundHalf = 2400, kTile = 100;
constexpr float kFogStart = 300, kFogEnd = 3000;

int distance(const Rgb& a, const Rgb& b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

class ViewFogCopyGlTest : public scene_gl::SceneGlTest {
protected:
    // Green ground under a camera looking across it; `far` is a point of
    // the ground well beyond the camera's target.
    void lay_ground() {
        // Tiles, since the device fogs by the vertices' distances.
        std::vector<Quad> tiles;
        for (float x = -kGroundHalf; x < kGroundHalf; x += kTile)
            for (float y = -kGroundHalf; y < kGroundHalf; y += kTile)
                tiles.push_back({{{x, y, 0}, {x + kTile, y, 0}, {x + kTile, y + kTile, 0}, {x, y + kTile, 0}}});
        group_of(quads(tiles, kGrass), Box3{{-kGroundHalf, -kGroundHalf, -1}, {kGroundHalf, kGroundHalf, 1}});
        const scene_test::CameraBasis basis = scene_test::aim_view(&view, &scene, {0, 0, 0}, 0.4f, 0.35f, 400);
        view.set_viewport(&back, &companion, 0, 0, kWidth - 1, kHeight - 1);
        const float run = std::sqrt(basis.axis.x * basis.axis.x + basis.axis.y * basis.axis.y);
        far_point = {basis.axis.x / run * 1500, basis.axis.y / run * 1500, 0};
        view.set_background_callback([](View*, ColorRGBA* out) { *out = kFogGrey; });
    }

    D3DVECTOR far_point = {};
};

TEST_F(ViewFogCopyGlTest, FarGroundIsFoggedGreyerThanNearGround) {
    lay_ground();
    const Rgb fog = {kFogGrey.r, kFogGrey.g, kFogGrey.b};

    view.draw(0);
    const std::vector<u32> clear = read_back_buffer(kWidth, kHeight, "view_no_fog");
    const Rgb clear_near = at(clear, {0, 0, 0}), clear_far = at(clear, far_point);
    EXPECT_LE(distance(clear_near, clear_far), 6) << "without fog the ground is one green";
    EXPECT_GT(clear_far.g - clear_far.r, 80) << "the ground is green";

    view.set_fog_range(kFogStart, kFogEnd);
    view.set_fog_mode(ViewFog::KIND_DEVICE);
    view.set_fog_enabled(1);
    view.draw(0);
    const std::vector<u32> fogged = read_back_buffer(kWidth, kHeight, "view_fog");
    const Rgb near = at(fogged, {0, 0, 0}), far = at(fogged, far_point);
    EXPECT_LT(distance(far, fog) + 60, distance(near, fog)) << "far ground is nearer the fog colour";
    EXPECT_LT(far.g - far.r, near.g - near.r - 30) << "far ground is greyer";
    EXPECT_GT(far.sum(), near.sum() + 60) << "far ground is lighter";

    view.set_fog_enabled(0);
    view.draw(0);
    const std::vector<u32> off = read_back_buffer(kWidth, kHeight, "");
    EXPECT_LE(distance(at(off, far_point), clear_far), 6) << "switching fog off takes it away";
}

TEST_F(ViewFogCopyGlTest, ScreenCopyLaysTheFrameBackUnchanged) {
    lay_ground();
    // A red box seen at a slant makes a picture that a flip or a shift of
    // the copy would change.
    group_of(quads(box_faces(60, 0, 120), ColorBGRA{40, 40, 220, 255}), Box3{{-60, -60, 0}, {60, 60, 120}});
    view.set_fog_range(kFogStart, kFogEnd);
    view.set_fog_mode(ViewFog::KIND_DEVICE);
    view.set_fog_enabled(1);
    view.draw(0);
    const std::vector<u32> frame = read_back_buffer(kWidth, kHeight, "view_frame");

    EXPECT_EQ(view.screen_copy_on(), 0);
    view.begin_screen_copy();
    EXPECT_EQ(view.screen_copy_active, 0) << "a view without the copy switched on starts none";
    view.set_screen_copy(1);
    ASSERT_NE(view.screen_copy, nullptr);
    EXPECT_EQ(view.screen_copy_on(), 1);

    view.begin_screen_copy();
    EXPECT_EQ(view.screen_copy_active, 1);
    view.draw(0);
    const unsigned copies = plat::d3d_call_count(plat::D3DCall::StretchRect);
    const unsigned draws =
        plat::d3d_call_count(plat::D3DCall::DrawIndexedPrimitive) + plat::d3d_call_count(plat::D3DCall::DrawPrimitive);
    view.end_screen_copy();
    EXPECT_EQ(view.screen_copy_active, 0);
    EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::StretchRect), copies + 1) << "the frame is copied once";
    EXPECT_GT(
        plat::d3d_call_count(plat::D3DCall::DrawIndexedPrimitive) + plat::d3d_call_count(plat::D3DCall::DrawPrimitive),
        draws)
        << "the copy is drawn back";
    const std::vector<u32> copied = read_back_buffer(kWidth, kHeight, "view_screen_copy");
    int differing = 0;
    for (size_t i = 0; i < frame.size(); ++i)
        if ((frame[i] & 0xFFFFFFu) != (copied[i] & 0xFFFFFFu)) ++differing;
    EXPECT_EQ(differing, 0) << "the copy covers the frame pixel for pixel";

    // Switched off, the end of a frame copies nothing.
    view.set_screen_copy(0);
    view.begin_screen_copy();
    view.end_screen_copy();
    EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::StretchRect), copies + 1);
}

}  // namespace

// The lens flare: its fade by the light's distance outside the screen, where
// each element lands, and the texture that all flares share.
#include "engine/fx/lens_flare.h"

#include <gtest/gtest.h>

#include "engine/base/mem.h"
#include "engine/device/display_mode.h"
#include "tests/engine/scene/scene_fixture.h"

namespace {

constexpr i32 W = 640, H = 480;

class LFlareTest : public scene_test::UncachedTextureTest {};

TEST_F(LFlareTest, FadeGrowsWithTheDistanceOutsideTheScreen) {
    LFlare flare;
    flare.init(60, 0.0f, 1.0f, W / 2, H / 2);
    struct Case {
        i16 x, y;
        float fade;
    } cases[] = {
        {320, 240, 0.0f},     {0, 0, 0.0f},     {W, H, 0.0f},          // on the screen (edges included)
        {W + 30, 100, 0.5f},  {-30, 100, 0.5f}, {100, H + 15, 0.25f},  // outside, on one axis
        {W + 15, -45, 0.75f},                                          // the larger of the two
        {W + 500, 100, 1.0f},                                          // no further than the maximum
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(flare.fade_at(c.x, c.y, W, H), c.fade) << c.x << "," << c.y;
    // Without a ramp the flare is at its minimum on the screen, its maximum off it.
    LFlare sharp;
    sharp.init(0, 0.2f, 0.9f, W / 2, H / 2);
    EXPECT_FLOAT_EQ(sharp.fade_at(10, 10, W, H), 0.2f);
    EXPECT_FLOAT_EQ(sharp.fade_at(-1, 10, W, H), 0.9f);
    sharp.deinit();
    flare.deinit();
}

TEST_F(LFlareTest, ElementsLieOnTheLineThroughTheCentre) {
    const i32 blocks = mem.block_count();
    LFlare flare;
    flare.init(60, 0.0f, 1.0f, W / 2, H / 2);
    flare.add_element(0x80FF8040u, 32, 0.0f, "RING");
    flare.add_element(0xFFFFFFFFu, 20, 1.0f, "GLOW");
    flare.add_element(0xFF0000FFu, 10, -0.5f, "DOT");
    ASSERT_EQ(flare.count(), 3);
    EXPECT_STREQ(flare.elements[1].bitmap.c_str(), "GLOW");

    // Factor 0 stays centred on the screen centre; 1 on the light's point;
    // -0.5 half way to the other side.
    const LFlarePlacement centre = flare.place(0, 100, 50, 0.0f, 1.0f, W, H);
    EXPECT_EQ(centre.left, W / 2 - 16);
    EXPECT_EQ(centre.top, H / 2 - 16);
    EXPECT_EQ(centre.right, W / 2 + 15);
    EXPECT_EQ(centre.colour, 0x80FF8040u);
    const LFlarePlacement light = flare.place(1, 100, 50, 0.0f, 1.0f, W, H);
    EXPECT_EQ(light.left, 90);
    EXPECT_EQ(light.top, 40);
    EXPECT_EQ(light.bottom, 59);
    EXPECT_TRUE(light.on_screen);
    const LFlarePlacement opposite = flare.place(2, 100, 50, 0.0f, 1.0f, W, H);
    EXPECT_EQ(opposite.left, 320 + 110 - 5);
    EXPECT_EQ(opposite.top, 240 + 95 - 5);

    // 30 pixels beyond the right edge: half faded, every alpha halved, and
    // the alpha factor scales it again.
    const float fade = flare.fade_at(W + 30, 100, W, H);
    EXPECT_EQ(flare.place(1, W + 30, 100, fade, 1.0f, W, H).colour, 0x7FFFFFFFu);
    EXPECT_EQ(flare.place(0, W + 30, 100, fade, 0.5f, W, H).colour, 0x20FF8040u);
    // The element at the light's point is then off the screen.
    EXPECT_FALSE(flare.place(1, W + 30, 100, fade, 1.0f, W, H).on_screen);

    // Drawing without the bitmaps loaded draws nothing and tells the share shown.
    const i32 saved_w = current_display_mode.width, saved_h = current_display_mode.height;
    current_display_mode.width = W;
    current_display_mode.height = H;
    EXPECT_FLOAT_EQ(flare.draw(W + 30, 100, 1.0f), 0.5f);
    current_display_mode.width = saved_w;
    current_display_mode.height = saved_h;
    flare.deinit();
    EXPECT_EQ(flare.count(), 0);
    EXPECT_EQ(mem.block_count(), blocks);
}

TEST_F(LFlareTest, TheSharedTextureLivesFromTheFirstInitToTheLastDeinit) {
    LFlare a, b;
    a.init(10, 0, 1, 0, 0);
    b.init(10, 0, 1, 0, 0);
    EXPECT_EQ(LFlare::texture_uses, 2);
    a.deinit();
    EXPECT_EQ(LFlare::texture_uses, 1);
    b.deinit();
    EXPECT_EQ(LFlare::texture_uses, 0);
    EXPECT_EQ(LFlare::texture, nullptr);
    b.deinit();
    EXPECT_EQ(LFlare::texture_uses, 0) << "a further deinit leaves the count at 0";
}

}  // namespace

// The city editor's menu over the title city on the GL backend: with the
// developer switch on, its column lies at the left edge, each item framed
// in black, translucent green while idle, light blue while chosen and dull
// red under the mouse, its caption dark blue on each, its open sub-menu
// beside it; with the switch off the view shows none of it. Skipped where no EGL device offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/ui2d/font.h"
#include "game/editor/edit_menu.h"
#include "game/editor/edit_menus.h"
#include "tests/game/cityview_gl/city_gl_fixture.h"
#include "tests/support/pixels.h"

namespace {

using pixels::channel;
using pixels::near;

// A point of item n's fill (left of its caption) in the column at x.
constexpr int kFillDx = 4, kFillDy = 4;
constexpr int kColumnLeft = 20, kSubColumnLeft = 105, kTop = 30, kStep = 27;

class EditMenuGlTest : public CityGlTest {
protected:
    void TearDown() override {
        sys.developer_mode = 0;
        city_edit_menu.set_root(nullptr);
        place_edit_menu.set_root(nullptr);
        CityGlTest::TearDown();
    }
    static u32 at(const std::vector<u32>& px, int x, int y) { return px[size_t(y) * W + size_t(x)]; }
};

TEST_F(EditMenuGlTest, MenuColumnOverTheCityInItsColours) {
    enter_title_city();
    for (const FontSpec& f : font_specs) f.font->init(f.layout);
    input_device.x = W - 10;
    input_device.y = H - 100;
    const std::vector<u32> plain = draw("edit_menu_off");

    sys.developer_mode = 1;
    build_edit_menus();
    // "Scene" (the third item) chosen and open.
    EditMenuItem* scene = city_edit_menu.root->child(2);
    scene->expand();
    scene->down = 1;
    // The mouse over "City", the first item.
    input_device.x = kColumnLeft + 60;
    input_device.y = kTop + kFillDy;
    const std::vector<u32> px = draw("edit_menu_on");

    EXPECT_TRUE(near(at(px, kColumnLeft + kFillDx, kTop + kFillDy), EditMenuItem::kOverColour, 6))
        << std::hex << at(px, kColumnLeft + kFillDx, kTop + kFillDy);
    EXPECT_TRUE(near(at(px, kColumnLeft + kFillDx, kTop + 2 * kStep + kFillDy), EditMenuItem::kSelectedColour, 6))
        << std::hex << at(px, kColumnLeft + kFillDx, kTop + 2 * kStep + kFillDy);
    // An idle item: green laid at about half strength over the city.
    for (int y : {kTop + kStep + kFillDy, kTop + 3 * kStep + kFillDy}) {
        const u32 c = at(px, kColumnLeft + kFillDx, y), under = at(plain, kColumnLeft + kFillDx, y);
        EXPECT_GT(channel(c, 8), channel(under, 8) + 40) << y;
        EXPECT_LT(channel(c, 16), channel(under, 16) + 10) << y;
    }
    // The open sub-menu beside it, idle green; the frame's black corner.
    const u32 sub = at(px, kSubColumnLeft + kFillDx, kTop + 2 * kStep + kFillDy);
    EXPECT_GT(channel(sub, 8), channel(sub, 16) + 60) << std::hex << sub;
    EXPECT_TRUE(near(at(px, kColumnLeft, kTop + kStep), 0xFF000000, 10));
    // Captions in dark blue on every fill: under the mouse, chosen (light
    // blue, where white letters could not be read), idle, and in the sub-menu.
    const auto caption_pixels = [&](int left, int top, u32 want) {
        int n = 0;
        for (int y = top + 1; y < top + EditMenuItem::kHeight; ++y)
            for (int x = left + 1; x < left + EditMenuItem::kWidth; ++x) n += near(at(px, x, y), want, 40);
        return n;
    };
    constexpr int kSomeLetters = 15;
    for (const auto& [left, top] : std::vector<std::pair<int, int>>{{kColumnLeft, kTop},
                                                                    {kColumnLeft, kTop + kStep},
                                                                    {kColumnLeft, kTop + 2 * kStep},
                                                                    {kSubColumnLeft, kTop + 2 * kStep}}) {
        EXPECT_GT(caption_pixels(left, top, EditMenuItem::kCaptionColour), kSomeLetters) << left << "," << top;
        EXPECT_EQ(caption_pixels(left, top, 0xFFFFFFFF), 0) << left << "," << top;
    }
    // Nothing of it without the switch.
    for (int y : {kTop + kFillDy, kTop + 2 * kStep + kFillDy})
        EXPECT_FALSE(near(at(plain, kColumnLeft + kFillDx, y), EditMenuItem::kSelectedColour, 6));
}

}  // namespace

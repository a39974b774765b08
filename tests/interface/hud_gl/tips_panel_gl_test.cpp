// The tips panel for real on the GL backend at 1024 x 768, over a free game
// in Paris: a new staff tip in black on the parchment with its lit bulb and
// its footer in white on the dark strip, then the category list dropped
// down with the two other categories that hold tips. The pictures go to
// VANTRELLO_IMAGE_DIR. Skipped where no EGL device offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <vector>

#include "interface/hud/tips_panel.h"
#include "tests/interface/hud_gl/panel_pixels.h"
#include "tests/support/tips_list.h"

namespace {

// The sample pictures' colours (data/src/pictures/tips.txt).
constexpr u32 kLitBulb = 0xFFE070, kCategoryBar = 0xFFF4CC;

class TipsPanelGlTest : public PanelPictureTest {
protected:
    void SetUp() override {
        PanelPictureTest::SetUp();
        if (!on_gl || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(start_free_game());
        tips_query = &list;
    }
    void TearDown() override {
        tips_query = nullptr;
        PanelPictureTest::TearDown();
    }
    TipsList list;
};

TEST_F(TipsPanelGlTest, ANewTipAndTheCategoryList) {
    if (!on_gl) GTEST_SKIP();
    u32 time = 0;
    for (i16 tip : {41, 71, 11}) list.add(tip, ++time);
    city_view.close_panels(true, true, false);
    tips_panel.show();
    ASSERT_EQ(tips_panel.category, 1) << "the newest, unread: a staff tip";
    std::vector<u32> px = picture("tips_panel");
    const i32 x = tips_panel.left, y = tips_panel.top;
    EXPECT_TRUE(near(at(px, x + 150, y + 100), kParchment)) << std::hex << at(px, x + 150, y + 100);
    EXPECT_GT(count(px, x + 20, y + 45, x + 291, y + 110, dark), 80) << "the tip in black";
    EXPECT_TRUE(near(at(px, x + 273 + 8, y + 119 + 8), kLitBulb)) << "the lit bulb";
    EXPECT_TRUE(near(at(px, x + 150, y + 168), kNavy)) << std::hex << at(px, x + 150, y + 168);
    EXPECT_GT(count(px, x + 14, y + 158, x + 250, y + 172, bright), 40) << "the footer in white";
    EXPECT_GT(count(px, x + 150, y + 21, x + 268, y + 35, dark), 15) << "the category's name on its bar";

    tips_panel.process();
    tips_panel.category_list_open = 1;
    px = picture("tips_category_list");
    EXPECT_TRUE(near(at(px, x + 133, y + 43), kCategoryBar)) << std::hex << at(px, x + 133, y + 43);
    EXPECT_TRUE(near(at(px, x + 133, y + 43 + 16), kCategoryBar)) << "a second row";
    EXPECT_FALSE(near(at(px, x + 133, y + 43 + 32), kCategoryBar)) << "only the two other categories";
    EXPECT_GT(count(px, x + 132, y + 41, x + 285, y + 56, dark), 15) << "a name on the first row";
}

}  // namespace

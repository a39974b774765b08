// The tips panel over a list of tips that came up: it opens on the newest
// unread tip with the lit bulb, which goes out after a second on screen;
// paging wraps within a category and over the categories that hold tips,
// each category keeping its place; a tip that is gone is skipped; the
// category list opens only with other categories and a press outside it
// closes it.
#include <gtest/gtest.h>

#include "engine/device/display_mode.h"
#include "interface/hud/tips_panel.h"
#include "platform/clock.h"
#include "tests/engine/ui2d/widget_input.h"
#include "tests/interface/hud/sample_pictures.h"
#include "tests/support/tips_list.h"

namespace {

class TipsPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(load_sample_pictures(tips_panel_res, "TIPSIN"));
        plat::use_virtual_clock(true);
        plat::set_virtual_time(100000);
        current_display_mode.width = 1024;
        current_display_mode.height = 768;
        tips_query = &list;
        panel().init();
    }
    void TearDown() override {
        panel().hide();
        panel().deinit();
        tips_query = nullptr;
        plat::use_virtual_clock(false);
        tips_panel_res.free();
    }
    static TipsPanel& panel() { return tips_panel; }
    static void draw() {
        for (i32 pass : {1, 2, 4}) panel().disp(pass);
    }
    // A latched button: pressed and let go over itself in two input passes.
    static void click(Button2D& b, WidgetInput& input) {
        draw();
        const i32 x = (b.draw_rect[0] + b.draw_rect[2]) / 2, y = (b.draw_rect[1] + b.draw_rect[3]) / 2;
        input.press(0, x, y);
        panel().detect(0);
        input.release(0, x, y);
        panel().detect(0);
        input.idle();
    }
    static i32 shown_id() {
        const TipInstance* t = panel().shown_tip();
        return t ? t->id : 0;
    }
    TipsList list;
};

TEST_F(TipsPanelTest, ANewTipOpensWithTheLitBulbWhichGoesOutAfterASecond) {
    list.add(11, 100);
    list.add(21, 200);
    list.add(12, 300);  // the newest: category 1, its second tip
    list.items[0].read = list.items[1].read = 1;
    panel().show();
    EXPECT_EQ(panel().category, 1);
    EXPECT_EQ(panel().current_slot()->position, 2);
    EXPECT_EQ(shown_id(), 3);
    plat::advance_virtual_clock(TipsPanel::kReadAfterMs);
    panel().process();
    EXPECT_EQ(list.items[2].read, 0) << "still lit at one second";
    plat::advance_virtual_clock(1);
    panel().process();
    EXPECT_EQ(list.items[2].read, 1) << "out after more than a second";
}

TEST_F(TipsPanelTest, PagingWrapsWithinACategoryAndOverTheCategoriesThatHoldTips) {
    WidgetInput input;
    current_display_mode.width = 1024;
    current_display_mode.height = 768;
    for (i16 tip : {11, 12, 13, 31, 51, 52}) list.add(tip, 10);
    for (TipInstance& t : list.items) t.read = 1;
    panel().show();
    ASSERT_EQ(panel().category, 1);
    const struct {
        Button2D TipsPanel::*button;
        i16 category, position;
    } steps[] = {
        {&TipsPanel::next_tip_button, 1, 2},      {&TipsPanel::next_tip_button, 1, 3},
        {&TipsPanel::next_tip_button, 1, 1},       // wraps to the first
        {&TipsPanel::prev_tip_button, 1, 3},       // and back to the last
        {&TipsPanel::next_category_button, 3, 1},  // category 2 holds none
        {&TipsPanel::next_category_button, 5, 1}, {&TipsPanel::next_tip_button, 5, 2},
        {&TipsPanel::next_category_button, 1, 3},  // wraps, where category 1 was left
        {&TipsPanel::prev_category_button, 5, 2},  // category 5 kept its place too
    };
    for (const auto& s : steps) {
        click(panel().*s.button, input);
        EXPECT_EQ(panel().category, s.category);
        EXPECT_EQ(panel().current_slot()->position, s.position) << "category " << s.category;
    }
}

TEST_F(TipsPanelTest, ATipThatIsGoneIsSkipped) {
    WidgetInput input;
    current_display_mode.width = 1024;
    current_display_mode.height = 768;
    for (i16 tip : {11, 12, 13}) list.add(tip, 10);
    for (TipInstance& t : list.items) t.read = 1;
    panel().show();
    list.gone[1] = true;
    click(panel().next_tip_button, input);
    EXPECT_EQ(panel().current_slot()->position, 3);
    list.gone[0] = list.gone[2] = true;
    click(panel().next_tip_button, input);
    EXPECT_EQ(panel().current_slot()->position, 0) << "none left";
    EXPECT_EQ(panel().shown_tip(), nullptr);
}

TEST_F(TipsPanelTest, TheCategoryListHoldsTheOtherCategoriesAndAPressOutsideClosesIt) {
    WidgetInput input;
    current_display_mode.width = 1024;
    current_display_mode.height = 768;
    list.add(11, 10);
    panel().hide();  // the control bar closes every panel first
    panel().show();
    panel().process();
    const i32 bar_x = panel().left + 200, bar_y = panel().top + 28;
    input.press(0, bar_x, bar_y);
    EXPECT_FALSE(panel().detect(0)) << "one category: no list";
    EXPECT_EQ(panel().category_list_open, 0);

    list.add(41, 20);
    list.add(71, 30);
    for (TipInstance& t : list.items) t.read = 1;
    panel().hide();
    panel().categories_built = 0;
    panel().show();
    panel().process();
    EXPECT_EQ(panel().other_categories, 2);
    input.press(0, bar_x, bar_y);
    EXPECT_TRUE(panel().detect(0));
    ASSERT_EQ(panel().category_list_open, 1);
    for (i32 pass : {1, 2, 4}) panel().disp_overlay(pass);
    EXPECT_EQ(panel().slots[3].bar_button.draw_rect[1], panel().top + 41);
    EXPECT_EQ(panel().slots[6].bar_button.draw_rect[1], panel().top + 41 + TipsPanel::kRowHeight);
    EXPECT_EQ(panel().slots[0].bar_button.enabled, 0) << "not the current category";
    input.press(0, panel().left + 5, panel().top + 140);
    EXPECT_TRUE(panel().detect(0));
    EXPECT_EQ(panel().category_list_open, 0);
    EXPECT_EQ(panel().category, 1);
}

}  // namespace

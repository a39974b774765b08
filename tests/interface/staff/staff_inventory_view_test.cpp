// The chef page's inventory view: one trash button per entry, the quality
// bar's width, and a trash click that throws the entry away at once, also
// while the list is scrolled or when the entry went meanwhile.
#include <gtest/gtest.h>

#include "game/res/ingred_res.h"
#include "game/units/unit_array.h"
#include "interface/staff/staff_panel.h"
#include "platform/clock.h"
#include "tests/support/one_restaurant.h"
#include "tests/support/panel_driver.h"

namespace {

using panel_test::PanelDriver;

TEST(StaffInventoryFigures, TheQualityBarIsFortyPixelsAtFullQuality) {
    struct Case {
        i32 quality, width;
    };
    for (const Case& c : {Case{0, 0}, Case{80, 32}, Case{100, 40}, Case{120, 40}})
        EXPECT_EQ(ChefInfoPanel::quality_bar_width(c.quality), c.width) << c.quality;
}

class StaffInventoryViewTest : public OneRestaurantTest {
protected:
    void SetUp() override {
        OneRestaurantTest::SetUp();
        if (HasFatalFailure()) return;
        plat::use_virtual_clock(true);
        PanelDriver driver(
            *input, [this] { frame(); }, [] { game_hooks.view_input(GAME_MODE_CITY); });
        ASSERT_TRUE(driver.click_help("BChef"));
        p.page = ChefInfoPanel::CHEF_PAGE;
        frame();
        chef = unit_array.get(p.chef_unit_id);
        ASSERT_NE(chef, nullptr);
        chef->remove_all_inventory();
        p.start_action(ChefInfoPanel::INVENTORY_VIEW);
        ASSERT_EQ(p.action, ChefInfoPanel::INVENTORY_VIEW);
    }
    void TearDown() override {
        plat::use_virtual_clock(false);
        OneRestaurantTest::TearDown();
    }
    void step() {
        p.process();
        frame();
    }
    ChefInfoPanel& p = chef_panel;
    Unit* chef = nullptr;
};

TEST_F(StaffInventoryViewTest, TrashThrowsTheEntryAwayAtOnce) {
    step();
    EXPECT_EQ(p.trash_count, 0);
    EXPECT_EQ(p.inventory_slider.max, 0);

    // More entries than the view shows: it scrolls; each has its button.
    const i32 n = p.inventory_rows + 1;
    ASSERT_GT(ingred_res.count, 0);
    for (i32 i = 1; i <= n; ++i)
        ASSERT_GT(chef->add_inventory(1, i16((i - 1) % ingred_res.count + 1), 2.0f, i16(60 + i), 1.0f), 0);
    step();
    ASSERT_EQ(p.trash_count, n);
    EXPECT_EQ(p.inventory_slider.max, 2);

    // Scrolled to the end, the last entry's trash takes it away; the list
    // no longer scrolls and shows from the top.
    p.inventory_slider.set_value(p.inventory_slider.max);
    frame();
    Button2D& last = p.trash_buttons[n - 1].button;
    ASSERT_TRUE(last.visible);
    EXPECT_FALSE(p.trash_buttons[0].button.visible) << "scrolled out";
    click(last);
    EXPECT_EQ(chef->inventory.count, n - 1);
    EXPECT_EQ(p.trash_count, n - 1);
    EXPECT_EQ(p.inventory_slider.max, 0);
    EXPECT_EQ(p.inventory_slider.value, 0);

    // The first entry goes, the others keep their order.
    const i16 second = *static_cast<const i16*>(chef->inventory.get(2));
    frame();
    click(p.trash_buttons[0].button);
    ASSERT_EQ(chef->inventory.count, n - 2);
    EXPECT_EQ(*static_cast<const i16*>(chef->inventory.get(1)), second);

    // An entry used up in the kitchen after the buttons were made: its row
    // goes with it and a click there removes nothing else; the next step
    // has one button per entry again.
    frame();
    Button2D& row = p.trash_buttons[p.trash_count - 1].button;
    const i32 x = row.draw_rect[0] + 2, y = row.draw_rect[1] + 2;
    chef->remove_inventory(*static_cast<const i16*>(chef->inventory.get(chef->inventory.count)));
    const i32 left = chef->inventory.count;
    click(x, y);
    EXPECT_EQ(chef->inventory.count, left);
    step();
    EXPECT_EQ(p.trash_count, left);
}

}  // namespace

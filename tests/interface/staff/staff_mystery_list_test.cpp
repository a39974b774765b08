// The staff panel's mystery item list: rows greyed where the shown member
// cannot receive the item, the choice, and giving the last item, which
// ends the action.
#include <gtest/gtest.h>

#include "game/state/mysterious_item.h"
#include "game/units/unit_array.h"
#include "interface/staff/staff_panel.h"
#include "platform/clock.h"
#include "tests/support/one_restaurant.h"

namespace {

class StaffMysteryListTest : public OneRestaurantTest {
protected:
    void SetUp() override {
        OneRestaurantTest::SetUp();
        if (HasFatalFailure()) return;
        plat::use_virtual_clock(true);
        mysterious_item_array.clear();
        p.open();
        p.show();
        p.page = ChefInfoPanel::CHEF_PAGE;
        frame();
        p.page = ChefInfoPanel::STAFF_PAGE;
        frame();
        ASSERT_GT(p.chef_unit_id, 0);
        ASSERT_GT(p.staff_unit_id, 0);
    }
    void TearDown() override {
        mysterious_item_array.clear();
        plat::use_virtual_clock(false);
        OneRestaurantTest::TearDown();
    }
    // The row of an item of the table by its code.
    MysteryRow* row_of(const char* code) {
        const i32 item = mysterious_item_res.find_by_name(code);
        for (i32 i = 0; i < p.mystery_row_count; ++i)
            if (mysterious_item_array.get(p.mystery_rows[i].entry)->item == item) return &p.mystery_rows[i];
        return nullptr;
    }
    ChefInfoPanel& p = chef_panel;
};

TEST_F(StaffMysteryListTest, AChefsOnlyItemIsGreyedForOtherStaffAndTheLastOneEndsTheAction) {
    ASSERT_EQ(mysterious_item_array.add_by_name("GOLDLADLE", 1) > 0, true);
    ASSERT_EQ(mysterious_item_array.add_by_name("SERVBOOK", 1) > 0, true);
    struct Case {
        i16 page;
        bool ladle, book;
    };
    for (const Case& c : {Case{ChefInfoPanel::STAFF_PAGE, false, true}, Case{ChefInfoPanel::CHEF_PAGE, true, false}}) {
        p.page = c.page;
        p.action = ChefInfoPanel::NO_ACTION;
        p.start_action(ChefInfoPanel::MYSTERY_ITEM);
        ASSERT_EQ(p.action, ChefInfoPanel::MYSTERY_ITEM);
        ASSERT_EQ(p.mystery_row_count, 2);
        EXPECT_EQ(p.mystery_slider.max, 0) << "fewer than six rows fit";
        EXPECT_EQ(row_of("GOLDLADLE")->button.enabled, c.ladle) << "page " << c.page;
        EXPECT_EQ(row_of("SERVBOOK")->button.enabled, c.book) << "page " << c.page;
        frame();
        // A greyed row takes no click; an active one becomes the choice.
        MysteryRow* grey = row_of(c.ladle ? "SERVBOOK" : "GOLDLADLE");
        click(grey->button);
        EXPECT_EQ(p.mystery_selected, 0);
        MysteryRow* active = row_of(c.ladle ? "GOLDLADLE" : "SERVBOOK");
        frame();
        click(active->button);
        EXPECT_EQ(p.mystery_selected, active->entry);
        EXPECT_EQ(active->button.down, 1);
    }

    // The ladle on the chef: used, one row left, the action goes on.
    EXPECT_TRUE(p.confirm_mystery_item());
    EXPECT_EQ(mysterious_item_array.size(), 1);
    EXPECT_EQ(p.mystery_row_count, 1);
    EXPECT_EQ(p.mystery_selected, 0);
    EXPECT_EQ(p.action, ChefInfoPanel::MYSTERY_ITEM);
    // The book suits no chef: refused, the item stays, the input goes on.
    p.mystery_selected = 1;
    EXPECT_FALSE(p.confirm_mystery_item());
    EXPECT_EQ(mysterious_item_array.size(), 1);
    // On the staff page the last item is used: the action ends.
    p.page = ChefInfoPanel::STAFF_PAGE;
    p.mystery_button.down = 1;
    EXPECT_TRUE(p.confirm_mystery_item());
    EXPECT_EQ(mysterious_item_array.size(), 0);
    EXPECT_EQ(p.action, ChefInfoPanel::NO_ACTION);
    EXPECT_EQ(p.mystery_button.down, 0);
    // On the overview nothing is given.
    p.page = ChefInfoPanel::OVERVIEW_PAGE;
    p.action = ChefInfoPanel::MYSTERY_ITEM;
    p.mystery_selected = 1;
    EXPECT_FALSE(p.confirm_mystery_item());
}

}  // namespace

// The people's figures on the GL backend at 1024 x 768, over a free game in
// Paris with the player's restaurant staffed and shown inside: the staff
// panel's portrait of a chef of body and head (the figure fills part of the
// portrait's box, the head drawn on the body's head bone), and the chef assignment
// panel on a dish of the menu with seven ingredient rows, five shown with
// their strips, names, quality bars and the scroll bar, the chef's name,
// gauges and figure. The pictures go to VANTRELLO_IMAGE_DIR. Skipped where
// no EGL device offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/actor.h"
#include "engine/ui2d/bitmap_set.h"
#include "game/business/company_recipe.h"
#include "game/business/food_menu.h"
#include "game/res/ingredient_array.h"
#include "game/res/recipe_res.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"
#include "interface/hud/hud_panels.h"
#include "interface/staff/chef_assignment_panel.h"
#include "interface/staff/staff_panel.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/interface/build_gl/free_game_gl_fixture.h"
#include "tests/support/staffed_bistro.h"
#include "tests/interface/staff_gl/staff_colours.h"

namespace {

using staff_colours::blue;
using staff_colours::bright;
using staff_colours::dark;
using staff_colours::green;
using staff_colours::greenish;
using staff_colours::near;
using staff_colours::red;

bool golden(u32 c) { return red(c) > 150 && green(c) > 80 && blue(c) < 80 && red(c) > green(c) + 20; }

// The sample pictures' colours (data/src/pictures/chef_assignment.txt).
constexpr u32 kTitleBar = 0x141B28, kParchment = 0xF6E7B0, kStripOdd = 0x56729A, kStripEven = 0x3B4F6B;

class StaffFiguresGlTest : public FreeGameGlTest {
protected:
    StaffFiguresGlTest() {
        width = 1024;
        height = 768;
    }
    void SetUp() override {
        FreeGameGlTest::SetUp();
        if (!on_gl || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(open_staffed_restaurant(firm));
        for (i32 i = 1; i <= firm->unit_count(); ++i)
            if (Unit* u = unit_array.get(firm->get_unit_id(i)); u && u->as_chef() && !u->is_unique_model_chef())
                chef = u->as_chef();
        ASSERT_NE(chef, nullptr) << "a chef of body and head";
        chef_panel_res.load("CHEF");
        chef_hire_list_res.load("CHEFHLST");
        chef_assignment_res.load("CHEFASS");
        chef_panel.init();
        Frame2D::open(&chef_assignment_panel, -1, -1, 0, 0, 0, 1, 0);
    }
    void TearDown() override {
        if (!on_gl) return;
        Frame2D::close(&chef_assignment_panel);
        chef_panel.deinit();
        chef_assignment_res.free();
        chef_panel_res.free();
        chef_hire_list_res.free();
        FreeGameGlTest::TearDown();
    }
    std::vector<u32> picture(const std::string& name) {
        draw_frames();
        std::vector<u32> px = read_back_buffer(width, height, name);
        for (u32& c : px) c &= 0xFFFFFFu;
        return px;
    }

    Firm* firm = nullptr;
    UnitChef* chef = nullptr;
};

TEST_F(StaffFiguresGlTest, ThePortraitShowsTheChefWithHisHead) {
    if (!on_gl) GTEST_SKIP();
    ChefInfoPanel& p = chef_panel;
    p.open();
    p.show();
    // The panel's first step on the restaurant chooses its first members.
    draw_frames();
    p.page = ChefInfoPanel::CHEF_PAGE;
    p.chef_unit_id = chef->id;
    p.chef_chosen = 1;
    p.build_portrait();
    ASSERT_NE(p.portrait_actor_2, nullptr);
    p.portrait_actor->drawn = p.portrait_actor_2->drawn = 0;
    const std::vector<u32> whole = picture("staff_portrait_head");
    EXPECT_TRUE(p.portrait_actor->drawn);
    EXPECT_TRUE(p.portrait_actor_2->drawn) << "the head is drawn with the body";
    // The head stands where the body's head bone is.
    const D3DMATRIX& head = p.portrait_actor_2->get_node()->world;
    const D3DMATRIX& bone = p.portrait_actor_2->get_node()->parent->world;
    EXPECT_NEAR(head._41, bone._41, 0.01f);
    EXPECT_NEAR(head._42, bone._42, 0.01f);
    EXPECT_NEAR(head._43, bone._43, 0.01f);
    EXPECT_GT(head._43, p.portrait_actor->get_node()->world._43) << "above the body's root";
    p.release_portrait();
    const std::vector<u32> empty = picture("staff_portrait_empty");
    // The portrait's box: 26..78 x 130..206.
    EXPECT_GT(changed(whole, empty, 26, 130, 78, 206), 300) << "the figure fills part of the box";
    EXPECT_EQ(changed(whole, empty, 300, 300, 400, 400), 0) << "nothing outside the panel moves";
}

TEST_F(StaffFiguresGlTest, TheChefAssignmentPanelWithSevenRows) {
    if (!on_gl) GTEST_SKIP();
    FoodMenu* menu = firm->get_food_menu();
    ASSERT_NE(menu, nullptr);
    for (const char* code : staffed_bistro::kDishCodes) {
        const i16 recipe_id = i16(recipe_array.add(recipe_res.find_recipe(code), true, 0));
        menu->set_dish(recipe_id, recipe_array.get(recipe_id)->price, FoodMenuDish::ORIGIN_PANEL, "", 0);
    }
    ASSERT_GE(menu->dish_count(), 1) << "the bistro's menu";
    FoodMenuDish* dish = menu->get_dish(1);
    Recipe* recipe = dish->get_recipe();
    const RecipeInfo* info = recipe_res.get_recipe(recipe->definition);
    std::vector<i16> used;
    for (i32 k = 1; k <= recipe->ingredient_count(); ++k)
        if (const IngredientEntry* e = recipe->get_ingredient(k); e->in_use && info->find_ingredient(e->ingredient))
            used.push_back(e->ingredient);
    ASSERT_FALSE(used.empty());
    chef->remove_all_inventory();
    const i16 qualities[] = {40, 60, 80, 100, 120, 70, 90};
    for (i32 i = 0; i < 7; ++i)
        ASSERT_GT(chef->add_inventory(InventoryEntry::KIND_INGREDIENT, used[size_t(i) % used.size()], 1500.0f + 10 * i,
                                      qualities[i], 1.0f),
                  0);
    ChefAssignmentPanel& p = chef_assignment_panel;
    p.open(menu->id, 1);
    while (p.current_chef() != chef) p.step_chef(1);
    ASSERT_EQ(p.row_count, 7);
    p.assign_check.down = 1;
    p.apply_check();
    p.toggle_row(1);
    const std::vector<u32> px = picture("chef_assignment");
    const i32 x0 = (width - ChefAssignmentPanel::kWidth) / 2, y0 = (height - ChefAssignmentPanel::kHeight) / 2;
    EXPECT_TRUE(near(at(px, x0 + 300, y0 + 10), kTitleBar)) << std::hex << at(px, x0 + 300, y0 + 10);
    EXPECT_GT(count(px, x0 + 10, y0 + 3, x0 + 200, y0 + 17, bright), 20) << "the title";
    EXPECT_TRUE(near(at(px, x0 + 170, y0 + 35), kParchment)) << std::hex << at(px, x0 + 170, y0 + 35);
    EXPECT_GT(count(px, x0 + 16, y0 + 30, x0 + 166, y0 + 44, dark), 15) << "the chef column's heading";
    EXPECT_GT(count(px, x0 + 36, y0 + 45, x0 + 149, y0 + 60, dark), 15) << "the chef's name on its bar";
    EXPECT_GT(count(px, x0 + 89, y0 + 79, x0 + 168, y0 + 86, greenish), 20) << "the reputation gauge";
    EXPECT_GT(count(px, x0 + 26, y0 + 170, x0 + 158, y0 + 215, bright), 40) << "years, wage and age";
    EXPECT_GT(count(px, x0 + 15, y0 + 225, x0 + 140, y0 + 255, dark), 20) << "the check box's caption";
    // Five rows of the seven, the strips alternating, each with its name and quality bar.
    for (i32 k = 1; k <= 5; ++k) {
        const i32 y = y0 + 46 + 32 * (k - 1);
        SCOPED_TRACE("row " + std::to_string(k));
        EXPECT_TRUE(near(at(px, x0 + 184 + 60, y + 14), (1 + k) % 2 == 0 ? kStripEven : kStripOdd))
            << std::hex << at(px, x0 + 184 + 60, y + 14);
        EXPECT_GT(count(px, x0 + 190, y + 1, x0 + 299, y + 14, bright), 15) << "the ingredient's name";
        EXPECT_GT(count(px, x0 + 189, y + 16, x0 + 264, y + 31, bright), 8) << "the amount";
        const i32 bar = std::min<i32>(qualities[k - 1], 100) * 40 / 100;
        EXPECT_NEAR(count(px, x0 + 268, y + 22, x0 + 310, y + 22, golden), bar, 1);
    }
    EXPECT_GT(count(px, x0 + 299, y0 + 48, x0 + 311, y0 + 60, greenish), 10) << "the first row's tick";
    EXPECT_GT(count(px, x0 + 315, y0 + 46, x0 + 325, y0 + 206, golden), 20) << "the scroll bar";
    p.close();
}

}  // namespace

// The chef page's skill view on the one-restaurant game: which recipes it
// lists for a chef and for a candidate, the menu filter, the smaller range
// of cuisine types in the first campaign, and collapsing groups at the
// end of the scrolled list.
#include <gtest/gtest.h>

#include "game/business/firm.h"
#include "game/business/food_menu.h"
#include "game/flow/game.h"
#include "game/res/recipe_res.h"
#include "game/res/staff_res.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"
#include "game/res/unit_res.h"
#include "interface/staff/staff_panel.h"
#include "platform/clock.h"
#include "tests/support/one_restaurant.h"
#include "tests/support/panel_driver.h"

namespace {

using panel_test::PanelDriver;

i32 listed_rows() {
    i32 n = 0;
    for (i32 t = 1; t <= ChefInfoPanel::kCuisineTypes; ++t) n += chef_panel.skill_groups[t].count;
    return n;
}

i32 titles() {
    i32 n = 0;
    for (i32 t = 1; t <= ChefInfoPanel::kCuisineTypes; ++t) n += chef_panel.skill_groups[t].count > 0;
    return n;
}

// Recipes of the table by their listed cuisine type, up to `n`, starting
// with the types above `from`.
std::vector<i16> recipes_of_types(i32 n, i32 from = 0) {
    std::vector<i16> ids;
    for (i32 pass = 0; pass < 2 && i32(ids.size()) < n; ++pass)
        for (i32 r = 1; r <= recipe_res.count && i32(ids.size()) < n; ++r) {
            const i32 t = recipe_res.get_recipe(r)->default_cuisine_type();
            if (t >= 1 && (pass == 0) == (t > from)) ids.push_back(i16(r));
        }
    return ids;
}

class StaffSkillViewTest : public OneRestaurantTest {
protected:
    void SetUp() override {
        OneRestaurantTest::SetUp();
        if (HasFatalFailure()) return;
        plat::use_virtual_clock(true);
        PanelDriver driver(
            *input, [this] { frame(); }, [] { game_hooks.view_input(GAME_MODE_CITY); });
        ASSERT_TRUE(driver.click_help("BChef"));
        ASSERT_TRUE(chef_panel.shown);
        frame();
        chef_panel.page = ChefInfoPanel::CHEF_PAGE;
        frame();
        ASSERT_GT(chef_panel.chef_unit_id, 0);
        chef = unit_array.get(chef_panel.chef_unit_id)->as_chef();
        ASSERT_NE(chef, nullptr);
    }
    void TearDown() override {
        game.game_type = saved_game_type;
        plat::use_virtual_clock(false);
        OneRestaurantTest::TearDown();
    }
    // One tick of the panel and a drawn frame.
    void step() {
        chef_panel.process();
        frame();
    }
    void give_recipes(const std::vector<i16>& ids) {
        while (chef->recipe_count() > 0) chef->remove_recipe(1);
        for (i16 r : ids) chef->add_recipe(r, 50.0f);
    }
    // A free chef record with the given recipe entries, chosen while hiring.
    void hire_candidate(const std::vector<i16>& entries) {
        if (chef_panel.action != ChefInfoPanel::HIRE) chef_panel.start_action(ChefInfoPanel::HIRE);
        ASSERT_EQ(chef_panel.action, ChefInfoPanel::HIRE);
        i32 id = 0;
        for (i32 i = 1; i <= staff_res.count && !id; ++i)
            if (staff_res.get(i)->job == UNIT_CHEF) id = i;
        ASSERT_GT(id, 0);
        StaffInfo* s = staff_res.get(id);
        for (i32 i = 0; i < StaffInfo::kRecipeSlots; ++i)
            s->recipes[i] = {i < i32(entries.size()) ? entries[size_t(i)] : i16(0), 70.0f};
        chef_panel.chef_candidate = i16(id);
        chef_panel.build_skill_list();
    }

    UnitChef* chef = nullptr;
    u8 saved_game_type = game.game_type;
};

TEST_F(StaffSkillViewTest, AChefWithoutRecipesShowsNothingAndTheFilterFollowsTheMenu) {
    give_recipes({});
    step();  // the per-frame step notices the changed recipes
    EXPECT_EQ(listed_rows(), 0);
    EXPECT_EQ(titles(), 0);
    EXPECT_EQ(chef_panel.skill_slider.max, 0);
    EXPECT_EQ(chef_panel.skill_rows_total, 0);

    // Recipes of which the menu holds none: the menu filter lists nothing,
    // and the unfiltered view lists them all under their types.
    FoodMenu* menu = rome->get_food_menu();
    ASSERT_NE(menu, nullptr);
    if (menu->dish_count() == 0) {
        const i16 recipe = i16(recipe_array.add(recipe_res.find_recipe(staffed_bistro::kDishCodes[0]), true, 0));
        menu->set_dish(recipe, recipe_array.get(recipe)->price, FoodMenuDish::ORIGIN_PANEL, "", 0);
    }
    ASSERT_GT(menu->dish_count(), 0);
    std::vector<i16> off_menu;
    for (i16 r : recipes_of_types(recipe_res.count))
        if (!menu->find_dish_by_recipe(r) && off_menu.size() < 6) off_menu.push_back(r);
    ASSERT_EQ(off_menu.size(), 6u);
    give_recipes(off_menu);
    step();
    EXPECT_EQ(listed_rows(), 6);
    chef_panel.skill_filter = 2;
    chef_panel.build_skill_list();
    EXPECT_EQ(listed_rows(), 0);
    // Without a restaurant the filter has no effect.
    Firm* saved = chef_panel.current_firm;
    chef_panel.current_firm = nullptr;
    chef_panel.build_skill_list();
    EXPECT_EQ(listed_rows(), 6);
    chef_panel.current_firm = saved;
    // One dish of the menu that the chef knows is all the filter lets through.
    const i16 on_menu = menu->get_dish(1)->get_recipe()->definition;
    chef->add_recipe(on_menu, 80.0f);
    chef_panel.build_skill_list();
    ASSERT_EQ(listed_rows(), 1);
    const SkillGroup& g = chef_panel.skill_groups[recipe_res.get_recipe(on_menu)->default_cuisine_type()];
    EXPECT_EQ(g.rows[0].recipe, on_menu);
    EXPECT_EQ(g.rows[0].skill, 80);
}

TEST_F(StaffSkillViewTest, ACandidatesEntriesEndAtTheFirstEmptyOne) {
    struct Case {
        std::vector<i16> entries;
        i32 rows;
    };
    std::vector<i16> full = recipes_of_types(StaffInfo::kRecipeSlots);
    ASSERT_EQ(full.size(), size_t(StaffInfo::kRecipeSlots));
    std::vector<i16> gap = full;
    gap[2] = 0;
    for (const Case& c : {Case{full, 15}, Case{gap, 2}}) {
        ASSERT_NO_FATAL_FAILURE(hire_candidate(c.entries));
        EXPECT_EQ(listed_rows(), c.rows);
        // Every non-empty group has a title line, every group is expanded.
        EXPECT_EQ(chef_panel.skill_rows_total, c.rows + titles());
        i32 line = -1;
        for (i32 t = 1; t <= ChefInfoPanel::kCuisineTypes; ++t) {
            const SkillGroup& g = chef_panel.skill_groups[t];
            EXPECT_EQ(g.expanded, 1);
            if (g.count == 0) continue;
            EXPECT_EQ(g.first_row, line + 1) << "type " << t;
            line = g.first_row + g.count;
        }
    }
}

TEST_F(StaffSkillViewTest, TheFirstCampaignListsOnlyTheFirstFiveCuisineTypes) {
    // The sample recipes are all of the first five types: one becomes a
    // coffee-house dish (class 5, type 6) for this test.
    const std::vector<i16> known = recipes_of_types(4);
    ASSERT_EQ(known.size(), 4u);
    RecipeInfo* coffee = recipe_res.get_recipe(known[0]);
    ASSERT_GE(coffee->class_count, 1);
    ASSERT_GE(coffee->type_count, 1);
    const i16 saved_class = coffee->classes[0], saved_type = coffee->types[0];
    coffee->classes[0] = 5;
    coffee->types[0] = 6;
    ASSERT_EQ(coffee->default_cuisine_type(), 6);
    give_recipes(known);
    chef_panel.build_skill_list();
    EXPECT_EQ(listed_rows(), 4);
    EXPECT_EQ(chef_panel.skill_groups[6].count, 1);
    game.game_type = 1;
    chef_panel.build_skill_list();
    EXPECT_EQ(listed_rows(), 3);
    EXPECT_EQ(chef_panel.skill_groups[6].count, 0);
    EXPECT_EQ(chef_panel.skill_rows_total, 3 + titles());
    coffee->classes[0] = saved_class;
    coffee->types[0] = saved_type;
}

TEST_F(StaffSkillViewTest, CollapsingTheLastGroupAtTheEndClampsTheSlider) {
    give_recipes(recipes_of_types(recipe_res.count));
    step();
    const i32 total = chef_panel.skill_rows_total;
    ASSERT_GT(total, chef_panel.skill_rows) << "the list must scroll";
    EXPECT_EQ(chef_panel.skill_slider.max, total - chef_panel.skill_rows + 1);
    i32 last = 0;
    for (i32 t = 1; t <= ChefInfoPanel::kCuisineTypes; ++t)
        if (chef_panel.skill_groups[t].count > 0) last = t;
    SkillGroup& g = chef_panel.skill_groups[last];
    chef_panel.skill_slider.set_value(chef_panel.skill_slider.max);
    frame();
    ASSERT_TRUE(g.toggle.visible) << "the last title shows at the end of the list";
    click(g.toggle);
    EXPECT_EQ(g.expanded, 0);
    EXPECT_EQ(chef_panel.skill_rows_total, total - g.count);
    const i32 max = chef_panel.skill_rows_total > chef_panel.skill_rows
                        ? chef_panel.skill_rows_total - chef_panel.skill_rows + 1
                        : 0;
    EXPECT_EQ(chef_panel.skill_slider.max, max);
    EXPECT_LE(chef_panel.skill_slider.value, max);
    frame();
    ASSERT_TRUE(g.header.visible);
    click(g.header);
    EXPECT_EQ(g.expanded, 1);
    EXPECT_EQ(chef_panel.skill_rows_total, total);
}

}  // namespace

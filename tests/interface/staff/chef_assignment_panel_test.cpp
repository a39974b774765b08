// The chef assignment panel on the first dish of Rome's menu: a chef's
// inventory offers only the recipe's ingredients, one entry per ingredient
// can be ticked, OK writes the dish's chef and stock in row order, Reset
// gives the stock back at once, Cancel and Escape commit nothing, the
// arrows keep the assigned chef's ticks; the contest and favour-food modes
// fill their callers' lists; gone entries and unknown chefs harm nothing.
#include <gtest/gtest.h>

#include <vector>

#include "game/business/company_recipe.h"
#include "game/business/food_menu.h"
#include "game/res/ingred_res.h"
#include "game/res/ingredient_array.h"
#include "game/res/recipe_res.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"
#include "interface/staff/chef_assignment_panel.h"
#include "platform/clock.h"
#include "tests/support/one_restaurant.h"

namespace {

std::vector<i16> ids_of(const DynArray& a) {
    std::vector<i16> out;
    for (i32 n = 1; n <= a.count; ++n) out.push_back(*static_cast<const i16*>(a.get(n)));
    return out;
}

class ChefAssignmentPanelTest : public OneRestaurantTest {
protected:
    void SetUp() override {
        OneRestaurantTest::SetUp();
        if (HasFatalFailure()) return;
        plat::use_virtual_clock(true);
        FoodMenu* menu = rome->get_food_menu();
        ASSERT_NE(menu, nullptr);
        // The staffed bistro's dishes on the menu, the first one asked for.
        for (const char* code : staffed_bistro::kDishCodes) {
            const i16 definition = recipe_res.find_recipe(code);
            ASSERT_GT(definition, 0) << code;
            const i16 recipe = i16(recipe_array.add(definition, true, 0));
            menu->set_dish(recipe, recipe_array.get(recipe)->price, FoodMenuDish::ORIGIN_PANEL, "", 0);
        }
        ASSERT_GE(menu->dish_count(), 1);
        menu_id = menu->id;
        dish = menu->get_dish(1);
        Recipe* recipe = dish->get_recipe();
        ASSERT_NE(recipe, nullptr);
        const RecipeInfo* info = recipe_res.get_recipe(recipe->definition);
        ASSERT_NE(info, nullptr);
        for (i32 k = 1; k <= recipe->ingredient_count(); ++k) {
            const IngredientEntry* e = recipe->get_ingredient(k);
            if (e->in_use && info->find_ingredient(e->ingredient)) used.push_back(e->ingredient);
        }
        ASSERT_GE(used.size(), 2u) << "the dish uses two ingredients at least";
        for (i16 g = 1; g <= ingred_res.count && !unused; ++g)
            if (!info->find_ingredient(g)) unused = g;
        ASSERT_GT(unused, 0);
        p.open(menu_id, 1);
        ASSERT_GE(p.chef_list.count, 2) << "Rome has two chefs";
        first = p.current_chef();
        ASSERT_NE(first, nullptr);
        first->remove_all_inventory();
        // Two batches of the first ingredient, one of the second; an
        // ingredient the dish does not use and an item are not offered.
        a80 = i16(first->add_inventory(InventoryEntry::KIND_INGREDIENT, used[0], 2000.0f, 80, 1.0f));
        b100 = i16(first->add_inventory(InventoryEntry::KIND_INGREDIENT, used[1], 3.0f, 100, 1.0f));
        first->add_inventory(InventoryEntry::KIND_INGREDIENT, unused, 5.0f, 100, 1.0f);
        a120 = i16(first->add_inventory(InventoryEntry::KIND_INGREDIENT, used[0], 500.0f, 120, 1.0f));
        first->add_inventory(0, 1, 1.0f, 100, 1.0f);
        p.close();
        dish->cook = 0;
        dish->stock.clear(false);
        p.open(menu_id, 1);
        frame();
    }
    void TearDown() override {
        if (p.visible) p.close();
        plat::use_virtual_clock(false);
        OneRestaurantTest::TearDown();
    }
    std::vector<i16> row_entries() const {
        std::vector<i16> out;
        for (i32 n = 1; n <= p.row_count; ++n) out.push_back(p.row(n)->entry);
        return out;
    }
    std::vector<i16> ticked() const {
        std::vector<i16> out;
        for (i32 n = 1; n <= p.row_count; ++n)
            if (p.row(n)->button.down) out.push_back(p.row(n)->entry);
        return out;
    }
    void click_row(i32 n) {
        frame();
        click(p.row(n)->button);
    }

    ChefAssignmentPanel& p = chef_assignment_panel;
    i16 menu_id = 0;
    FoodMenuDish* dish = nullptr;
    std::vector<i16> used;
    i16 unused = 0;
    UnitChef* first = nullptr;
    i16 a80 = 0, b100 = 0, a120 = 0;
};

TEST_F(ChefAssignmentPanelTest, OneEntryPerIngredientAndOkWritesTheChefAndStockInRowOrder) {
    EXPECT_EQ(row_entries(), (std::vector<i16>{a80, b100, a120})) << "the recipe's ingredients, inventory order";
    EXPECT_FALSE(p.assign_check.down);
    // Unticked, the rows do not respond.
    click_row(1);
    EXPECT_TRUE(ticked().empty());

    click(p.assign_check);
    EXPECT_TRUE(p.assign_check.down);
    EXPECT_EQ(p.assigned_chef, first->id);
    click_row(1);
    click_row(2);
    EXPECT_EQ(ticked(), (std::vector<i16>{a80, b100}));
    // The other batch of the first ingredient takes its place, whatever its quality.
    click_row(3);
    EXPECT_EQ(ticked(), (std::vector<i16>{b100, a120}));
    click_row(3);
    EXPECT_EQ(ticked(), (std::vector<i16>{b100})) << "unticking leaves the others unticked";
    click_row(1);
    click(p.ok_button);
    EXPECT_FALSE(p.visible);
    EXPECT_EQ(dish->cook, first->id);
    EXPECT_EQ(ids_of(dish->stock), (std::vector<i16>{a80, b100}));

    // Opening again shows the dish's chef with the reserved rows ticked.
    p.open(menu_id, 1);
    EXPECT_EQ(p.current_chef(), first);
    EXPECT_TRUE(p.assign_check.down);
    EXPECT_EQ(ticked(), (std::vector<i16>{a80, b100}));
    // Unchecking the box drops the assignment and every tick; OK clears the dish.
    frame();
    click(p.assign_check);
    EXPECT_EQ(p.assigned_chef, 0);
    EXPECT_TRUE(ticked().empty());
    click(p.ok_button);
    EXPECT_EQ(dish->cook, 0);
    EXPECT_EQ(dish->stock.count, 0);
}

TEST_F(ChefAssignmentPanelTest, ResetGivesTheStockBackAtOnceCancelAndEscapeCommitNothing) {
    dish->cook = first->id;
    dish->add_stock_entry(a80);
    dish->add_stock_entry(b100);
    p.close();
    p.open(menu_id, 1);
    frame();
    click(p.reset_button);
    EXPECT_TRUE(ticked().empty());
    EXPECT_EQ(dish->stock.count, 0) << "reset takes the entries off the dish at once";
    click(p.cancel_button);
    EXPECT_FALSE(p.visible);
    EXPECT_EQ(dish->stock.count, 0) << "cancel does not bring them back";
    EXPECT_EQ(dish->cook, first->id);

    p.open(menu_id, 1);
    frame();
    click_row(2);
    ASSERT_EQ(ticked(), (std::vector<i16>{b100}));
    key(27);
    // The close button's shortcut acts once the key is let go, as a click does.
    game_hooks.view_input(GAME_MODE_CITY);
    EXPECT_FALSE(p.visible) << "Escape closes like Cancel";
    EXPECT_EQ(dish->stock.count, 0);
}

TEST_F(ChefAssignmentPanelTest, TheArrowsWrapAndKeepTheAssignedChefsTicks) {
    click(p.assign_check);
    click_row(2);
    frame();
    ASSERT_TRUE(p.next_button.drawn) << "two chefs: the arrows show";
    click(p.next_button);
    EXPECT_NE(p.current_chef(), first);
    EXPECT_FALSE(p.assign_check.down) << "another chef is not the dish's";
    EXPECT_EQ(ids_of(p.selection), (std::vector<i16>{b100}));
    for (i32 n = 2; n <= p.chef_list.count; ++n) click(p.next_button);
    EXPECT_EQ(p.current_chef(), first) << "past the last chef comes the first";
    EXPECT_TRUE(p.assign_check.down);
    EXPECT_EQ(ticked(), (std::vector<i16>{b100}));
    click(p.prev_button);
    EXPECT_EQ(p.chef_index, p.chef_list.count) << "and the other way round";
    click(p.next_button);
    // Ticking the box on the other chef moves the dish to that chef.
    click(p.next_button);
    const i16 other = p.current_chef()->id;
    click(p.assign_check);
    EXPECT_EQ(p.assigned_chef, other);
    click(p.ok_button);
    EXPECT_EQ(dish->cook, other);
    EXPECT_EQ(dish->stock.count, 0);

    // With one chef the arrows are not drawn.
    p.open(menu_id, 1);
    while (p.chef_list.count > 1) p.chef_list.remove(p.chef_list.count);
    p.chef_index = 1;
    frame();
    EXPECT_FALSE(p.next_button.drawn);
    EXPECT_FALSE(p.prev_button.drawn);
}

TEST_F(ChefAssignmentPanelTest, GoneEntriesAndUnknownChefsHarmNothing) {
    // A reserved id that names no entry is skipped; the stock keeps at most 100.
    dish->cook = first->id;
    dish->add_stock_entry(i16(30000));
    dish->add_stock_entry(b100);
    p.close();
    p.open(menu_id, 1);
    EXPECT_EQ(ticked(), (std::vector<i16>{b100}));
    // A row whose entry went takes its click and changes nothing else.
    inventory_array.del(a80);
    frame();
    click_row(1);
    EXPECT_TRUE(p.visible);
    EXPECT_EQ(ticked(), (std::vector<i16>{a80, b100})) << "the gone row's own tick only";
    for (i32 n = 0; n < 150; ++n) dish->add_stock_entry(b100);
    EXPECT_EQ(dish->stock.count, FoodMenuDish::kMaxStock);
    p.close();

    // A contest chef id that names no chef opens the panel empty.
    DynArray chosen;
    chosen.init(i32(sizeof(i16)), 10, 0);
    for (i16 id : {i16(0), i16(-3), i16(32000), rome->get_unit_id(1)}) {
        Unit* u = unit_array.get(id);
        if (u && u->as_chef()) continue;
        p.open_for_contest(id, dish->recipe_id, &chosen);
        EXPECT_TRUE(p.visible) << id;
        EXPECT_EQ(p.current_chef(), nullptr) << id;
        EXPECT_EQ(p.row_count, 0) << id;
        frame();
        p.close();
    }
    chosen.release();
}

TEST_F(ChefAssignmentPanelTest, TheContestAndTheFavourFoodFillTheirCallersLists) {
    DynArray chosen;
    chosen.init(i32(sizeof(i16)), 10, 0);
    const i16 kept = a120;
    chosen.append(&kept);
    p.close();
    p.open_for_contest(first->id, dish->recipe_id, &chosen);
    frame();
    EXPECT_FALSE(p.assign_check.drawn) << "no check box outside dish mode";
    EXPECT_EQ(ticked(), (std::vector<i16>{a120}));
    click_row(1);
    click_row(2);
    click(p.ok_button);
    EXPECT_FALSE(p.visible);
    EXPECT_EQ(ids_of(chosen), (std::vector<i16>{b100, a80}));
    p.open_for_contest(first->id, dish->recipe_id, &chosen);
    frame();
    click(p.reset_button);
    EXPECT_EQ(chosen.count, 0) << "the contest's list empties at once";
    p.close();

    static i32 rebuilt = 0;
    rebuilt = 0;
    FavourFoodChoice choice{
        .recipe = dish->recipe_id, .chef = i16(first->id), .chosen = &chosen, .chef_chosen = [](FavourFoodChoice&) {
            ++rebuilt;
        }};
    p.open_for_favour_food(&choice);
    frame();
    EXPECT_EQ(p.current_chef(), first);
    click_row(2);
    click(p.reset_button);
    EXPECT_TRUE(ticked().empty());
    click_row(3);
    click(p.ok_button);
    EXPECT_EQ(choice.chef, first->id);
    EXPECT_EQ(rebuilt, 1);
    EXPECT_EQ(ids_of(chosen), (std::vector<i16>{a120}));
    chosen.release();
}

}  // namespace

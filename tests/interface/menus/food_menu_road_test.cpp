// The player's road through the food menu in the one-restaurant game, by
// the game's own frames and input pass: the control bar's Recipes opens the
// recipe panel, a dish of the restaurant's cuisine is put on the menu and
// the panel's Food menu opens the book at that dish's spread; the dish's
// chef button brings up the chef assignment; the dish is selected and
// raised by 1 with a right click on its plus, Beverages opens the beverage panel, the beer is ticked, OK asks for
// the alcohol licence, which is bought, and Close shuts the book: the menu
// holds the dish at its new price and the beer. While open, the book keeps
// its clicks from the restaurant behind it.
#include <gtest/gtest.h>

#include "game/business/company_recipe.h"
#include "game/business/food_menu.h"
#include "game/res/recipe_res.h"
#include "game/res/beverage_res.h"
#include "interface/menus/beverage_panel.h"
#include "interface/menus/food_menu_panel.h"
#include "interface/menus/recipe_menu.h"
#include "interface/staff/chef_assignment_panel.h"
#include "tests/support/one_restaurant.h"
#include "tests/support/panel_driver.h"

namespace {

using panel_test::PanelDriver;

class FoodMenuRoadTest : public OneRestaurantTest {
protected:
    static void pass() { game_hooks.view_input(GAME_MODE_CITY); }
    // A left click at a point of the last drawn frame, as the driver's clicks.
    void click_at(i32 x, i32 y, i32 button = 0) {
        frame();
        input->press(button, x, y);
        pass();
        input->release(button, x, y);
        pass();
        input->idle();
    }
    void click(const Button2D& b) {
        frame();
        click_at((b.draw_rect[0] + b.draw_rect[2]) / 2, (b.draw_rect[1] + b.draw_rect[3]) / 2);
    }
};

TEST_F(FoodMenuRoadTest, ADishsNewPriceAndTheBeerStayOnTheMenu) {
    PanelDriver driver(
        *input, [this] { frame(); }, [] { pass(); });
    FoodMenu* menu = rome->get_food_menu();
    ASSERT_NE(menu, nullptr);
    // A company recipe of the restaurant's cuisine, chosen in the recipe
    // panel and put on the menu at its price.
    i16 chosen = 0;
    for (i32 r = 1; r <= recipe_array.size() && !chosen; ++r) {
        const Recipe* recipe = recipe_array.get(r);
        const RecipeInfo* def = recipe ? recipe->get_definition() : nullptr;
        if (def && def->find_cuisine_class(rome->cuisine_class)) chosen = i16(r);
    }
    ASSERT_NE(chosen, 0) << "the company has a recipe of the restaurant's cuisine";
    ASSERT_TRUE(driver.click_help("BRecipe"));
    RecipeMenuInterface& recipes = recipe_menu_interface;
    ASSERT_TRUE(recipes.open_flag);
    recipes.select_recipe(chosen);
    click(recipes.to_food_menu_button);
    ASSERT_NE(menu->find_dish(chosen), 0) << "Add to menu";
    ASSERT_TRUE(recipes.message_window.is_shown()) << "the panel says the dish is on the menu";
    // The message is drawn with the panel's dish, among the 3D previews
    // this fixture leaves out: its OK is placed by drawing the panel's
    // overlay once.
    for (i32 p : {1, 2, 4}) recipes.disp_recipe_info(p);
    click_at((recipes.message_window.ok_button.draw_rect[0] + recipes.message_window.ok_button.draw_rect[2]) / 2,
             (recipes.message_window.ok_button.draw_rect[1] + recipes.message_window.ok_button.draw_rect[3]) / 2);
    ASSERT_FALSE(recipes.message_window.is_shown());
    click(recipes.food_menu_button);
    EXPECT_FALSE(recipes.open_flag);
    FoodMenuPanel& book = food_menu_interface;
    ASSERT_TRUE(book.open);
    const i32 dish_page = book.find_dish_page(chosen);
    EXPECT_EQ(book.current_page, dish_page % 2 ? dish_page : dish_page - 1) << "the book opens at the dish's spread";
    const i16 beer = i16(beverage_res.find("BEER"));
    ASSERT_EQ(menu->find_beverage(beer), 0);
    ASSERT_FALSE(rome->alcohol_licence);

    ASSERT_EQ(book.menu_id, menu->id);
    // The book keeps its clicks from the restaurant behind it, once a tick
    // has placed it.
    panels().process();
    const i32 page_x = FoodMenuPanel::mid() + 100, page_y = FoodMenuPanel::y0() + 100;
    EXPECT_TRUE(panels().covers_scene(page_x, page_y));
    // The first dish's line: turned to, selected, raised by 1.
    MenuBookEntry* line = nullptr;
    for (i32 c = 1; c <= FoodMenuPanel::kFoodTypeCategories && !line; ++c)
        for (i32 i = 1; i <= book.category(c).entries.count && !line; ++i)
            if (book.entry(c, i)->kind == MenuBookEntry::DISH && book.entry(c, i)->index == 1) line = book.entry(c, i);
    ASSERT_NE(line, nullptr);
    while (!book.on_spread(*line)) ASSERT_TRUE(driver.click_help("FdNextPg"));
    frame();
    click_at(line->left + 100, line->top + 10);
    ASSERT_TRUE(line->selected);
    // The selected dish's chef button brings up the chef assignment.
    frame();
    ASSERT_TRUE(line->chef_button.visible);
    click(line->chef_button);
    ASSERT_TRUE(chef_assignment_panel.visible);
    chef_assignment_panel.close();
    FoodMenuDish* dish = menu->get_dish(1);
    dish->price = 5.0f;
    ASSERT_TRUE(driver.right_click_help("FdMuRPrI"));
    EXPECT_FLOAT_EQ(dish->price, 6.0f);

    click(book.buttons[FoodMenuPanel::BEVERAGES]);
    ASSERT_TRUE(beverage_panel.visible);
    Button2D* row = nullptr;
    for (i32 i = 1; i <= beverage_panel.rows_17.count; ++i)
        if (BeveragePanel::beverage_of(*beverage_panel.row(beverage_panel.rows_17, i)) == beer)
            row = beverage_panel.row(beverage_panel.rows_17, i);
    ASSERT_NE(row, nullptr);
    click(*row);
    ASSERT_TRUE(row->down);
    click(beverage_panel.ok_button);
    ASSERT_TRUE(beverage_panel.licence_popup.is_shown());
    driver.key(TextBox2D::kEnter);
    frame();
    pass();
    EXPECT_FALSE(beverage_panel.visible);
    EXPECT_TRUE(rome->alcohol_licence);

    click(book.buttons[FoodMenuPanel::CLOSE]);
    EXPECT_FALSE(book.open);
    EXPECT_FALSE(panels().covers_scene(page_x, page_y));
    EXPECT_FLOAT_EQ(menu->get_dish(1)->price, 6.0f);
    EXPECT_NE(menu->find_beverage(beer), 0);
}

}  // namespace

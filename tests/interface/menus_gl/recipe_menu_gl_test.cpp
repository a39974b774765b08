// The recipe panel for real on the GL backend at 1024 x 768, over a free
// game in Paris with the player's new French restaurant on show: the beef
// stew chosen, with its picture, name, price and figures, its dish turning
// in the preview box and its ingredient lines (the truffle among the
// optional ones); then the drop-down list of the two onion soups. The
// pictures go to VANTRELLO_IMAGE_DIR. Skipped where no EGL device offers
// OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <vector>

#include "game/business/company_recipe.h"
#include "game/res/recipe_res.h"
#include "interface/menus/recipe_menu.h"
#include "tests/interface/hud_gl/panel_pixels.h"

namespace {

// The sample pictures' colours (data/src/pictures/recipe.txt, recipe_previews.txt).
constexpr u32 kRecipeCream = 0xF3EAD2, kPlateFrame = 0x2A3A55, kRowOdd = 0xFFF8E8, kRowEven = 0xEFE4C8,
              kChosenRow = 0xF6D98A, kWhite = 0xFFFFFF;

class RecipeMenuGlTest : public PanelPictureTest {
protected:
    void SetUp() override {
        PanelPictureTest::SetUp();
        if (!on_gl || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(start_free_game());
        firm = open_new_restaurant();
        ASSERT_NE(firm, nullptr);
        if (build_wizard_shown()) close_build_wizard();
        city_view.selected_occupier = firm->id;
    }
    void TearDown() override {
        if (on_gl) recipe_menu_interface.hide();
        PanelPictureTest::TearDown();
    }
    static RecipeMenuInterface& panel() { return recipe_menu_interface; }
    Firm* firm = nullptr;
};

TEST_F(RecipeMenuGlTest, TheStewWithItsDishAndIngredients) {
    if (!on_gl) GTEST_SKIP();
    const i16 stew = i16(recipe_array.add(recipe_res.find_recipe("BOEUFBOU"), true, 0));
    ASSERT_GT(stew, 0);
    panel().show_recipe(stew);
    ASSERT_EQ(panel().selected_id, stew);
    ASSERT_TRUE(panel().dish_shown());
    std::vector<u32> px = picture("recipe_panel");
    const i32 x = panel().left, y = panel().top;
    ASSERT_EQ(x, (W - 631) / 2);
    EXPECT_TRUE(near(at(px, x + 6, y + 200), kRecipeCream)) << std::hex << at(px, x + 6, y + 200) << ": the body";
    EXPECT_TRUE(near(at(px, x + 40, y + 45), kPlateFrame)) << std::hex << at(px, x + 40, y + 45) << ": its picture";
    EXPECT_GT(count(px, x + 104, y + 44, x + 244, y + 84, dark), 30) << "the name in black";
    EXPECT_GT(count(px, x + 10, y + 4, x + 72, y + 18, bright), 20) << "the title in white";
    EXPECT_GT(count(px, x + 16, y + 372, x + 106, y + 388, bright), 20) << "the price in white on navy";
    EXPECT_GT(count(px, x + 16, y + 108, x + 66, y + 122, dark), 20) << "the cost label";
    // The dish in the preview box: pixels that are neither the box's navy nor its frame.
    const i32 dish = count(px, x + 20, y + 210, x + 260, y + 340, [](u32 c) { return !near(c, kNavy, 24); });
    EXPECT_GT(dish, 200) << "the dish turns in its box";
    // Two essential and two optional lines, in black on white.
    EXPECT_GT(count(px, x + 298, y + 28, x + 450, y + 59, dark), 40) << "beef and grapes";
    EXPECT_EQ(count(px, x + 298, y + 62, x + 450, y + 190, dark), 0) << "nothing below them";
    EXPECT_GT(count(px, x + 298, y + 220, x + 450, y + 251, dark), 40) << "the onions and the truffle";
    EXPECT_TRUE(near(at(px, x + 500, y + 150), kWhite)) << std::hex << at(px, x + 500, y + 150);
}

TEST_F(RecipeMenuGlTest, TheDropDownListOfTwoSoups) {
    if (!on_gl) GTEST_SKIP();
    const i16 soup = recipe_array.find_recipe(recipe_res.find_recipe("ONIONSP"));
    ASSERT_GT(soup, 0) << "the free game's company starts with the onion soup";
    const i16 copy = i16(recipe_array.add(recipe_res.find_recipe("ONIONSP"), true, 0));
    panel().show_recipe(soup);
    ASSERT_EQ(panel().entry_count(panel().current_tab), 2);
    for (i32 t = 0; t < RecipeMenuInterface::kCuisineTypes; ++t)
        EXPECT_EQ(panel().tabs[t].tab.visible, t < 5) << "group 1's tabs alone, tab " << t;
    panel().dropdown_open = 1;
    panel().scroll_bar.set_range(1, 2, 1);
    std::vector<u32> px = picture("recipe_dropdown");
    const i32 x = panel().left, y = panel().top;
    const RecipeMenuInterface::RecipeEntry* first = panel().get_entry(panel().current_tab, 1);
    ASSERT_EQ(first->recipe, soup) << "\"Onion Soup\" before \"Onion Soup 2\"";
    EXPECT_EQ(panel().get_entry(panel().current_tab, 2)->recipe, copy);
    EXPECT_TRUE(near(at(px, x + 200, y + 140), kChosenRow)) << std::hex << at(px, x + 200, y + 140) << ": chosen";
    EXPECT_TRUE(near(at(px, x + 200, y + 188), kRowEven) || near(at(px, x + 200, y + 188), kRowOdd))
        << std::hex << at(px, x + 200, y + 188) << ": the second row";
    EXPECT_TRUE(near(at(px, x + 100, y + 300), kRowOdd) || near(at(px, x + 100, y + 300), kRowEven))
        << std::hex << at(px, x + 100, y + 300) << ": an empty stripe over the preview";
    EXPECT_GT(count(px, x + 76, y + 100, x + 244, y + 128, dark), 30) << "the first name";
    EXPECT_GT(count(px, x + 76, y + 148, x + 244, y + 176, dark), 30) << "the second name";
    EXPECT_TRUE(near(at(px, x + 22, y + 105), kPlateFrame))
        << std::hex << at(px, x + 22, y + 105) << ": the recipe's picture in its row";
}

// A script's look at the stew: the confirm button stands where the copy
// button was, the menu buttons beside it are gone, the recipe is shown.
TEST_F(RecipeMenuGlTest, TheViewOnlyStew) {
    if (!on_gl) GTEST_SKIP();
    const i16 def = recipe_res.find_recipe("BOEUFBOU");
    const i16 stew = i16(recipe_array.add(def, true, 0));
    ASSERT_GT(stew, 0);
    panel().open_view_only(def);
    ASSERT_EQ(panel().selected_id, stew);
    std::vector<u32> px = picture("recipe_view_only");
    const i32 x = panel().left, y = panel().top;
    EXPECT_TRUE(near(at(px, x + 124 + 8, y + 364 + 4), kPlateFrame))
        << std::hex << at(px, x + 132, y + 368) << ": the confirm button";
    EXPECT_GT(count(px, x + 124, y + 364, x + 157, y + 397, bright), 5) << "its label";
    for (i32 bx : {160, 196, 232})
        EXPECT_TRUE(near(at(px, x + bx + 8, y + 364 + 4), kRecipeCream))
            << std::hex << at(px, x + bx + 8, y + 368) << ": no menu button at " << bx;
    EXPECT_GT(count(px, x + 104, y + 44, x + 244, y + 84, dark), 30) << "the stew's name";
    EXPECT_GT(count(px, x + 298, y + 28, x + 450, y + 59, dark), 40) << "its lines";
}

}  // namespace

// Company recipes on the sample recipe and ingredient tables: names and
// versions, the starting price, popularity and notes, the ingredient list,
// the food rating with no chef, and the starting recipes of a new game.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/flow/game.h"
#include "generated/texts/t_basic.h"
#include "interface/frontend/sand_box_panel.h"
#include "tests/game/business/restaurant_fixture.h"

namespace {

class CompanyRecipeTest : public RestaurantFixture {
protected:
    static i16 definition(const char* code) { return recipe_res.find_recipe(code); }
    static i16 ingredient(const char* code) { return ingred_res.find_ingredient(code); }
    static Recipe* add(const char* code, bool standard = true) {
        return recipe_array.get(recipe_array.add(definition(code), standard, 0));
    }
};

TEST_F(CompanyRecipeTest, VersionsOfOneDefinitionAreNumberedFromTheSecond) {
    // The fixture's menu made the first onion soup.
    const Recipe* first = recipe_array.get(dish_recipes[0]);
    EXPECT_STREQ(first->name, "Onion Soup");
    EXPECT_EQ(first->version, 1);
    const Recipe* second = add("ONIONSP");
    const Recipe* third = add("ONIONSP");
    EXPECT_STREQ(second->name, "Onion Soup 2");
    EXPECT_STREQ(third->name, "Onion Soup 3");
    EXPECT_EQ(recipe_array.find_recipe(definition("ONIONSP")), third->id);
    EXPECT_EQ(recipe_array.find_recipe(definition("STEAK")), 0);
    // A deleted recipe's id looks up as nothing; the menus treat its dish as gone.
    recipe_array.del(third->id);
    EXPECT_EQ(recipe_array.get(recipe_array.find_recipe(definition("ONIONSP"))), second);
}

TEST_F(CompanyRecipeTest, TheStartingPriceIsTheStandardPriceOrWhatTheIngredientsCostCutToSteps) {
    RecipeInfo* soup = recipe_res.get_recipe(definition("ONIONSP"));
    soup->standard_price = 12.34f;
    EXPECT_FLOAT_EQ(add("ONIONSP")->price, 12.2f);
    // No standard price: 1.4 x the cost of 200 g of onions at 0.05 a gram
    // (cream costing nothing).
    soup->standard_price = 0;
    ingred_res.get(ingredient("ONION"))->value[2] = 0.05f;
    ingred_res.get(ingredient("CREAM"))->value[2] = 0;
    Recipe* costed = add("ONIONSP");
    EXPECT_FLOAT_EQ(costed->ingredient_cost(), 10.0f);
    EXPECT_FLOAT_EQ(costed->price, 14.0f);
    // An entry out of use costs nothing.
    costed->get_ingredient(costed->find_ingredient(ingredient("ONION")))->in_use = 0;
    EXPECT_FLOAT_EQ(costed->ingredient_cost(), 0.0f);
}

TEST_F(CompanyRecipeTest, PopularityStaysWithinItsRangeAndNotesKeepTheNewestTen) {
    Recipe* r = add("STEAK");
    r->add_popularity(85);
    r->add_popularity(30);
    EXPECT_FLOAT_EQ(r->popularity, 100.0f);
    r->add_popularity(-150);
    EXPECT_FLOAT_EQ(r->popularity, 0.0f);
    for (i32 i = 1; i <= Recipe::kMaxNotes + 1; ++i) r->add_note(("Prize " + std::to_string(i)).c_str());
    EXPECT_EQ(r->note_count, Recipe::kMaxNotes);
    EXPECT_STREQ(r->get_note(1), "Prize 11");
    EXPECT_STREQ(r->get_note(Recipe::kMaxNotes), "Prize 2");
    EXPECT_EQ(r->get_note(0), nullptr);
    EXPECT_EQ(r->get_note(Recipe::kMaxNotes + 1), nullptr);
}

TEST_F(CompanyRecipeTest, IngredientsAreKeptByNameAndSetInPlace) {
    Recipe* r = add("SPAGHETT");
    ASSERT_EQ(r->ingredient_count(), 3);
    const char* names[] = {"Basil", "Pasta", "Tomatoes"};
    for (i32 i = 1; i <= 3; ++i) EXPECT_STREQ(ingred_res.get(r->get_ingredient(i)->ingredient)->name, names[i - 1]);
    EXPECT_FALSE(r->set_ingredient(ingredient("PASTA"), 90, 150, 1, 0)) << "an existing entry changes";
    EXPECT_EQ(r->get_ingredient(r->find_ingredient(ingredient("PASTA")))->quality, 90);
    EXPECT_TRUE(r->set_ingredient(ingredient("EGG"), 60, 1, 1, 0));
    EXPECT_STREQ(ingred_res.get(r->get_ingredient(1)->ingredient)->name, "Basil");
    EXPECT_STREQ(ingred_res.get(r->get_ingredient(2)->ingredient)->name, "Eggs");

    // The optional basil missing: named, and the first missing optional.
    r->remove_ingredient(r->find_ingredient(ingredient("BASIL")));
    EXPECT_EQ(r->first_missing_optional(), ingredient("BASIL"));
    char text[64] = "Add ";
    r->missing_optional_text(text, sizeof text, 0);
    EXPECT_STREQ(text, "Add _Basil_");
    // Two missing: the last two joined by the word for "and"; at most one
    // when asked so.
    RecipeInfo* def = recipe_res.get_recipe(definition("SPAGHETT"));
    def->get_ingredient(def->find_ingredient(ingredient("TOMATO")))->optional = 1;
    r->remove_ingredient(r->find_ingredient(ingredient("TOMATO")));
    char both[64] = "";
    r->missing_optional_text(both, sizeof both, 0);
    EXPECT_EQ(std::string(both), "_Basil_ " + std::string(t_basic_misc_1()) + " _Tomatoes_");
    char one[64] = "";
    r->missing_optional_text(one, sizeof one, 1);
    EXPECT_STREQ(one, "_Basil_");
    def->get_ingredient(def->find_ingredient(ingredient("TOMATO")))->optional = 0;
    // A company without the ingredient makes recipes without it.
    group_array.get(kPlayer)->as_group()->ingredient_flags[ingredient("BASIL")] = 0;
    EXPECT_EQ(add("SPAGHETT")->find_ingredient(ingredient("BASIL")), 0);
    group_array.get(kPlayer)->as_group()->make_ingredient_available(ingredient("BASIL"));
    Recipe* newest = recipe_array.get(recipe_array.find_recipe(definition("SPAGHETT")));
    ASSERT_NE(newest->find_ingredient(ingredient("BASIL")), 0) << "the company's recipes take it in";
    EXPECT_EQ(newest->get_ingredient(newest->find_ingredient(ingredient("BASIL")))->quality, Recipe::kStandardQuality);
}

TEST_F(CompanyRecipeTest, TheFoodRatingWithoutAChefMeansBaseIngredientsAndNoSkill) {
    // Onion soup rated 70, its onions at quality 100 weighing 0.5 and its
    // cream left out: an ingredient score of 50; NOSKILL 40.
    RecipeInfo* def = recipe_res.get_recipe(definition("ONIONSP"));
    def->base_rating = 70;
    def->get_ingredient(def->find_ingredient(ingredient("ONION")))->computed_importance = 0.5f;
    Recipe* r = add("ONIONSP");
    r->set_ingredient(ingredient("ONION"), 100, 200, 1, 0);
    r->remove_ingredient(r->find_ingredient(ingredient("CREAM")));
    ASSERT_EQ(food_rating_keys().no_skill, 40);
    EXPECT_FLOAT_EQ(r->ingredient_score(0), 50.0f);
    EXPECT_EQ(r->food_rating(0, Recipe::RATE_OWN_STOCK, false), 53);
    EXPECT_EQ(r->food_rating(0, Recipe::RATE_PLACE_STOCK, false), 53);
    EXPECT_EQ(r->food_rating(0, 2, false), 0) << "no such mode";
    u8 half = 0;
    EXPECT_FLOAT_EQ(r->get_star_rating(0, false, false, &half), Game::rating_to_stars(60.0f, &half));
    r->definition = 0;
    EXPECT_FLOAT_EQ(r->ingredient_score(0), 0.0f) << "no definition, no score";
}

TEST_F(CompanyRecipeTest, AFreeGameStartsWithTheMarkedRecipes) {
    const i32 before = recipe_array.size();
    SandBoxPanel::add_start_recipes();
    i32 marked = 0;
    for (i32 r = 1; r <= recipe_res.count; ++r) marked += recipe_res.get_recipe(r)->sandbox_start;
    ASSERT_GT(marked, 0);
    EXPECT_EQ(recipe_array.size(), before + marked);
    const Recipe* last = recipe_array.get(recipe_array.size());
    EXPECT_GT(last->ingredient_count(), 0) << "with their standard ingredients";
}

}  // namespace

// The FUNC rows of the company's recipes and the city's firms: a recipe the
// company already has is answered by its index and left alone, a new one
// takes the named ingredients its definition lists at a level's quality,
// names of missing extras are read for dialogue, and a firm for the
// computer's company is not built by a script.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/base/mem.h"
#include "game/business/company_recipe.h"
#include "game/business/group.h"
#include "game/city/occupier_array.h"
#include "game/res/ingred_res.h"
#include "game/res/ingredient_array.h"
#include "game/res/recipe_res.h"
#include "game/res/table_reader.h"
#include "game/script/func_vocabulary.h"
#include "tests/game/flow/flow_fixture.h"
#include "tests/game/script/script_test_support.h"

namespace {

// One recipe definition, "Onion Soup": onions (essential) and two extras,
// thyme and cream; pepper is in the ingredient table but not the recipe.
class CompanyRecipeRowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Codes in sorted order, as the table keeps them.
        const char* codes[] = {"CREAM", "ONION", "PEPPER", "THYME"};
        ingred_res.infos = static_cast<IngredInfo*>(MEM_ALLOC_ZERO(i32(4 * sizeof(IngredInfo))));
        ingred_res.count = 4;
        for (i16 i = 0; i < 4; ++i) {
            IngredInfo& g = ingred_res.infos[i];
            g.id = i16(i + 1);
            std::snprintf(g.code, sizeof g.code, "%s", codes[i]);
            std::snprintf(g.name, sizeof g.name, "%s", codes[i]);
            g.in_use = 1;
        }
        recipe_res.recipes = static_cast<RecipeInfo*>(MEM_ALLOC_ZERO(i32(sizeof(RecipeInfo))));
        recipe_res.count = 1;
        RecipeInfo& r = recipe_res.recipes[0];
        r.id = 1;
        std::snprintf(r.eng_name, sizeof r.eng_name, "Onion Soup");
        const RecipeIngredient rows[] = {
            {1, 1, kOnion, 50.0f, 0, -1, 0},
            {2, 1, kThyme, 2.0f, 0, -1, 1},
            {3, 1, kCream, 10.0f, 0, -1, 1},
        };
        for (const RecipeIngredient& row : rows) append_to_list(r.ingredients, r.ingredient_count, row);
    }
    void TearDown() override {
        recipe_array.deinit();
        recipe_res.free();
        ingred_res.free();
    }

    static constexpr i16 kCream = 1, kOnion = 2, kPepper = 3, kThyme = 4;
};

TEST_F(CompanyRecipeRowsTest, ANewRecipeTakesTheListedIngredientsAndAKnownOneIsAnsweredByItsIndex) {
    const CallResult made = run_call("FUNC(\"add_recipe\", \"Onion Soup\", \"ONION\", 3, \"PEPPER\", 2)");
    ASSERT_EQ(made.type, SVT_INT);
    Recipe* recipe = recipe_array.get(made.bits);
    ASSERT_NE(recipe, nullptr);
    ASSERT_EQ(recipe->ingredient_count(), 1);  // pepper is not in the recipe
    const IngredientEntry* onion = recipe->get_ingredient(recipe->find_ingredient(kOnion));
    ASSERT_NE(onion, nullptr);
    EXPECT_EQ(onion->quality, 60);
    EXPECT_FLOAT_EQ(onion->amount, 50.0f);

    // Known by its definition's name, in any case: the same index, no change.
    const CallResult again = run_call("FUNC(\"add_recipe\", \"onion soup\", \"THYME\", 5)");
    EXPECT_EQ(again.bits, made.bits);
    EXPECT_EQ(recipe_array.size(), 1);
    EXPECT_EQ(recipe->ingredient_count(), 1);
    EXPECT_EQ(run_call("FUNC(\"get_recipe_recno\", \"ONION SOUP\")").bits, made.bits);

    // A name the recipe table lacks makes nothing and answers nothing.
    EXPECT_EQ(run_call("FUNC(\"add_recipe\", \"Gruel\")").type, SVT_NONE);
    EXPECT_EQ(recipe_array.size(), 1);
}

TEST_F(CompanyRecipeRowsTest, MissingExtrasAreNamedAndAddedUpToACount) {
    const i32 index = run_call("FUNC(\"add_recipe\", \"Onion Soup\", \"ONION\", 3, \"CREAM\", 3)").bits;
    const std::string id = std::to_string(index);
    // One extra missing: its name alone, between underscores.
    EXPECT_EQ(run_call("FUNC(\"get_missing_optional_ingredient_names_from_recipe\", " + id + ", 5)").text, "_THYME_");
    EXPECT_EQ(run_call("FUNC(\"get_missing_optional_ingredient_names_from_recipe\", " + id + ", 0)").text, "");
    EXPECT_EQ(run_call("FUNC(\"get_missing_optional_ingredient_from_recipe\", " + id + ")").bits, kThyme);

    run_call("FUNC(\"add_missing_optional_ingredient_to_recipe\", \"Onion Soup\", 1, 4)");
    const Recipe* recipe = recipe_array.get(index);
    const IngredientEntry* thyme = recipe->get_ingredient(recipe->find_ingredient(kThyme));
    ASSERT_NE(thyme, nullptr);
    EXPECT_EQ(thyme->quality, 80);
    EXPECT_EQ(run_call("FUNC(\"get_missing_optional_ingredient_from_recipe\", " + id + ")").bits, 0);
}

// The player's company of the sample tuning table.
class CompanyRowsTest : public SampleTuningTest {
protected:
    void SetUp() override {
        SampleTuningTest::SetUp();
        const u8 colour[4] = {200, 40, 40, 255};
        ASSERT_EQ(group_array.add(GROUP_CLASS_PLAYER, "Odette", "OD", colour), 1);
        company = group_array.player();
        ASSERT_NE(company, nullptr);
    }
    void TearDown() override {
        group_array.clear();
        SampleTuningTest::TearDown();
    }

    Group* company = nullptr;
};

TEST_F(CompanyRowsTest, CashAndLoanTermsAreThePlayersCompanys) {
    company->cash = 1000.0f;
    run_call("FUNC(\"add_cash\", 250.5)");
    EXPECT_FLOAT_EQ(company->cash, 1250.5f);
    run_call("FUNC(\"set_cash\", 400.0)");
    const CallResult cash = run_call("FUNC(\"get_cash\")");
    ASSERT_EQ(cash.type, SVT_FLOAT);
    EXPECT_FLOAT_EQ(cash.number, 400.0f);
    run_call("FUNC(\"set_credit_limit\", 5000.0)");
    run_call("FUNC(\"set_interest_rate\", 7.5)");
    run_call("FUNC(\"set_training_multiplier\", 3)");
    run_call("FUNC(\"set_enable_all_upgrade_item_flag\", 257)");
    EXPECT_FLOAT_EQ(company->credit_allowance, 5000.0f);
    EXPECT_FLOAT_EQ(company->campaign_interest_rate, 7.5f);
    EXPECT_FLOAT_EQ(company->training_factor, 3.0f);
    EXPECT_EQ(company->all_upgrade_items_enabled, 1);  // the low byte
    // A supplier given neither as a number nor as a name is supplier 0.
    run_call("FUNC(\"add_supplier\", 2.5)");
    ASSERT_EQ(company->suppliers.count, 1);
    EXPECT_EQ(company->get_supplier_id(1), 0);
}

TEST(FirmRowsTest, AFirmOfTheComputersCompanyIsNotBuilt) {
    const std::string call =
        "FUNC(\"add_firm\", \"Paris\", XYZ(10.0, 0.0, 20.0), 90.0, \"Corner house\", 1, 0, 2, \"FR\", "
        "\"HIGH\", \"Bistro\", \"Chez Odette\", \"Rue Haute\", 0, \"\", 0)";
    // The call fits the row: it is the company that stops it.
    ScriptRoot script = compile_script("\"t\" { " + call + " EXIT }");
    ASSERT_TRUE(script);
    script->execute(SHK_GAME, nullptr);
    const FuncRow* row = func_vocabulary.find("add_firm");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(arguments_fit(FuncCall{*first_call_in(script.get()), SHK_GAME, nullptr}, row->arguments));

    const i32 before = occupier_array.count();
    EXPECT_EQ(run_call(call).type, SVT_NONE);
    EXPECT_EQ(occupier_array.count(), before);
}

}  // namespace

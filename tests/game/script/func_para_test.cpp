// The PARA keyword: campaign variables keep their values as text and the
// newest of a name wins; a customer's encounter hands its recipe to the
// company at a level of quality and is marked used; a random stock stops
// when the ingredient table runs out of extras.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/business/company_recipe.h"
#include "game/city/visitor.h"
#include "game/state/random_customer.h"
#include "game/res/campaign_vars.h"
#include "game/res/ingred_res.h"
#include "game/res/ingredient_array.h"
#include "game/res/recipe_res.h"
#include "game/res/table_reader.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "game/units/unit_classes.h"
#include "game/units/unit_customer.h"
#include "tests/game/script/script_test_support.h"
#include "tests/support/sample_source.h"
#include "tools/datagen/bytes.h"

namespace {

class CampaignVariableTest : public ::testing::Test {
protected:
    void TearDown() override { campaign_var_list.clear(); }
};

TEST_F(CampaignVariableTest, ValuesAreKeptAsTextAndReadBackByTheirKind) {
    run_call("PARA(\"add_campaign_variable\", \"score\", 12)");
    run_call("PARA(\"add_campaign_variable\", \"rate\", 0.5)");
    run_call("PARA(\"add_campaign_variable\", \"chef\", \"Odette\")");
    struct Case {
        const char* call;
        i32 type;
        float number;
        const char* text;
    };
    const Case cases[] = {
        {"PARA(\"get_campaign_variable_float\", \"score\")", SVT_FLOAT, 12.0f, ""},
        {"PARA(\"get_campaign_variable_str\", \"score\")", SVT_STRING, 0, "12"},
        {"PARA(\"get_campaign_variable_str\", \"rate\")", SVT_STRING, 0, "0.500000"},
        {"PARA(\"get_campaign_variable_float\", \"RATE\")", SVT_FLOAT, 0.5f, ""},  // names in any case
        {"PARA(\"get_campaign_variable_str\", \"chef\")", SVT_STRING, 0, "Odette"},
        {"PARA(\"get_campaign_variable_float\", \"chef\")", SVT_FLOAT, 0.0f, ""},  // not a number
        {"PARA(\"get_campaign_variable_str\", \"missing\")", SVT_STRING, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        const CallResult r = run_call(c.call);
        ASSERT_EQ(r.type, c.type);
        if (c.type == SVT_FLOAT)
            EXPECT_FLOAT_EQ(r.number, c.number);
        else
            EXPECT_EQ(r.text, c.text);
    }
    const CallResult whole = run_call("PARA(\"get_campaign_variable_int\", \"score\")");
    ASSERT_EQ(whole.type, SVT_INT);
    EXPECT_EQ(whole.bits, 12);
}

TEST_F(CampaignVariableTest, TheNewestOfANameIsTheOneFoundSetAndDeleted) {
    run_call("PARA(\"add_campaign_variable\", \"visits\", 1)");
    run_call("PARA(\"add_campaign_variable\", \"other\", 5)");
    run_call("PARA(\"add_campaign_variable\", \"visits\", 2)");
    EXPECT_EQ(run_call("PARA(\"has_campaign_variable\", \"visits\")").bits, 3);
    EXPECT_EQ(run_call("PARA(\"get_campaign_variable_int\", \"visits\")").bits, 2);

    // A set changes the newest entry's text and keeps its type.
    run_call("PARA(\"set_campaign_variable\", \"visits\", 7.25)");
    EXPECT_EQ(run_call("PARA(\"get_campaign_variable_str\", \"visits\")").text, "7.250000");
    EXPECT_EQ(campaign_var_list.get(3)->type, CAMPAIGN_VAR_INT);
    EXPECT_STREQ(campaign_var_list.get(1)->value, "1");

    run_call("PARA(\"del_campaign_variable\", \"visits\")");
    EXPECT_EQ(run_call("PARA(\"has_campaign_variable\", \"visits\")").bits, 1);
    run_call("PARA(\"del_campaign_variable\", \"visits\")");
    EXPECT_EQ(run_call("PARA(\"has_campaign_variable\", \"visits\")").bits, 0);
}

// A customer carrying an encounter, over a recipe table of one dish whose
// rows are an essential ingredient (1) and two extras (2 and 3), and an
// ingredient table of three: 1 an extra on sale, 2 an excluded extra and 3
// not an extra at all.
class EncounterRowsTest : public ::testing::Test {
protected:
    static constexpr i16 kRecipe = 1;

    void SetUp() override {
        misc.set_random_seed(5);
        ingred_res.infos = static_cast<IngredInfo*>(MEM_ALLOC_ZERO(i32(3 * sizeof(IngredInfo))));
        ingred_res.count = 3;
        const char* codes[] = {"BASIL", "CAPERS", "DILL"};
        for (i16 i = 0; i < 3; ++i) {
            IngredInfo& g = ingred_res.infos[i];
            g.id = i16(i + 1);
            std::snprintf(g.code, sizeof g.code, "%s", codes[i]);
            std::snprintf(g.name, sizeof g.name, "%s", codes[i]);
            g.value[0] = 2.0f;  // per purchase unit
            g.value[2] = 1.0f;  // per usage unit: two usage units make one purchase unit
            g.in_use = 1;
        }
        ingred_res.infos[0].buy_flag = 1;
        ingred_res.infos[1].buy_flag = 1;
        ingred_res.infos[1].mark = 1;

        recipe_res.recipes = static_cast<RecipeInfo*>(MEM_ALLOC_ZERO(i32(sizeof(RecipeInfo))));
        recipe_res.count = 1;
        RecipeInfo& r = recipe_res.recipes[0];
        r.id = kRecipe;
        std::snprintf(r.eng_name, sizeof r.eng_name, "Herb Omelette");
        const RecipeIngredient rows[] = {
            {1, kRecipe, 1, 60.0f, 0, -1, 0},
            {2, kRecipe, 2, 4.0f, 0, -1, 1},
            {3, kRecipe, 3, 6.0f, 0, -1, 1},
        };
        for (const RecipeIngredient& row : rows) append_to_list(r.ingredients, r.ingredient_count, row);

        encounter = mem_new<Encounter>();
        encounter->recipe = kRecipe;
        encounter->skill = 42;
        const i16 listed = 2;
        encounter->ingredients.append(&listed);
        random_customer_system.encounters.append(&encounter);
        const i32 visitor = visitor_array.add(0);
        visitor_array.get(visitor)->encounter_id = 1;
        customer = unit_array.get(unit_array.add_unit(UNIT_CUSTOMER));
        ASSERT_NE(customer, nullptr);
        customer->as_customer()->visitor_index = visitor;
    }
    void TearDown() override {
        for (i32 n = customer ? customer->inventory.count : 0; n >= 1; --n)
            inventory_array.del(*static_cast<i16*>(customer->inventory.get(n)));
        if (customer) customer->inventory.clear(false);
        unit_array.clear();
        visitor_array.deinit();
        random_customer_system.clear();
        recipe_array.deinit();
        recipe_res.free();
        ingred_res.free();
    }

    CallResult as_customer(const std::string& call) { return run_call(call, SHK_CUSTOMER, customer); }

    Encounter* encounter = nullptr;
    Unit* customer = nullptr;
};

TEST_F(EncounterRowsTest, TheOfferedRecipeGoesToTheCompanyAtTheLevelsQuality) {
    EXPECT_EQ(as_customer("PARA(\"get_recipe_id\", 0)").bits, kRecipe);  // already set: no draw
    EXPECT_EQ(as_customer("PARA(\"get_skill\", 0)").bits, 42);
    // A holder that is not a customer has no encounter.
    EXPECT_EQ(run_call("PARA(\"get_skill\", 0)").bits, 0);

    const CallResult added = as_customer("PARA(\"add_recipe_from_para\", 0, 2)");
    ASSERT_EQ(added.type, SVT_INT);
    const Recipe* recipe = recipe_array.get(added.bits);
    ASSERT_NE(recipe, nullptr);
    EXPECT_EQ(recipe->definition, kRecipe);
    // The essential ingredient and the extra the encounter lists, each at
    // quality 2 x 20; the other extra is left out.
    ASSERT_EQ(recipe->ingredient_count(), 2);
    for (const i16 ingredient : {i16(1), i16(2)}) {
        const IngredientEntry* e = recipe->get_ingredient(recipe->find_ingredient(ingredient));
        ASSERT_NE(e, nullptr) << ingredient;
        EXPECT_EQ(e->quality, 40);
        EXPECT_FLOAT_EQ(e->amount, recipe_res.recipes[0].get_ingredient(ingredient)->amount);
    }
    EXPECT_EQ(recipe->find_ingredient(3), 0);

    as_customer("PARA(\"mark_script_used\", 0)");
    EXPECT_EQ(encounter->state, 2);
}

TEST_F(EncounterRowsTest, ARandomStockStopsWhenNoExtraIsLeft) {
    // Only one ingredient of the table is an extra that is not excluded: the
    // stock holds it alone instead of drawing for ever for five.
    as_customer("PARA(\"add_inventory_randomly\", 0)");
    ASSERT_EQ(customer->inventory.count, 1);
    const InventoryEntry* e = inventory_array.get(*static_cast<i16*>(customer->inventory.get(1)));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kind, InventoryEntry::KIND_INGREDIENT);
    EXPECT_EQ(e->second_id, 1);
    EXPECT_GE(e->quality, 80);
    EXPECT_LE(e->quality, 100);
    EXPECT_GE(e->mean_value, 1.2f * 2.0f);
    EXPECT_LE(e->mean_value, 2.0f * 2.0f);
    // The one recipe uses 60 usage units, 30 purchase units: the 100 class.
    EXPECT_FLOAT_EQ(e->quantity, 100.0f);
}

TEST_F(EncounterRowsTest, TheSampleRecipeTellerUsesUpAnEncounterWithNothingToTell) {
    // No recipe of grade 5 to offer: the teller says nothing, adds nothing
    // and still marks the encounter used.
    encounter->recipe = 0;
    encounter->recipe_grade = 5;
    bool compiled = false;
    ScriptRoot script =
        compile_script(datagen::read_file(sample_source_dir() + "/scripts/RANDCUST/TELL_RECIPE_1.TXT"), &compiled);
    ASSERT_TRUE(compiled) << script->status.c_str();
    script->execute(SHK_CUSTOMER, customer);
    EXPECT_EQ(encounter->state, 2);
    EXPECT_EQ(encounter->recipe, 0);
    EXPECT_EQ(recipe_array.size(), 0);
}

}  // namespace

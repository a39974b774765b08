// Firm types and names, ingredients and recipes: what their readers make of
// small tables, the rules read from them, and what a damaged table does.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/flow/game.h"
#include "game/res/game_play.h"
#include "game/res/firm_res.h"
#include "game/res/food_menu_bg_res.h"
#include "game/res/furni_res.h"
#include "game/res/perform_group_res.h"
#include "game/res/ingred_res.h"
#include "game/res/ingredient_array.h"
#include "game/res/supplier_res.h"
#include "game/res/recipe_res.h"
#include "game/res/texture_res.h"
#include "platform/msgbox.h"
#include "tests/game/res/set_fixture.h"
#include "tests/support/heap_allocations.h"
#include "tools/datagen/table_schemas.h"

namespace {

using Row = datagen::DbfRow;

// A FIRM row: code, name, class codes, cost factor, city; the rest empty.
Row firm_row(const char* code, const char* name, const char* class1, const char* class2, const char* cost,
             const char* wall = "") {
    // Cells are positional: the wall texture code is the 10th of 18 and the cost factor the 17th,
    // so an added or dropped cell would shift everything behind it.
    return {code, name, "", class1, class2, "", "", "", "", wall, "", "", "", "", "", "", cost, "Paris"};
}

// A RECIPE row with its five step cells and the eating method.
Row recipe_row(const char* code, const char* name, const char* rating, std::initializer_list<const char*> steps,
               const char* eating, const char* eating_minutes) {
    // The seventh cell, "Y", is what makes sandbox_start 1 in the recipes built here.
    Row row = {code, name, name, "", rating, "10", "Y", ""};
    // Steps come as method and minutes in turn, ten cells for five steps. Padding to 18 cells
    // keeps the eating method in the 19th and its minutes in the 20th; more than ten step cells
    // would push both out of place.
    for (const char* s : steps) row.push_back(s);
    while (row.size() < 18) row.push_back("");
    row.push_back(eating);
    row.push_back(eating_minutes);
    return row;
}

// With CAMETHOD 1 importance is computed from amounts and prices: the essential ingredients share
// 0.8 between them and the optional ones 0.2.
constexpr char kImportance[] = "{IMPORTAN}\n[CAMETHOD]1\n[ESSMAXI]0.8\n[OPTMAXI]0.2\n~";
// Same shares, but CAMETHOD 0 makes the importance written in the INGRECIP row count instead.
constexpr char kFixedImportance[] = "{IMPORTAN}\n[CAMETHOD]0\n[ESSMAXI]0.8\n[OPTMAXI]0.2\n~";

// A table that exists with its columns but has no rows, for readers that open it although a test
// has nothing to put there.
TableRows empty(const char* name, const char* columns) { return {name, columns, {}}; }

// Sets up only the game parameters. Each test opens its own tables, through open_recipes or
// directly with open_set, since the rows differ from test to test.
class RestaurantTablesTest : public SetFixture {
protected:
    void SetUp() override {
        // The parameters are global, so whatever an earlier test parsed is dropped first.
        game_play_res.free();
        // The length leaves out the literal's terminating zero, which is not part of the text.
        game_play_res.parse_text(kImportance, i32(sizeof kImportance - 1));
        // Game type 0 opens the wider ranges of classes and types; tests that need the narrower
        // ones set 1 themselves.
        game.game_type = 0;
    }
    // Frees the global readers whether or not the test loaded them, then resets the game type, so
    // that one test's tables and limits do not reach the next.
    void TearDown() override {
        firm_name_res.free();
        firm_res.free();
        recipe_res.free();
        ingred_res.free();
        wall_texture_res.deinit();
        floor_texture_res.deinit();
        game_play_res.free();
        game.game_type = 0;
        SetFixture::TearDown();
    }

    // The ingredient and recipe tables, with these RECIPE, INGRECIP and
    // RECTOCLS rows; the other row tables empty.
    void open_recipes(std::vector<Row> recipes, std::vector<Row> ingredients = {}, std::vector<Row> classes = {},
                      std::vector<Row> types = {}, std::vector<Row> grades = {}, std::vector<TableRows> extra = {}) {
        // Row order matters for the units, which are numbered as listed: gram 1, kilogram 2,
        // millilitre 3, litre 4, piece 5. Ingredients are renumbered by code, so ONION, listed
        // first, becomes 3. The odd cells are there on purpose: "kg" and "g" in lower case, "XX"
        // as a unit that does not exist, and SALT without the closing "Y" that marks an ingredient
        // as in use.
        std::vector<TableRows> tables = {
            {"INGREUNI",
             datagen::kIngredUnitColumns,
             {{"GRAM", "Gram", "", "G", "gram"},
              {"KILOGRAM", "Kilogram", "", "KG", "kilogram"},
              {"MILLILITRE", "Millilitre", "", "ML", "ml"},
              {"LITRE", "Litre", "", "L", "litre"},
              {"PIECE", "Piece", "", "PC", "piece"}}},
            {"INGRED",
             datagen::kIngredColumns,
             {{"ONION", "2.00", "kg", "2.00", "KG", "0.5", "g", "Onions", "", "T", "y", "veg", "", "Y"},
              {"BEEF", "10.00", "KG", "10.00", "KG", "1.5", "G", "Beef", "", "", "", "meat", "Y", "Y"},
              {"SALT", "1.00", "KG", "1.00", "KG", "0.1", "G", "Salt", "", "", "", "", "", ""},
              {"EGG", "0.25", "PC", "0.25", "PC", "0.25", "XX", "Eggs", "", "", "", "", "", "Y"}}},
            {"RECIPCLS",
             datagen::kCuisineClassColumns,
             {{"AM", "American"}, {"FR", "French"}, {"IT", "Italian"}, {"GE", "German"}, {"CF", "Cafe"}}},
            {"RECIPTYP",
             datagen::kCuisineTypeColumns,
             {{"STARTER", "Starter", "", "1", "4", "6"}, {"MAIN", "Main", "", "2", "6", "10"}}},
            {"RECIPE", datagen::kRecipeColumns, std::move(recipes)},
            {"INGRECIP", datagen::kRecipeIngredColumns, std::move(ingredients)},
            {"RECTOCLS", datagen::kRecipeClassColumns, std::move(classes)},
            {"RECTOTYP", datagen::kRecipeTypeColumns, std::move(types)},
            {"RECIPGRD", datagen::kRecipeGradeColumns, std::move(grades)},
        };
        // Each recipe table has three sister tables. They are supplied without rows, so the counts
        // and numbers the tests expect come from the rows passed in alone.
        for (const char* t : {"RECIPEDS", "RECIPECF", "RECIPEGE"}) tables.push_back(empty(t, datagen::kRecipeColumns));
        for (const char* t : {"RECTOCDS", "RECTOCCF", "RECTOCGE"})
            tables.push_back(empty(t, datagen::kRecipeClassColumns));
        for (const char* t : {"RECTOTDS", "RECTOTCF", "RECTOTGE"})
            tables.push_back(empty(t, datagen::kRecipeTypeColumns));
        for (const char* t : {"INGRECDS", "INGRECCF", "INGRECGE"})
            tables.push_back(empty(t, datagen::kRecipeIngredColumns));
        // Extra tables have to join before the set is opened, as the supplier test needs.
        tables.insert(tables.end(), extra.begin(), extra.end());
        open_set(tables);
        // Ingredients load first because the INGRECIP rows read with the recipes name them by
        // code.
        ingred_res.load();
        recipe_res.load();
    }
};

// ---- Ingredients ---------------------------------------------------------------------------------

TEST_F(RestaurantTablesTest, IngredientsInCodeOrderWithUnitsAndFlags) {
    open_recipes({});
    // Fatal, since the lookups below are dereferenced and make sense only with all four rows
    // present.
    ASSERT_EQ(ingred_res.count, 4);
    // Numbers follow the sorted codes, BEEF, EGG, ONION, SALT, not the row order.
    EXPECT_EQ(ingred_res.find_ingredient("BEEF"), 1);
    EXPECT_EQ(ingred_res.find_ingredient("SALT"), 4);
    EXPECT_EQ(ingred_res.find_ingredient("beef"), 0);
    EXPECT_EQ(ingred_res.find_ingredient("RICE"), 0);
    // Numbers run from 1 to the count; either side of that range gives null, so the 0 of a failed
    // find can be passed on to get and tested there.
    EXPECT_EQ(ingred_res.get(5), nullptr);
    EXPECT_EQ(ingred_res.get(0), nullptr);

    const IngredInfo* onion = ingred_res.get(ingred_res.find_ingredient("ONION"));
    EXPECT_STREQ(onion->name, "Onions");
    EXPECT_EQ(onion->unit[0], ingred_res.find_unit("KG")) << "units are found ignoring case";
    EXPECT_EQ(onion->unit[2], 1);
    EXPECT_FLOAT_EQ(onion->value[2], 0.5f);
    EXPECT_EQ(onion->mark, 1);
    EXPECT_EQ(onion->available_at_start, 1);
    EXPECT_EQ(onion->in_use, 1);
    EXPECT_STREQ(onion->label, "veg");
    // Converts by value: 8 usage units at 0.5 are worth 4.00, which at 2.00 a purchase unit makes
    // 2.
    EXPECT_FLOAT_EQ(onion->usage_to_purchase(8), 2.0f);
    EXPECT_EQ(ingred_res.get(ingred_res.find_ingredient("EGG"))->unit[2], 0) << "an unknown unit gives 0";
    EXPECT_EQ(ingred_res.get(ingred_res.find_ingredient("SALT"))->in_use, 0);
    EXPECT_EQ(ingred_res.find_unit("ml"), 3);
    // By code means the first column, "LITRE", again ignoring case, where find_unit takes the
    // short form such as "KG".
    EXPECT_EQ(ingred_res.find_unit_by_code("litre"), 4);
    EXPECT_EQ(ingred_res.find_unit("OZ"), 0);
}

// The switch is at exactly 1000: 1000 G reads as 1 KG, while 999 G stays as it is. An amount whose
// unit is unknown keeps its number and gets an empty unit text, not a null one.
TEST_F(RestaurantTablesTest, AmountsShowInTheLargerUnitFromAThousand) {
    open_recipes({});
    struct Case {
        const char* ingredient;
        float amount;
        float shown;
        const char* unit;
    } cases[] = {
        {"ONION", 1500, 1.5f, "KG"},  // usage unit G
        {"ONION", 999, 999, "G"},
        {"EGG", 1500, 1500, ""},  // a unit the table lacks
        {"BEEF", 1000, 1, "KG"},
    };
    for (const Case& c : cases) {
        // Both outputs start at values no case expects, so a call that left one of them unset
        // would fail the check.
        float shown = 0;
        const char* unit = nullptr;
        ingred_res.show_amount(c.amount, ingred_res.find_ingredient(c.ingredient), shown, unit);
        EXPECT_FLOAT_EQ(shown, c.shown) << c.ingredient << " " << c.amount;
        EXPECT_STREQ(unit, c.unit) << c.ingredient << " " << c.amount;
    }
    float shown = 0;
    const char* unit = nullptr;
    // The purchase unit of EGG is known even though its usage unit is not, so here the text is
    // "PC".
    ingred_res.show_purchase_amount(1500, ingred_res.find_ingredient("EGG"), shown, unit);
    EXPECT_FLOAT_EQ(shown, 1500);
    EXPECT_STREQ(unit, "PC") << "pieces have no larger unit";
}

TEST_F(RestaurantTablesTest, IngredientPricesFollowQualityOrSupplier) {
    open_recipes({}, {}, {}, {}, {},
                 {{"SUPPLIER", datagen::kSupplierColumns, {{"FARM", "Green Farm", "", ""}}},
                  {"SUPPINGR", datagen::kSupplyColumns, {{"FARM", "BEEF", "1.2", "80", "Farm beef"}}}});
    // Supplier rows name ingredients by code, and open_recipes has already loaded those.
    supplier_res.init();
    const i16 beef = ingred_res.find_ingredient("BEEF");  // 10.00 a KG, 1.5 a G
    // Without a supplier: quality 60 pays the plain price, 90 half as much again.
    const IngredientEntry plain{beef, 1, 60, 4.0f, 0, 1};
    // The entry holds 4 usage units, so its cost is 4 x 1.5 = 6.00.
    EXPECT_FLOAT_EQ(plain.price(IngredientEntry::PER_USAGE_UNIT), 1.5f);
    EXPECT_FLOAT_EQ(plain.cost(IngredientEntry::PER_USAGE_UNIT), 6.0f);
    const IngredientEntry fine{beef, 2, 90, 4.0f, 0, 1};
    // The factor fits quality / 60: 90 / 60 = 1.5, which turns 1.5 into 2.25 and, per purchase
    // unit, 10.00 into 15.00.
    EXPECT_FLOAT_EQ(fine.price(IngredientEntry::PER_USAGE_UNIT), 2.25f);
    EXPECT_FLOAT_EQ(fine.price(IngredientEntry::PER_PURCHASE_UNIT), 15.0f);
    EXPECT_EQ(fine.get_quality(), 90);
    EXPECT_FLOAT_EQ(fine.unit_price(3), 0.0f) << "no third kind";
    // With a supplier its offer counts: its quality, its price (1.2 x 10.00).
    const IngredientEntry supplied{beef, 3, 20, 4.0f, i16(supplier_res.find("FARM")), 1};
    // The entry's own quality of 20 is ignored in favour of the offer's 80.
    EXPECT_EQ(supplied.get_quality(), 80);
    // The offer's factor replaces the quality factor and is not multiplied with it; with 80 / 60
    // as well the price would be 16.00.
    EXPECT_FLOAT_EQ(supplied.price(IngredientEntry::PER_PURCHASE_UNIT), 12.0f);
    // The usage price keeps the ingredient's own ratio of 1.5 to 10.00: 12.00 x 0.15 = 1.80, and 4
    // units of that cost 7.20.
    EXPECT_FLOAT_EQ(supplied.price(IngredientEntry::PER_USAGE_UNIT), 12.0f * 1.5f / 10.0f);
    EXPECT_FLOAT_EQ(supplied.cost(IngredientEntry::PER_USAGE_UNIT), 7.2f);
    // The fixture's teardown does not cover suppliers, so the test releases them itself.
    supplier_res.deinit();

    // The world arrays name their records by slot.
    const i32 id = ingredient_array.add(beef, 60, 2.0f, 1, 0);
    EXPECT_EQ(ingredient_array.get(id)->id, id);
    ingredient_array.del(id);
    // A deleted number yields null, so holders of an id can tell that its record is gone.
    EXPECT_EQ(ingredient_array.get(id), nullptr);
    // Two chef batches of one ingredient and quality: 2 at 3.00 and 1 at 6.00.
    const i32 stock = inventory_array.add(1, beef, 2.0f, 60, 3.0f, 7);
    InventoryEntry* batch = inventory_array.get(stock);
    // The first argument of add selects which id field is filled: 1 puts the ingredient in
    // second_id, 0 puts it in first_id, and the other field stays 0.
    EXPECT_EQ(batch->second_id, beef);
    EXPECT_EQ(batch->first_id, 0);
    batch->merge(1.0f, 6.0f);
    EXPECT_FLOAT_EQ(batch->quantity, 3.0f);
    // The mean is weighted by quantity: (2 x 3.00 + 1 x 6.00) / 3 = 4.00, not the plain average of
    // 4.50.
    EXPECT_FLOAT_EQ(batch->mean_value, 4.0f);
    // take returns the amount removed and lowers the batch by it, from 3 to 2.5.
    EXPECT_FLOAT_EQ(inventory_array.take(stock, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(batch->quantity, 2.5f);
    // A deleted entry's block makes the next entry, fresh, without the heap.
    inventory_array.del(stock);
    {
        // The counter covers only this scope. Its count is read straight after the add, before
        // other checks could allocate and blur the result.
        HeapAllocations heap;
        const InventoryEntry* next = inventory_array.get(inventory_array.add(0, 5, 1.0f, 40, 2.0f, 8));
        EXPECT_EQ(heap.made(), 0u);
        ASSERT_NE(next, nullptr);
        // The reused block must show nothing of the merged batch: second_id is back to 0, and
        // quantity, mean value and owner are those of this add.
        EXPECT_EQ(next->first_id, 5);
        EXPECT_EQ(next->second_id, 0);
        EXPECT_FLOAT_EQ(next->quantity, 1.0f);
        EXPECT_FLOAT_EQ(next->mean_value, 2.0f);
        EXPECT_EQ(next->owner, 8);
    }
    // Both world arrays are global and outside the fixture's teardown, so they are emptied here.
    inventory_array.deinit();
    ingredient_array.deinit();
}

// ---- Recipes -------------------------------------------------------------------------------------

TEST_F(RestaurantTablesTest, CookingStepsAndEatingMethods) {
    // The count runs on through the whole process, so only the difference from this starting value
    // says anything.
    const int boxes = plat::message_box_count();
    open_recipes({
        recipe_row("EMPTY", "Nothing to cook", "50", {}, "", ""),
        recipe_row("TIE", "Two long steps", "50", {"chop", "3", "GRILL", "12", "boil", "12", "bake", "", "", ""},
                   "spoon", "3"),
        recipe_row("BAD", "Unknown method", "50", {"stir", "4", "fry", "6"}, "slurp", "9"),
        recipe_row("LATE", "Step after a gap", "50", {"", "", "heat", "7"}, "soup", "8"),
    });
    // "stir" and "slurp" are reported, nothing else.
    EXPECT_EQ(plat::message_box_count(), boxes + 2);
    ASSERT_EQ(recipe_res.count, 4);

    // A CookingStep lists method, value and minutes, in that order. The expected total is the sum
    // over the steps after defaults are filled in; for TIE that is 3 + 12 + 12 + 5 = 32.
    struct Case {
        const char* code;
        i16 step_count;
        CookingStep first;
        CookingStep main;
        i16 eating_order, eating_minutes;
        i32 total_minutes;
    } cases[] = {
        // Empty cells give one boil step, which is the main step; an empty
        // eating method gives knife and fork for 5 minutes.
        {"EMPTY", 1, {27, 20, 5}, {27, 20, 5}, 14, 5, 5},
        // Of two equally long steps the earlier is the main step; a step
        // without minutes takes 5; "spoon" eats like soup, 3 minutes become 5.
        {"TIE", 4, {25, 20, 3}, {31, 16, 12}, 16, 5, 32},
        // An unknown method clears its slot: the first slot is empty, so it
        // becomes the default step beside the fry step.
        {"BAD", 2, {27, 20, 5}, {26, 20, 6}, 14, 5, 11},
        {"LATE", 2, {27, 20, 5}, {34, 17, 7}, 16, 8, 12},
    };
    for (const Case& c : cases) {
        // Looked up by code, because loading sorts the recipes and their numbers differ from the
        // order above.
        const RecipeInfo* r = recipe_res.get_recipe(recipe_res.find_recipe(c.code));
        ASSERT_NE(r, nullptr) << c.code;
        EXPECT_EQ(r->step_count, c.step_count) << c.code;
        EXPECT_EQ(r->steps[0].method, c.first.method) << c.code;
        EXPECT_EQ(r->steps[0].value, c.first.value) << c.code;
        EXPECT_EQ(r->steps[0].minutes, c.first.minutes) << c.code;
        // Even with two steps of equal length just one main step is kept.
        EXPECT_EQ(r->main_step_count, 1) << c.code;
        EXPECT_EQ(r->main_steps[0].method, c.main.method) << c.code;
        EXPECT_EQ(r->main_steps[0].value, c.main.value) << c.code;
        EXPECT_EQ(r->main_steps[0].minutes, c.main.minutes) << c.code;
        EXPECT_EQ(r->eating_order, c.eating_order) << c.code;
        EXPECT_EQ(r->eating_minutes, c.eating_minutes) << c.code;
        EXPECT_EQ(r->total_cooking_time(), c.total_minutes) << c.code;
    }
}

// Calls the two name readers directly, without tables. Minutes go in and come out through the same
// variable or step, so the value set beforehand decides whether a default or minimum applies.
TEST_F(RestaurantTablesTest, MethodNamesForDrinks) {
    i16 order = 0, minutes = 3;
    // With the last argument false an empty name gives order 17 and 2 minutes, replacing the 3
    // passed in; for the recipes above an empty name gave 14 and 5.
    eating_method_id("", order, minutes, false);
    EXPECT_EQ(order, 17);
    EXPECT_EQ(minutes, 2);
    minutes = 1;
    eating_method_id("D_MUG", order, minutes, false);
    EXPECT_EQ(order, 119);
    EXPECT_EQ(minutes, 1) << "a drink keeps short minutes";
    // Zero minutes count as not given, so the step comes back with the default of 5.
    CookingStep step{0, 0, 0};
    cooking_method_id("make_c", step);
    EXPECT_EQ(step.method, 103);
    EXPECT_EQ(step.value, 151);
    EXPECT_EQ(step.minutes, 5);
}

TEST_F(RestaurantTablesTest, ClassesTypesIngredientsAndCodeOrder) {
    const int boxes = plat::message_box_count();
    open_recipes({recipe_row("SOUP", "Onion Soup", "60", {"boil", "10"}, "soup", "6"),
                  recipe_row("FRIES", "Fries", "40", {"fry", "5"}, "fork", "6")},
                 {{"SOUP", "ONION", "-200", "50", "0"},
                  {"SOUP", "SALT", "5", "5", "1"},
                  {"SOUP", "RICE", "5", "5", "0"},    // no such ingredient
                  {"STEW", "ONION", "5", "5", "0"}},  // no such recipe
                 {{"SOUP", "IT", "2"}, {"SOUP", "FR", "1"}, {"SOUP", "FR", "3"}, {"FRIES", "XX", "1"}},
                 {{"SOUP", "STARTER"}, {"SOUP", "MAIN"}, {"SOUP", "MAIN"}});
    // The two messages belong to the second SOUP/FR row and the second SOUP/MAIN row. The unknown
    // RICE, STEW and XX codes pass without one.
    EXPECT_EQ(plat::message_box_count(), boxes + 2) << "one message per doubled class row and type row";

    // FRIES sorts before SOUP and so takes number 1, although its row comes second.
    EXPECT_EQ(recipe_res.find_recipe("FRIES"), 1);
    EXPECT_EQ(recipe_res.find_recipe("SOUP"), 2);
    EXPECT_EQ(recipe_res.find_recipe("soup"), 0);
    const RecipeInfo* soup = recipe_res.get_recipe(2);
    EXPECT_EQ(soup->id, 2);
    EXPECT_STREQ(soup->name, "Onion Soup");
    EXPECT_EQ(soup->sandbox_start, 1);

    // Class rows sorted by their order digit; the doubled one listed once.
    ASSERT_EQ(soup->class_count, 2);
    // FR has order digit 1 and goes before IT with 2, against the row order. Had the doubled FR
    // row with digit 3 been kept, the count would be 3.
    EXPECT_EQ(soup->get_cuisine_class(1), recipe_res.find_cuisine_class("FR"));
    EXPECT_EQ(soup->get_cuisine_class(2), recipe_res.find_cuisine_class("IT"));
    EXPECT_EQ(recipe_res.get_recipe(1)->get_cuisine_class(1), 0) << "an unknown class code is class 0";
    ASSERT_EQ(soup->type_count, 2);
    // FR is in the first group, which covers types 1 to 5. STARTER (1) and MAIN (2) both belong to
    // it, and the later one wins.
    EXPECT_EQ(soup->default_cuisine_type(), 2) << "the last listed type of the first class's group";

    // Of the four rows one names a missing ingredient and one a missing recipe; both are skipped
    // and leave no gap in the numbering.
    ASSERT_EQ(soup->ingredient_count, 2);
    EXPECT_EQ(soup->get_ingredient(1)->row, 1);
    EXPECT_FLOAT_EQ(soup->get_ingredient(1)->amount, 200) << "amounts are taken without sign";
    EXPECT_EQ(soup->get_ingredient(2)->optional, 1);
    // The result is the position within this recipe, 2, and not the ingredient number, which for
    // SALT is 4.
    EXPECT_EQ(soup->find_ingredient(ingred_res.find_ingredient("SALT")), 2);
}

// Importance shares 0.8 among the essential rows and 0.2 among the optional ones, each weighted by
// amount times usage price. The grade then comes from the average of the recipe's rating and its
// ingredients' part, unless a RECIPGRD row fixes it.
TEST_F(RestaurantTablesTest, ImportanceAndGrades) {
    open_recipes({recipe_row("SOUP", "Onion Soup", "50", {"boil", "10"}, "soup", "6"),
                  recipe_row("PLAIN", "Salted water", "90", {"boil", "10"}, "soup", "6"),
                  recipe_row("STEAK", "Steak", "90", {"grill", "10"}, "kniffork", "6")},
                 {{"SOUP", "ONION", "200", "50", "0"},
                  {"SOUP", "BEEF", "100", "50", "0"},
                  {"SOUP", "EGG", "2", "20", "1"},
                  {"PLAIN", "SALT", "5", "40", "0"}},
                 {}, {}, {{"STEAK", "1"}});
    const RecipeInfo* soup = recipe_res.get_recipe(recipe_res.find_recipe("SOUP"));
    // Essential weights: onion 200 x 0.5 = 100, beef 100 x 1.5 = 150.
    EXPECT_FLOAT_EQ(soup->get_ingredient(1)->importance(), 100.0f / 250.0f * 0.8f);
    // Onion gets 0.32 and beef 0.48, which together use up the essential share of 0.8.
    EXPECT_FLOAT_EQ(soup->get_ingredient(2)->importance(), 150.0f / 250.0f * 0.8f);
    EXPECT_FLOAT_EQ(soup->get_ingredient(3)->importance(), 0.2f) << "the only optional row";
    // (50 + 60 x 1.0) / 2 = 55: grade 3.
    EXPECT_EQ(soup->grade, 3);
    EXPECT_EQ(soup->grade_fixed, 0);
    // Salt is out of use: nothing weighs, base 90 alone averages 45.
    const RecipeInfo* plain = recipe_res.get_recipe(recipe_res.find_recipe("PLAIN"));
    EXPECT_FLOAT_EQ(plain->get_ingredient(1)->importance(), 0);
    // 45 falls in grade 2 where the 55 of SOUP reached grade 3, so the limit lies between them.
    EXPECT_EQ(plain->grade, 2);
    const RecipeInfo* steak = recipe_res.get_recipe(recipe_res.find_recipe("STEAK"));
    // The rating of 90 is the same as for PLAIN, yet the grade is 1, because the fixed value
    // replaces the computed one.
    EXPECT_EQ(steak->grade, 1);
    EXPECT_EQ(steak->grade_fixed, 1);

    // With CAMETHOD 0 the fixed values count, in use or not.
    game_play_res.free();
    game_play_res.parse_text(kFixedImportance, i32(sizeof kFixedImportance - 1));
    // The recipes are read again under the new parameters, and the record is looked up afresh
    // below; pointers taken before this load are not used any more.
    recipe_res.load();
    EXPECT_FLOAT_EQ(recipe_res.get_recipe(recipe_res.find_recipe("PLAIN"))->get_ingredient(1)->importance(), 40);
}

// Needs no tables, since the group rules and open ranges are static. Class and type must belong to
// the same group: class 1 with type 5 gives group 1, but class 1 with type 6, just past that
// group, gives 0, as do a zero class and a class of 7.
TEST_F(RestaurantTablesTest, CuisineGroupsAndOpenRanges) {
    struct Case {
        i32 cuisine_class, type, group;
    } cases[] = {{1, 1, 1}, {4, 5, 1}, {5, 6, 2}, {6, 15, 3}, {5, 5, 0}, {7, 16, 0}, {0, 0, 0}, {1, 6, 0}};
    for (const Case& c : cases) EXPECT_EQ(RecipeRes::class_type_match(c.cuisine_class, c.type), c.group);

    // Game type 1 ends the open range at class 3 and type 5, so each limit is tested on both
    // sides.
    game.game_type = 1;
    EXPECT_TRUE(RecipeRes::is_cuisine_class_available(3));
    EXPECT_FALSE(RecipeRes::is_cuisine_class_available(4));
    EXPECT_TRUE(RecipeRes::is_cuisine_type_available(5));
    EXPECT_FALSE(RecipeRes::is_cuisine_type_available(6));
    EXPECT_FALSE(RecipeRes::is_cuisine_group_available(2));
    game.game_type = 0;
    EXPECT_TRUE(RecipeRes::is_cuisine_type_available(15));
    EXPECT_TRUE(RecipeRes::is_cuisine_group_available(3));
}

// ---- Firm types and names ------------------------------------------------------------------------

class FirmTablesTest : public RestaurantTablesTest {
protected:
    // FIRM with these rows beside small side tables and the cuisine classes
    // (the recipe tables otherwise empty).
    void open_firms(std::vector<Row> firms) {
        // The firm rows name cuisine classes by code, so the class table has to be in the same
        // set.
        std::vector<TableRows> tables = recipe_tables();
        const std::vector<TableRows> own = {
            {"FIRM", datagen::kFirmColumns, std::move(firms)},
            {"FIRMUACT",
             datagen::kFirmActivityColumns,
             {{"french", "100", "200", "300", "400", "500", "1", "3", "60", "2", "9", "70", "4", "5", "80"},
              {"NOBODY", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1"}}},
            {"FIRMNAME",
             datagen::kFirmNameColumns,
             {{"FRENCH", "PETIT", "Le Petit Four"}, {"NOBODY", "LOST", "Nowhere"}, {"steak", "RANCH", "The Ranch"}}},
            {"WALL_T",
             datagen::kTextureColumns,
             {{"W_PLAIN", "Plain", "", "2", "2", "ANY", "", "", "", "", "", "1"},
              {"W_BRICK", "Brick", "", "2", "2", "ANY", "", "", "", "", "", "1"}}},
            {"WALLTHM", datagen::kTextureThemeColumns, {}},
            {"FLOOR_T", datagen::kTextureColumns, {}},
            {"FLOORTHM", datagen::kTextureThemeColumns, {}},
        };
        tables.insert(tables.end(), own.begin(), own.end());
        open_set(tables);
        ingred_res.load();
        recipe_res.load();
    }
    // Holds the five cuisine classes, which are numbered as listed (AM 1, FR 2, IT 3, GE 4, CF 5),
    // and otherwise only empty tables, enough for the ingredient and recipe loads to run.
    static std::vector<TableRows> recipe_tables() {
        std::vector<TableRows> t = {
            {"INGREUNI", datagen::kIngredUnitColumns, {}},
            {"INGRED", datagen::kIngredColumns, {}},
            {"RECIPCLS",
             datagen::kCuisineClassColumns,
             {{"AM", "American"}, {"FR", "French"}, {"IT", "Italian"}, {"GE", "German"}, {"CF", "Cafe"}}},
            {"RECIPTYP", datagen::kCuisineTypeColumns, {}},
            {"RECIPGRD", datagen::kRecipeGradeColumns, {}},
        };
        for (const char* n : {"RECIPEDS", "RECIPECF", "RECIPEGE", "RECIPE"})
            t.push_back(empty(n, datagen::kRecipeColumns));
        for (const char* n : {"RECTOCDS", "RECTOCCF", "RECTOCGE", "RECTOCLS"})
            t.push_back(empty(n, datagen::kRecipeClassColumns));
        for (const char* n : {"RECTOTDS", "RECTOTCF", "RECTOTGE", "RECTOTYP"})
            t.push_back(empty(n, datagen::kRecipeTypeColumns));
        for (const char* n : {"INGRECDS", "INGRECCF", "INGRECGE", "INGRECIP"})
            t.push_back(empty(n, datagen::kRecipeIngredColumns));
        return t;
    }
    // The order carries the references: init_info turns wall codes into texture numbers and so
    // follows the texture tables, and the firm names come last because each looks up its firm type
    // by code.
    void load_firms() {
        firm_res.init_code();
        wall_texture_res.init("WALL_T", "WALLTHM", "USERDATA\\WALL_T\\");
        floor_texture_res.init("FLOOR_T", "FLOORTHM", "USERDATA\\FLOOR_T\\");
        firm_res.init_info();
        firm_name_res.init();
    }
};

TEST_F(FirmTablesTest, TypesByCodeWithClassesTexturesAndActivities) {
    open_firms({firm_row("STEAK", "Steak House", "AM", "", "1.25"),
                firm_row("FRENCH", "French Restaurant", "FR", "XX", "0.5", "W_BRICK"),
                firm_row("MUSIC", "Music Restaurant", "AM", "IT", "1")});
    load_firms();
    ASSERT_EQ(firm_res.count, 3);
    // Firm types keep their row order and count from 0, unlike the recipe tables. A failed find is
    // therefore -1, as 0 is a real type, here STEAK.
    EXPECT_EQ(firm_res.find_by_name("french"), 1) << "codes are found ignoring case";
    EXPECT_EQ(firm_res.find_by_name("SEAFOOD"), -1);
    EXPECT_EQ(firm_res.get_info(3), nullptr);
    EXPECT_EQ(firm_res.get_info(-1), nullptr);

    const FirmInfo* steak = firm_res.get_info(0);
    EXPECT_EQ(steak->index, 0);
    EXPECT_STREQ(steak->name, "Steak House");
    EXPECT_FLOAT_EQ(steak->cost_factor, 1.25f);
    EXPECT_EQ(steak->activity, nullptr) << "no FIRMUACT row";
    // 0 means no texture was named; the textures themselves count from 1, so W_BRICK below is 2.
    EXPECT_EQ(steak->textures[0], 0);

    const FirmInfo* french = firm_res.get_info(1);
    ASSERT_EQ(french->class_count, 1) << "an unknown class code is skipped";
    EXPECT_EQ(french->get_cuisine_class(1), 2);
    EXPECT_EQ(french->textures[0], 2);
    ASSERT_NE(french->activity, nullptr);
    // The row supplies the last 14 values in order. The leading 1 is not among its cells; it
    // equals the index of FRENCH.
    const i16 activity[FIRM_ACTIVITY_VALUES] = {1, 100, 200, 300, 400, 500, 1, 3, 60, 2, 9, 70, 4, 5, 80};
    for (i32 i = 0; i < FIRM_ACTIVITY_VALUES; ++i) EXPECT_EQ(french->activity[i], activity[i]) << i;

    const FirmInfo* music = firm_res.get_info(2);
    ASSERT_EQ(music->class_count, 2);
    // Returns the 1-based place of the class within the firm's own list, so IT (class 3) is at 2
    // and the absent FR gives 0.
    EXPECT_EQ(music->find_cuisine_class(3), 2);
    EXPECT_EQ(music->find_cuisine_class(2), 0);

    ASSERT_EQ(firm_name_res.count, 3);
    // Name records count from 1 while firm_type holds a 0-based type, so -1 marks the unknown firm
    // and 0 is the valid STEAK.
    EXPECT_EQ(firm_name_res.get(1)->firm_type, 1);
    EXPECT_EQ(firm_name_res.get(2)->firm_type, -1);
    EXPECT_EQ(firm_name_res.get(3)->firm_type, 0);
    EXPECT_EQ(firm_name_res.find("RANCH"), 3);
    EXPECT_EQ(firm_name_res.find("ranch"), 0) << "name codes count case";
    EXPECT_STREQ(firm_name_res.get(1)->name, "Le Petit Four");
}

// The number of open types is the smaller of the record count and a limit, 5 for game type 1 and
// 16 for type 0: 7 records give 5 or 7, and 18 give 16.
TEST_F(FirmTablesTest, OpenTypesNeverExceedTheTable) {
    struct Case {
        i32 records;
        u8 game_type;
        i32 open;
    } cases[] = {{3, 0, 3}, {3, 1, 3}, {7, 1, 5}, {7, 0, 7}, {18, 0, 16}, {0, 0, 0}};
    for (const Case& c : cases) {
        std::vector<Row> firms;
        for (i32 i = 0; i < c.records; ++i) {
            const std::string code = "T" + std::to_string(i);
            firms.push_back(firm_row(code.c_str(), "A type", "", "", "1"));
        }
        open_set({{"FIRM", datagen::kFirmColumns, firms}});
        // Runs once per case on the same global reader, so the count of the case before must give
        // way to the new one, down to 0 for the empty table.
        firm_res.init_code();
        game.game_type = c.game_type;
        EXPECT_EQ(firm_res.available_type_count(), c.open) << c.records << " records, game type " << int(c.game_type);
        for (i32 t = 0; t < firm_res.available_type_count(); ++t)
            EXPECT_NE(firm_res.get_info(t), nullptr) << "every open type has its record";
        // Types count from 0, so the number of open types is itself the first closed one.
        EXPECT_FALSE(firm_res.is_type_available(c.open));
        EXPECT_FALSE(firm_res.is_type_available(-1));
    }
}

TEST_F(FirmTablesTest, LevelTexts) {
    // Texts are compared ignoring case, and anything unknown, the empty text included, takes the
    // middle level 1.
    struct Case {
        const char* text;
        i32 level;
    } cases[] = {{"HIGH", 0}, {"high", 0}, {"Medium", 1}, {"LOW", 2}, {"", 1}, {"TOP", 1}};
    for (const Case& c : cases) EXPECT_EQ(FirmRes::level_from_text(c.text), c.level) << c.text;
}

using RestaurantTablesDeath = RestaurantTablesTest;

// A table whose records are shorter than its reader expects must stop the program with a message
// naming that table, before fields beyond the record's end are read.
TEST_F(RestaurantTablesDeath, ShortRecordsNameTheirTable) {
    // Column lists give name, type and width. Each one here is cut down to two narrow columns, and
    // the loader is kept as a plain function pointer so that one loop can run them all.
    struct Case {
        const char* table;
        const char* columns;
        void (*load)();
    } cases[] = {
        {"FIRM", "CODE:C:8,NAME:C:32", [] { firm_res.init_code(); }},
        {"FIRMNAME", "FIRM:C:8,CODE:C:8", [] { firm_name_res.init(); }},
        {"INGREUNI", "CODE:C:12,NAME:C:24", [] { ingred_res.load(); }},
        {"RECIPCLS", "CODE:C:2,NAME:C:8", [] { recipe_res.load(); }},
        {"FURNITYP", "CODE:C:8,NAME:C:8", [] { furni_res.init(); }},
        {"FSUPPL", "CODE:C:8,NAME:C:8", [] { furni_supplier_res.init(); }},
        {"FDMNBG", "CODE:C:8,RED:C:3", [] { food_menu_bg_res.init(); }},
        {"PERFGTYP", "CODE:C:8,NAME:C:8", [] { perform_group_res.load(); }},
    };
    for (const Case& c : cases) {
        // The set contains nothing but the short table, so the message can only come from a loader
        // that reached this one.
        open_set({{c.table, c.columns, {{"A", "B"}}}});
        // EXPECT_EXIT runs the load in a child process, so the exit leaves this test running for
        // the next case. It asks for a regular exit with code 254, not a crash, and matches the
        // message against the child's error output.
        EXPECT_EXIT(c.load(), testing::ExitedWithCode(254), std::string("Table ") + c.table + " is damaged") << c.table;
    }
}

}  // namespace

// The recipe panel over the French sample restaurant and its company
// recipes: the lists by cuisine type and group (a recipe of another cuisine
// group), names in byte order, the arrows and the name area of a
// one-entry tab, the wrapping steps, a filter naming a removed recipe; the
// clocks of the cooking time; the ingredient rows (secret and optional
// ones, quality steps, the bar, suppliers and unused entries fixed); the
// copy and the dish put on the menu or into a set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/app/help_system.h"
#include "engine/texts/text_tables.h"
#include "game/business/group.h"
#include "game/business/group_base.h"
#include "game/res/ingredient_array.h"
#include "generated/texts/t_recipe.h"
#include "interface/menus/recipe_menu.h"
#include "interface/menus/supplier_panel.h"
#include "tests/engine/ui2d/widget_input.h"
#include "tests/game/business/restaurant_fixture.h"
#include "tests/interface/hud/sample_pictures.h"
#include "tests/support/sample_source.h"
#include "tools/datagen/help_writer.h"
#include "tools/datagen/txr_writer.h"

namespace {

using Panel = RecipeMenuInterface;

// Runs the shared recipe panel against a small restaurant: SetUp makes the fixture's firm the city
// view's selected occupier, and the panel takes its cuisine filter from that. The tests change
// company recipes, ingredient entries or the selected occupier first and then call show,
// show_recipe or open, so that the panel builds its lists from the changed data. They mostly call
// the panel's own methods directly and read its public state, its message text or the business
// objects behind it. Tabs count from 0, while cuisine types, list entries and ingredient rows
// count from 1.
class RecipeMenuTest : public RestaurantFixture {
protected:
    // The text table and the pictures are loaded before the panel's init. A failed assertion here
    // returns from SetUp and the test body is skipped, but TearDown still runs.
    void SetUp() override {
        RestaurantFixture::SetUp();
        datagen::sample_text_tables(sample_source_dir(), dir.path());
        text_recipe.load("RESOURCE\\T_RECIPE.TXR");
        ASSERT_TRUE(load_sample_pictures(recipe_menu_res, "RECIPGEN"));
        ASSERT_NE(firm, nullptr);
        // This selection gives the panel a restaurant whose cuisine it filters by; a test that
        // wants the unfiltered panel sets it back to 0 before show.
        city_view.selected_occupier = firm->id;
        panel().init();
    }
    // Undoes SetUp in reverse: the panel is hidden and shut down while its pictures and texts are
    // still loaded, and the base fixture goes last. The panel and the resources are globals, so
    // whatever is left here would reach the next test.
    void TearDown() override {
        panel().hide();
        panel().deinit();
        recipe_menu_res.free();
        text_recipe.deinit();
        city_view.selected_occupier = 0;
        RestaurantFixture::TearDown();
    }
    static Panel& panel() { return recipe_menu_interface; }
    static i16 definition(const char* code) { return recipe_res.find_recipe(code); }
    // Adds a new company recipe of that definition and returns its id in recipe_array. Repeated
    // calls with one code give separate recipes, which the array names apart by a number.
    static i16 add_recipe(const char* code) { return i16(recipe_array.add(definition(code), true, 0)); }
    // The names listed in a tab, in order.
    static std::vector<std::string> names(i32 tab) {
        std::vector<std::string> out;
        for (i32 n = 1; n <= panel().entry_count(tab); ++n)
            out.emplace_back(recipe_array.get(panel().get_entry(tab, n)->recipe)->name);
        return out;
    }
    // Cuisine types start at 1 and tabs at 0, hence the minus 1. A recipe without a type would
    // give -1, which is why callers check the result before using it as an index.
    static i32 tab_of(i16 recipe) { return Panel::cuisine_type_of(*recipe_array.get(recipe)) - 1; }
    // Looks the ingredient up by code, finds its position in the recipe and returns the live
    // entry, not a copy: a test that writes to it changes what the panel reads.
    static IngredientEntry* entry_for(i16 recipe, const char* ingredient) {
        const Recipe* r = recipe_array.get(recipe);
        const i32 at = r->find_ingredient(ingred_res.find_ingredient(ingredient));
        return r->get_ingredient(at);
    }
    // A member of the fixture, so it exists before SetUp and outlives TearDown; each test gets a
    // fresh one.
    WidgetInput input;
};

// The restaurant's three dishes have recipes of three different types, so each sits alone in its
// tab. The total is checked as well, so that a stray recipe in some other tab would show.
TEST_F(RecipeMenuTest, ListsTheRestaurantsRecipesByCuisineTypeInGroupOne) {
    panel().show();
    ASSERT_TRUE(panel().open_flag);
    i32 listed = 0;
    for (i32 t = 0; t < Panel::kCuisineTypes; ++t) listed += panel().entry_count(t);
    EXPECT_EQ(listed, kDishes) << "the three dishes' recipes";
    for (i16 id : dish_recipes) {
        const i32 tab = tab_of(id);
        ASSERT_GE(tab, 0);
        ASSERT_LT(tab, 5) << "group 1's types";
        EXPECT_EQ(panel().entry_count(tab), 1);
        EXPECT_EQ(panel().get_entry(tab, 1)->recipe, id);
    }
    EXPECT_EQ(panel().current_group, 1);
    EXPECT_FALSE(panel().group_left_button.visible) << "the restaurant's cuisine class filters";
    // The first tab with entries is chosen, its entry down.
    i32 first = 0;
    while (panel().entry_count(first) == 0) ++first;
    EXPECT_EQ(panel().current_tab, first);
    EXPECT_EQ(panel().entry_index, 1);
    EXPECT_EQ(panel().selected_id, panel().get_entry(first, 1)->recipe);
    EXPECT_TRUE(panel().get_entry(first, 1)->button.down);
    EXPECT_TRUE(panel().tabs[first].tab.down);
    // The sample set here has no dish model, not even the stand-in: the preview stays empty.
    EXPECT_FALSE(panel().dish_shown());
    EXPECT_GT(panel().essential_rows.count, 0) << "the lines are there all the same";
}

// One original and nine copies make ten entries in one tab. Names compare character by character,
// not as numbers and not ignoring case: '1' sorts before '2', so "Onion Soup 10" precedes "Onion
// Soup 2", and 'O' sorts before 'o', so the renamed copy comes last.
TEST_F(RecipeMenuTest, NamesSortByBytes) {
    const i16 soup = dish_recipes[0];  // "Onion Soup"
    std::vector<i16> copies;
    // The counter only mirrors the number each copy's name receives: the original has none, the
    // first copy is 2 and the ninth is 10.
    for (i32 v = 2; v <= 10; ++v) copies.push_back(add_recipe("ONIONSP"));
    ASSERT_STREQ(recipe_array.get(copies.back())->name, "Onion Soup 10");
    // copies[1] is the one numbered 3; renaming it leaves 10 and 2 in place for the checks below.
    ASSERT_TRUE(recipe_array.get(copies[1])->set_name("onion broth"));
    panel().show();
    const std::vector<std::string> listed = names(tab_of(soup));
    ASSERT_EQ(listed.size(), 10u);
    EXPECT_EQ(listed[0], "Onion Soup");
    EXPECT_EQ(listed[1], "Onion Soup 10") << "\" 10\" before \" 2\"";
    EXPECT_EQ(listed[2], "Onion Soup 2");
    EXPECT_EQ(listed.back(), "onion broth") << "capitals first";
}

// The soup and its copy share a tab and the starter is alone in another, so one test covers both
// sizes of list. The tab follows the recipe that is selected.
TEST_F(RecipeMenuTest, StepsWrapAndAOneEntryTabNeitherShowsArrowsNorOpensTheList) {
    const i16 soup = dish_recipes[0];
    const i16 copy = add_recipe("ONIONSP");
    const i16 starter = dish_recipes[2];
    panel().show_recipe(starter);
    ASSERT_EQ(panel().selected_id, starter);
    ASSERT_EQ(panel().entry_count(panel().current_tab), 1);
    panel().refresh_buttons();
    EXPECT_FALSE(panel().previous_button.visible);
    EXPECT_FALSE(panel().next_button.visible);
    // A point in the panel's name area, used for both clicks so that only the number of entries
    // differs between them.
    const i32 nx = panel().left + 100, ny = panel().top + 60;
    input.press(0, nx, ny);
    // The click is still used up by the panel even though it opens nothing.
    EXPECT_TRUE(panel().handle_input());
    EXPECT_FALSE(panel().dropdown_open) << "one entry: no list";

    panel().select_recipe(soup);
    ASSERT_EQ(panel().entry_count(panel().current_tab), 2);
    panel().refresh_buttons();
    EXPECT_TRUE(panel().previous_button.visible);
    struct Step {
        i32 by;
        i16 from, to;
    };
    // The soup is entry 1 and the copy entry 2. The first row steps back from 1 and wraps to 2,
    // the second steps on from 2 and wraps to 1; the last two are plain steps within the list.
    const Step steps[] = {{-1, soup, copy}, {1, copy, soup}, {1, soup, copy}, {-1, copy, soup}};
    for (const Step& s : steps) {
        panel().select_recipe(s.from);
        // Cleared after the selection and just before the step, so that a set mark can only come
        // from the step leaving this recipe.
        recipe_array.get(s.from)->seen = 0;
        panel().step_entry(s.by);
        EXPECT_EQ(panel().selected_id, s.to) << "from " << s.from << " by " << s.by;
        EXPECT_TRUE(recipe_array.get(s.from)->seen) << "the one left is seen";
    }
    input.idle();
    input.press(0, nx, ny);
    EXPECT_TRUE(panel().handle_input());
    EXPECT_TRUE(panel().dropdown_open) << "two entries open the list";
}

// With no occupier selected there is no cuisine class to filter by, so the arrows can walk through
// all three groups.
TEST_F(RecipeMenuTest, WithoutARestaurantGroupOneAndArrowsThatWrap) {
    city_view.selected_occupier = 0;
    panel().show();
    ASSERT_EQ(RecipeRes::available_cuisine_groups(), 3);
    EXPECT_EQ(panel().current_group, 1);
    for (i32 t = 0; t < Panel::kCuisineTypes; ++t) EXPECT_EQ(panel().tabs[t].tab.visible, t < 5) << "tab " << t;
    EXPECT_TRUE(panel().group_left_button.visible) << "no filter, several groups";
    // Each recipe in the tab of its definition's first class's type.
    for (i16 id : dish_recipes) {
        const RecipeInfo* def = recipe_array.get(id)->get_definition();
        const i32 tab = def->cuisine_type_for_class(def->first_cuisine_class()) - 1;
        ASSERT_GE(tab, 0);
        bool listed = false;
        for (i32 n = 1; n <= panel().entry_count(tab); ++n) listed = listed || panel().get_entry(tab, n)->recipe == id;
        EXPECT_TRUE(listed) << recipe_array.get(id)->name;
    }
    struct Case {
        i16 from;
        i32 by, to;
    };
    // Group 1 back by one wraps to 3 and group 3 on by one wraps to 1; from group 2 both
    // directions are plain steps.
    for (const Case& c : {Case{1, -1, 3}, Case{3, 1, 1}, Case{2, 1, 3}, Case{2, -1, 1}}) {
        panel().set_group(c.from);
        panel().step_group(c.by);
        EXPECT_EQ(panel().current_group, c.to) << c.from << " by " << c.by;
        // After a step, exactly the tabs whose type belongs to the new group are visible; t + 1
        // turns the tab index into the type number.
        for (i32 t = 0; t < Panel::kCuisineTypes; ++t)
            EXPECT_EQ(panel().tabs[t].tab.visible, RecipeRes::cuisine_type_group(t + 1) == c.to);
    }
}

// Adding a recipe and deleting it again gives an id that was valid once but names no recipe now.
// The panel must cope with such a filter by showing empty tabs rather than looking the recipe up.
TEST_F(RecipeMenuTest, AFilterNamingARemovedRecipeListsNothing) {
    panel().show();
    // Remembered before the filter is applied, since an empty list offers nothing new to select.
    const i32 kept = panel().selected_id;
    const i16 gone = add_recipe("ONIONSP");
    recipe_array.del(gone);
    Panel::Filter f;
    f.company_recipe = gone;
    panel().open_with_filter(f);
    for (i32 t = 0; t < Panel::kCuisineTypes; ++t) EXPECT_EQ(panel().entry_count(t), 0) << "tab " << t;
    // With no entries anywhere, the choice of the first filled tab has no answer and the panel
    // ends on index 1, the second tab.
    EXPECT_EQ(panel().current_tab, 1);
    EXPECT_EQ(panel().selected_id, kept) << "the earlier recipe is still shown";
    EXPECT_FALSE(panel().group_left_button.visible) << "a filter hides the group arrows";
}

// Each started block of N minutes counts as one clock, held between 1 and 5. With N = 15, 15
// minutes give 1, 16 give 2, 46 give 4 and 61 give 5; 0 still gives 1 and 1500 stays at 5.
TEST_F(RecipeMenuTest, CookingTimeClocks) {
    constexpr i32 N = 15;
    struct Case {
        i32 minutes, clocks;
    };
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{N, 1}, Case{N + 1, 2}, Case{2 * N, 2}, Case{3 * N + 1, 4},
                          Case{4 * N, 4}, Case{4 * N + 1, 5}, Case{100 * N, 5}})
        EXPECT_EQ(Panel::clock_count(c.minutes, N), c.clocks) << c.minutes << " minutes";
}

// The stew has two essential ingredients and two others, of which the truffle is secret: it is
// listed with the optional ones, but its quality is fixed.
TEST_F(RecipeMenuTest, SecretAndOptionalIngredientsListWithTheOptionalOnes) {
    const i16 stew = add_recipe("BOEUFBOU");
    panel().show_recipe(stew);
    ASSERT_EQ(panel().selected_id, stew);
    // Goes from row to ingredient entry to ingredient to code, and sorts the codes so that the
    // check does not depend on the order of the rows.
    auto listed = [&](const DynArray& rows) {
        std::vector<std::string> out;
        for (i32 n = 1; n <= rows.count; ++n)
            out.emplace_back(ingred_res.get(ingredient_array.get(panel().get_row(rows, n)->entry)->ingredient)->code);
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(listed(panel().essential_rows), (std::vector<std::string>{"BEEF", "GRAPE"}));
    EXPECT_EQ(listed(panel().optional_rows), (std::vector<std::string>{"ONION", "TRUFFLE"}));
    const IngredientEntry* truffle = entry_for(stew, "TRUFFLE");
    ASSERT_NE(truffle, nullptr);
    const i32 before = truffle->quality;
    // Both ways of changing quality are tried, because each has to refuse on its own.
    panel().step_quality(truffle->id, -1);
    panel().set_quality_from_bar(truffle->id, 3);
    EXPECT_EQ(truffle->quality, before) << "a secret ingredient's quality never changes";
    EXPECT_FALSE(panel().can_change_quality(truffle->id));
}

// Quality runs from 10 to 60 in steps of 10. Steps stop at both ends, and a bar click sets the
// quality by its position, whatever it was before.
TEST_F(RecipeMenuTest, QualityStepsAndTheBar) {
    const i16 stew = add_recipe("BOEUFBOU");
    panel().show_recipe(stew);
    IngredientEntry* beef = entry_for(stew, "BEEF");
    ASSERT_NE(beef, nullptr);
    ASSERT_TRUE(panel().can_change_quality(beef->id));
    struct Step {
        i32 start, by, offset, expected;  // a step `by`, or with by 0 a click `offset` pixels into the bar
    };
    // The bar rows fit six pixels to a step: offset 3 gives 10, 6 gives 20 and 18 gives 40, while
    // 40 lies past the sixth step and is held at 60.
    const Step steps[] = {{60, 1, 0, 60}, {10, -1, 0, 10}, {30, 1, 0, 40},  {30, -1, 0, 20},
                          {60, 0, 3, 10}, {10, 0, 18, 40}, {10, 0, 40, 60}, {10, 0, 6, 20}};
    for (const Step& s : steps) {
        beef->quality = s.start;
        if (s.by)
            panel().step_quality(beef->id, s.by);
        else
            panel().set_quality_from_bar(beef->id, s.offset);
        EXPECT_EQ(beef->quality, s.expected) << s.start << " by " << s.by << " at " << s.offset;
    }
    // A supplier's entry and an optional entry out of use keep their quality.
    GroupBase* company = group_array.get(1);
    const i16 farm = i16(supplier_res.find("FARM"));
    ASSERT_GT(farm, 0);
    // This puts the farm on the company's list, which only makes it available for the beef; the
    // entry's own supplier field is still unset and is assigned further down.
    company->add_supplier(farm);
    EXPECT_TRUE(panel().ingredient_has_supplier(beef->id));
    EXPECT_FALSE(panel().ingredient_has_supplier(entry_for(stew, "GRAPE")->id)) << "the farm sells no grapes";
    beef->supplier = farm;
    // 30 is a middle value from which a step would give 40 and the bar click 60, so either one
    // getting through would show.
    beef->quality = 30;
    panel().step_quality(beef->id, 1);
    panel().set_quality_from_bar(beef->id, 40);
    EXPECT_EQ(beef->quality, 30);
    IngredientEntry* onion = entry_for(stew, "ONION");
    onion->in_use = 0;
    onion->quality = 30;
    panel().step_quality(onion->id, 1);
    EXPECT_EQ(onion->quality, 30) << "not in use";
    // The same step on the same entry now works, which shows that in_use alone held it back.
    onion->in_use = 1;
    panel().step_quality(onion->id, 1);
    EXPECT_EQ(onion->quality, 40) << "in use again";
}

// While the supplier panel is open it blocks the recipe panel's quality steps and takes its input,
// and it closes together with the recipe panel.
TEST_F(RecipeMenuTest, TheSupplierPanelTakesOverWhileItChoosesAnIngredientsSupplier) {
    const i16 stew = add_recipe("BOEUFBOU");
    panel().show_recipe(stew);
    IngredientEntry* beef = entry_for(stew, "BEEF");
    group_array.get(1)->add_supplier(i16(supplier_res.find("FARM")));
    ASSERT_TRUE(panel().ingredient_has_supplier(beef->id));
    supplier_panel.init();
    panel().open_supplier(beef->id);
    ASSERT_TRUE(supplier_panel.visible);
    EXPECT_EQ(supplier_panel.entry_id, beef->id);
    EXPECT_EQ(supplier_panel.recipe_id, stew);
    // No supplier has been assigned to the beef, so it is the open supplier panel that causes the
    // refusal.
    EXPECT_FALSE(panel().can_change_quality(beef->id)) << "no quality steps under the supplier panel";
    EXPECT_TRUE(panel().handle_input()) << "the supplier panel has the input";
    EXPECT_EQ(panel().selected_id, stew);
    panel().hide();
    EXPECT_FALSE(supplier_panel.visible) << "hiding the recipe panel hides its supplier panel";
    supplier_panel.deinit();
}

// One setting is changed on each of three ingredients before copying, so that a copy made fresh
// from the definition would differ from the original.
TEST_F(RecipeMenuTest, ACopyKeepsTheIngredientSettingsAndTheSelection) {
    const i16 stew = add_recipe("BOEUFBOU");
    const i16 farm = i16(supplier_res.find("FARM"));
    entry_for(stew, "BEEF")->supplier = farm;
    entry_for(stew, "ONION")->in_use = 0;
    entry_for(stew, "GRAPE")->quality = 20;
    panel().show_recipe(stew);
    panel().ask_duplicate();
    ASSERT_TRUE(panel().question_window.is_shown());
    // Called directly in place of answering the question window.
    panel().duplicate_recipe();
    // A new recipe goes to the end of the array, so its id equals the size. The stew was the last
    // one before, so equal ids would mean that nothing was copied.
    const i16 copy = i16(recipe_array.size());
    ASSERT_NE(copy, stew);
    ASSERT_EQ(recipe_array.get(copy)->definition, definition("BOEUFBOU"));
    EXPECT_TRUE(panel().message_window.is_shown());
    EXPECT_STREQ(panel().message_window.text, t_recipe_recipein_2(recipe_array.get(copy)->name));
    for (const char* code : {"BEEF", "GRAPE", "ONION", "TRUFFLE"}) {
        const IngredientEntry* a = entry_for(stew, code);
        const IngredientEntry* b = entry_for(copy, code);
        ASSERT_NE(b, nullptr) << code;
        // Separate entries let the copy's settings change later without touching the original's.
        EXPECT_NE(a->id, b->id) << code << ": an entry of its own";
        EXPECT_EQ(b->quality, a->quality) << code;
        EXPECT_EQ(b->supplier, a->supplier) << code;
        EXPECT_EQ(b->in_use, a->in_use) << code;
        EXPECT_EQ(b->amount, a->amount) << code;
    }
    panel().open();
    panel().select_recipe(stew);
    EXPECT_EQ(panel().selected_id, stew) << "the copied recipe stays selected";
}

// The buttons under the dish carry only a short label on their faces: their
// hover help says what they do, enabled or not, from the help file.
TEST_F(RecipeMenuTest, TheMenuButtonsExplainThemselvesEnabledOrNot) {
    datagen::sample_help(sample_source_dir(), dir.path());
    help_system.release();
    help_system.load("HELP.RES");
    for (const Button2D* b : {&panel().to_food_menu_button, &panel().food_menu_button})
        for (const char* code : {b->help_key, b->disabled_help_key}) {
            const HelpEntry* entry = help_system.find(code);
            ASSERT_NE(entry, nullptr) << "help code \"" << code << "\"";
            EXPECT_GT(std::strlen(help_system.entry_text(entry)), 10u) << code;
        }
    help_system.release();
}

// Follows add_to_food_menu through its outcomes in order: new price, new dish, type full, added to
// a set, already in the set. Each stage builds on the menu the previous one left, so the order
// matters.
TEST_F(RecipeMenuTest, PuttingTheDishOnTheMenu) {
    FoodMenu* m = menu();
    const i16 starter = dish_recipes[2];  // on the menu
    const CuisineType* kind = recipe_res.get_cuisine_type(tab_of(starter) + 1);
    ASSERT_NE(kind, nullptr);
    // On the menu below the maximum: the shown price, text 19.
    panel().show_recipe(starter);
    panel().shown_price = 9.4f;
    panel().add_to_food_menu();
    EXPECT_STREQ(panel().message_window.text, t_recipe_recipein_19(recipe_array.get(starter)->name));
    EXPECT_FLOAT_EQ(m->get_dish(m->find_dish(starter))->price, 9.4f);
    // Not on the menu: added, text 18.
    const i16 fresh = add_recipe("TOMPROV");
    ASSERT_EQ(tab_of(fresh), tab_of(starter));
    // Opened again after the recipe was added, before it is selected.
    panel().open();
    panel().select_recipe(fresh);
    panel().add_to_food_menu();
    EXPECT_STREQ(panel().message_window.text, t_recipe_recipein_18(recipe_array.get(fresh)->name));
    EXPECT_NE(m->find_dish(fresh), 0);
    // The type full: text 11 even for a dish on the menu, whose price stays.
    while (m->count_dishes_of_type(i16(tab_of(starter) + 1)) < kind->max_on_menu) {
        const i16 more = add_recipe("OMELETTE");
        m->set_dish(more, 5.0f, FoodMenuDish::ORIGIN_PANEL, "", 0);
    }
    panel().select_recipe(starter);
    // Differs from the 9.4 set earlier, so the last price check shows that the full type was
    // refused before any price was written.
    panel().shown_price = 12.0f;
    panel().add_to_food_menu();
    EXPECT_STREQ(panel().message_window.text, t_recipe_recipein_11(kind->name));
    EXPECT_FLOAT_EQ(m->get_dish(m->find_dish(starter))->price, 9.4f);
    // Into set 1: added, then already there.
    panel().menu_section = Panel::SET_1;
    panel().add_to_food_menu();
    EXPECT_STREQ(panel().message_window.text, t_recipe_recipein_28(recipe_array.get(starter)->name, 1));
    panel().add_to_food_menu();
    EXPECT_STREQ(panel().message_window.text, t_recipe_recipein_15(1));
}

}  // namespace

// The recipe panel opened by its other callers inside the Rome restaurant:
// a script's look at one definition's company recipes (also one the
// company lacks), the offer of a customer's favourite dish with its
// reserved stock, and the ingredient-buying panel's browsing. Clicks land
// where the frame before them drew the buttons.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/app/input_device.h"
#include "engine/base/misc.h"
#include "engine/scene/camera_params.h"
#include "engine/scene/view.h"
#include "game/business/company_recipe.h"
#include "game/business/group.h"
#include "game/business/group_base.h"
#include "game/res/ingred_res.h"
#include "game/res/ingredient_array.h"
#include "game/res/recipe_res.h"
#include "game/res/supplier_res.h"
#include "interface/menus/recipe_menu.h"
#include "interface/staff/purchase_panel.h"
#include "platform/clock.h"
#include "tests/game/script/script_test_support.h"
#include "tests/support/one_restaurant.h"

namespace {

RecipeMenuInterface& panel() { return recipe_menu_interface; }

class RecipeModesTest : public OneRestaurantTest {
protected:
    void TearDown() override {
        panels().hide_recipe_panel();
        plat::use_virtual_clock(false);
        OneRestaurantTest::TearDown();
    }
    static void pass() { game_hooks.view_input(GAME_MODE_CITY); }
    // A click on the button where the frame before it drew it, through the
    // city view's input pass (or the given handler).
    void click(const Button2D& b, bool (*handler)() = nullptr) {
        frame();
        const i32 x = (b.draw_rect[0] + b.draw_rect[2]) / 2, y = (b.draw_rect[1] + b.draw_rect[3]) / 2;
        input->press(0, x, y);
        handler ? (void)handler() : pass();
        input->release(0, x, y);
        handler ? (void)handler() : pass();
        input->idle();
    }
    static i32 listed() {
        i32 n = 0;
        for (i32 t = 0; t < RecipeMenuInterface::kCuisineTypes; ++t) n += panel().entry_count(t);
        return n;
    }
    // A company recipe of the restaurant's cuisine, and its definition.
    i16 own_recipe() const {
        for (i32 r = 1; r <= recipe_array.size(); ++r) {
            const Recipe* recipe = recipe_array.get(r);
            const RecipeInfo* def = recipe ? recipe->get_definition() : nullptr;
            if (def && def->find_cuisine_class(rome->cuisine_class)) return i16(r);
        }
        return 0;
    }
    // A definition of which the company has no recipe.
    static i16 missing_definition() {
        for (i32 d = 1; d <= recipe_res.count; ++d) {
            bool owned = false;
            for (i32 r = 1; r <= recipe_array.size() && !owned; ++r)
                owned = recipe_array.get(r) && recipe_array.get(r)->definition == d;
            if (!owned && recipe_res.get_recipe(i16(d))) return i16(d);
        }
        return 0;
    }
    static void expect_editing_hidden() {
        for (const Button2D* b : {&panel().duplicate_button, &panel().to_food_menu_button, &panel().food_menu_button,
                                  &panel().recipe_mode_button, &panel().food_menu_mode_button,
                                  &panel().contest_previous_button, &panel().contest_next_button})
            EXPECT_FALSE(b->visible);
        EXPECT_TRUE(panel().contest_confirm_button.visible);
    }
};

// A definition the company has lists its company recipes in its one tab; one
// it lacks lists nothing; the confirm and close buttons close either.
TEST_F(RecipeModesTest, ViewOnlyShowsOneDefinitionsRecipesAndItsButtonsClose) {
    const i16 own = own_recipe();
    ASSERT_NE(own, 0);
    const i16 def = recipe_array.get(own)->definition;
    const i16 copy = i16(recipe_array.add(def, true, 0));
    const i16 missing = missing_definition();
    ASSERT_NE(missing, 0);
    struct Case {
        i16 definition;
        i32 listed;
        bool confirm;  // close with the confirm button, else the close button
    };
    for (const Case& c : {Case{def, 2, true}, Case{missing, 0, true}, Case{missing, 0, false}}) {
        SCOPED_TRACE(c.definition);
        panel().open_view_only(c.definition);
        frame();
        ASSERT_TRUE(panel().open_flag);
        EXPECT_TRUE(panel().view_only_mode);
        expect_editing_hidden();
        EXPECT_EQ(listed(), c.listed);
        if (c.listed) {
            const i32 tab = RecipeMenuInterface::cuisine_type_of(*recipe_array.get(own)) - 1;
            for (i32 t = 0; t < RecipeMenuInterface::kCuisineTypes; ++t)
                EXPECT_EQ(panel().tabs[t].tab.enabled != 0, t == tab) << "tab " << t;
            EXPECT_TRUE(panel().selected_id == own || panel().selected_id == copy);
            IngredientEntry* line = recipe_array.get(panel().selected_id)->get_ingredient(1);
            ASSERT_NE(line, nullptr);
            EXPECT_FALSE(panel().can_change_quality(line->id)) << "only to look at";
        } else {
            EXPECT_EQ(panel().selected(), nullptr) << "no recipe shown";
        }
        click(c.confirm ? panel().contest_confirm_button : panel().close_button);
        EXPECT_FALSE(panel().open_flag);
        EXPECT_FALSE(panel().view_only_mode);
        EXPECT_TRUE(panel().duplicate_button.visible) << "the cookbook's buttons come back";
    }
}

TEST_F(RecipeModesTest, TheOfferListsTheFavouritesRecipesKeepsItsStocksQualityAndHandsOverThePick) {
    const i16 own = own_recipe();
    ASSERT_NE(own, 0);
    const i16 def = recipe_array.get(own)->definition;
    const i16 copy = i16(recipe_array.add(def, true, 0));
    // The stock reserved for the dish holds the copy's first changeable ingredient.
    DynArray stock;
    stock.init(i32(sizeof(i16)), 4, 0);
    i16 offered = 0;
    panel().open_for_offer(def, {&offered, &stock});
    frame();
    ASSERT_TRUE(panel().offer_mode);
    expect_editing_hidden();
    EXPECT_EQ(listed(), 2);
    panel().select_recipe(copy);
    const Recipe* r = recipe_array.get(copy);
    const IngredientEntry* reserved = nullptr;
    for (i32 i = 1; i <= r->ingredient_count() && !reserved; ++i)
        if (panel().can_change_quality(r->get_ingredient(i)->id)) reserved = r->get_ingredient(i);
    ASSERT_NE(reserved, nullptr);
    const i16 entry =
        i16(inventory_array.add(InventoryEntry::KIND_INGREDIENT, reserved->ingredient, 2.0f, 60, 1.0f, 0));
    stock.append(&entry);
    EXPECT_FALSE(panel().can_change_quality(reserved->id)) << "bought at its quality";
    for (i32 i = 1; i <= r->ingredient_count(); ++i) {
        const IngredientEntry* e = r->get_ingredient(i);
        if (e->ingredient != reserved->ingredient && panel().offer_reserves(e->ingredient))
            ADD_FAILURE() << "only the reserved ingredient";
    }
    // Dragging the small dish to the right turns it the other way than the cookbook does.
    auto drag_heading = [&] {
        CameraParams before, after;
        panel().preview.view->get_camera(&before);
        frame();
        input->press(0, panel().left + 100, panel().top + 300);
        input_device.left_held = 1;
        input_device.dx = 40;
        panel().handle_input();
        input_device.left_held = 0;
        input_device.dx = 0;
        input->idle();
        panel().preview.view->get_camera(&after);
        return after.heading - before.heading;
    };
    ASSERT_NE(panel().preview.view, nullptr);
    panel().zoom_window.hide();
    const float offer_turn = drag_heading();
    panel().zoom_window.hide();
    EXPECT_LT(offer_turn, 0.0f);
    click(panel().contest_confirm_button);
    EXPECT_EQ(offered, copy) << "the selected company recipe is offered";
    EXPECT_FALSE(panel().open_flag);
    EXPECT_FALSE(panel().offer_mode);
    EXPECT_EQ(panel().offer_link.stock_entries, nullptr) << "the link goes with the mode";
    panel().show_recipe(copy);
    panel().zoom_window.hide();
    EXPECT_GT(drag_heading(), 0.0f) << "the cookbook turns it with the mouse";
    inventory_array.del(entry);
}

TEST_F(RecipeModesTest, BrowsingListsTheRestaurantsRecipesWithoutSuppliersOrQualityAndTheBuyerClosesIt) {
    panel().show();
    const i32 cookbook = listed();
    panel().hide();
    GroupBase* company = group_array.get(1);
    ASSERT_NE(company, nullptr);
    for (i32 s = 1; s <= supplier_res.count; ++s) company->add_supplier(i16(s));
    panel().open_for_browsing();
    frame();
    ASSERT_TRUE(panel().browse_mode);
    expect_editing_hidden();
    EXPECT_EQ(listed(), cookbook) << "the restaurant's cuisine class, as the cookbook";
    ASSERT_GT(panel().essential_rows.count, 0);
    for (const DynArray* rows : {&panel().essential_rows, &panel().optional_rows})
        for (i32 n = 1; n <= rows->count; ++n) {
            const i32 entry = panel().get_row(*rows, n)->entry;
            EXPECT_FALSE(panel().ingredient_has_supplier(entry));
            EXPECT_FALSE(panel().can_change_quality(entry));
        }
    // The buying panel has its input while the recipe panel lies over it,
    // and closes it by the confirm button.
    click(panel().contest_confirm_button, [] { return buy_ingredients_panel.detect(0); });
    EXPECT_FALSE(panel().open_flag);
    EXPECT_FALSE(panel().browse_mode);
}

// A script opens the panel to look at a company recipe's definition and, in
// a WAIT block, waits until the player closes it or its time-out hides it;
// outside a WAIT block it runs on at once.
TEST_F(RecipeModesTest, AScriptsLookWaitsForTheCloseOrTheTimeOut) {
    const i16 own = own_recipe();
    ASSERT_NE(own, 0);
    plat::use_virtual_clock(true);
    auto run = [](const ScriptRoot& script) { return script->execute(SHK_GAME, nullptr); };
    auto waiting = [&](const std::string& start) {
        return compile_script("\"t\" { WAIT { FUNC(\"open_recipe_menu\", " + std::to_string(own) + ", " + start +
                              ", 5000) } EXIT }");
    };
    const std::string now = std::to_string(misc.get_time_ms());
    // Timed out: hidden after 5 s.
    ScriptRoot timed = waiting(now);
    ASSERT_TRUE(timed);
    EXPECT_EQ(run(timed), SR_WAIT);
    ASSERT_TRUE(panel().open_flag);
    EXPECT_TRUE(panel().view_only_mode);
    EXPECT_EQ(panel().selected_id, own);
    plat::advance_virtual_clock(4900);
    EXPECT_EQ(run(timed), SR_WAIT);
    EXPECT_TRUE(panel().open_flag);
    plat::advance_virtual_clock(200);
    EXPECT_NE(run(timed), SR_WAIT);
    EXPECT_FALSE(panel().open_flag) << "the time-out hides it";
    // Closed by the player: the wait ends at the next tick, however long it might have lasted.
    ScriptRoot closed = waiting("0");
    EXPECT_EQ(run(closed), SR_WAIT);
    EXPECT_EQ(run(closed), SR_WAIT) << "no start: no time-out";
    click(panel().close_button);
    EXPECT_NE(run(closed), SR_WAIT);
    // Outside a WAIT block the script goes on with the panel open.
    ScriptRoot at_once = compile_script("\"t\" { FUNC(\"open_recipe_menu\", " + std::to_string(own) + ") EXIT }");
    EXPECT_NE(run(at_once), SR_WAIT);
    EXPECT_TRUE(panel().open_flag);
}

}  // namespace

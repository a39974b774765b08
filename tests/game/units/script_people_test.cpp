// Scripts acting on staff and customers in the test restaurant, with the
// sample staff, name and recipe tables: a named chef is hired into the
// holding customer's restaurant and brings the recipes the company lacks,
// is found and dismissed by name, and learns the company's recipes it does
// not know; a hidden member waits on the layout floor (a chef giving back
// the stock it reserved) and comes back only while the restaurant serves; a
// clickable customer carries the marker, one with an encounter only while a
// chef is on stage; customers answer for their visit phase by name in any
// case; characters' names are shown through the name table.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/misc.h"
#include "game/business/company_recipe.h"
#include "game/business/food_menu.h"
#include "game/city/visitor.h"
#include "game/cityview/city_view.h"
#include "game/state/event_registry.h"
#include "game/state/message_ids.h"
#include "game/state/messages.h"
#include "game/res/ingredient_array.h"
#include "game/res/name_tables.h"
#include "game/res/recipe_res.h"
#include "game/script/func_vocabulary.h"
#include "game/res/staff_res.h"
#include "game/tutorial/tile_game.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"
#include "game/units/unit_customer.h"
#include "game/res/unit_res.h"
#include "tests/game/business/restaurant_fixture.h"
#include "tests/game/script/script_test_support.h"

namespace {

class ScriptPeopleTest : public RestaurantFixture {
protected:
    void SetUp() override {
        RestaurantFixture::SetUp();
        unit_res.load();
        unit_name_res.init();
        staff_res.load();
        misc.set_random_seed(3);
        const i16 id = floor()->add_unit(UNIT_CUSTOMER, 8, 16, nullptr, 0, 0, 0);
        customer = unit_array.get(id)->as_customer();
        ASSERT_NE(customer, nullptr);
    }
    void TearDown() override {
        unit_array.clear();
        staff_res.free();
        unit_name_res.deinit();
        unit_res.deinit();
        RestaurantFixture::TearDown();
    }

    // Runs `body` with the customer (or the game) holding the script; the
    // int the first call left.
    i32 run(const std::string& body, bool customer_holds = true) {
        ScriptRoot script = compile_script("\"t\" { " + body + " EXIT }");
        EXPECT_TRUE(script);
        if (customer_holds)
            script->execute(SHK_CUSTOMER, static_cast<Unit*>(customer));
        else
            script->execute(SHK_GAME, nullptr);
        ScriptStatementFunctionCode* code = first_call(script.get());
        i32 v = 0;
        return code && code->value_bits(&v) ? v : -1;
    }
    static ScriptStatementFunctionCode* first_call(ScriptStatement* s) {
        if (ScriptStatementFunctionCode* code = s->as_function_code()) return code;
        for (i32 n = 1; n <= s->child_count(); ++n)
            if (ScriptStatementFunctionCode* code = first_call(s->child(n))) return code;
        return nullptr;
    }
    static i32 company_recipes_of(const char* code) {
        const i16 definition = recipe_res.find_recipe(code);
        i32 n = 0;
        for (i32 id = 1; id <= recipe_array.size(); ++id) {
            const Recipe* r = recipe_array.get(id);
            n += r && r->definition == definition;
        }
        return n;
    }

    UnitCustomer* customer = nullptr;
};

TEST_F(ScriptPeopleTest, ANamedChefIsHiredWithTheRecipesTheCompanyLacks) {
    // No restaurant named and a holder that is no customer: nobody is hired.
    const i32 units = unit_array.size();
    EXPECT_EQ(run("FUNC(\"add_staff\", \"\", \"HUGO\", \"MARCHAND\", 0)", false), -1);
    EXPECT_EQ(unit_array.size(), units);

    ASSERT_EQ(company_recipes_of("ONIONSP"), 1) << "on the menu already";
    ASSERT_EQ(company_recipes_of("STEAK"), 0);
    const Recipe* soup = recipe_array.get(recipe_array.find_recipe(recipe_res.find_recipe("ONIONSP")));
    const float soup_price = soup->price;
    const i32 hired = run("FUNC(\"add_staff\", \"\", \"HUGO\", \"MARCHAND\", 1)");
    Unit* chef = unit_array.get(hired);
    ASSERT_NE(chef, nullptr);
    EXPECT_EQ(chef->unit_type, UNIT_CHEF);
    EXPECT_EQ(chef->get_firm(), firm);
    EXPECT_EQ(chef->look.flag, 1) << "a male chef's appearance";
    EXPECT_EQ(company_recipes_of("ONIONSP"), 1) << "the company's own soup stays as it was";
    EXPECT_EQ(soup->price, soup_price);
    EXPECT_EQ(company_recipes_of("STEAK"), 1);
    EXPECT_EQ(company_recipes_of("FRIES"), 1);
    // Found by name, then dismissed by name.
    EXPECT_EQ(run("FUNC(\"get_staff_recno\", \"HUGO\", \"MARCHAND\")"), hired);
    EXPECT_EQ(run("FUNC(\"get_firm_chef_count\", 0)"), 1);
    run("FUNC(\"del_staff\", \"HUGO\", \"MARCHAND\")");
    EXPECT_EQ(run("FUNC(\"get_staff_recno\", \"HUGO\", \"MARCHAND\")"), 0);
}

TEST_F(ScriptPeopleTest, AChefLearnsOnlyTheCompanyRecipesItLacksAndStopsWhenNoneIsLeft) {
    const i32 hired = run("FUNC(\"add_staff\", \"\", \"HUGO\", \"MARCHAND\", 0)");
    UnitChef* chef = unit_array.get(hired)->as_chef();
    ASSERT_NE(chef, nullptr);
    // The chef knows two of the company's recipes; it lacks the rest.
    while (chef->recipe_count()) chef->remove_recipe(1);
    chef->add_recipe(recipe_array.get(1)->definition, 10);
    chef->add_recipe(recipe_array.get(2)->definition, 10);
    std::vector<i16> lacking;
    for (i32 id = 3; id <= recipe_array.size(); ++id)
        if (!chef->find_recipe(recipe_array.get(id)->definition)) lacking.push_back(recipe_array.get(id)->definition);
    ASSERT_GE(lacking.size(), 2u);
    run("FUNC(\"add_chef_recipe_course_skill_randomly\", \"HUGO\", \"MARCHAND\", 50, 30, 40)");
    EXPECT_EQ(chef->recipe_count(), i32(2 + lacking.size()));
    for (i16 definition : lacking) {
        const ChefRecipe* learnt = chef->get_recipe(chef->find_recipe(definition));
        ASSERT_NE(learnt, nullptr);
        const float skill = learnt->skill;  // a packed field
        EXPECT_GE(skill, 30);
        EXPECT_LE(skill, 40);
    }
    const float known = chef->get_recipe(chef->find_recipe(recipe_array.get(1)->definition))->skill;
    EXPECT_EQ(known, 10) << "known ones stay";
}

// The story's main character is the game's master chef: hired as one, or
// flagged later by name, it is the one found, and it may take apprentices.
TEST_F(ScriptPeopleTest, AMainCharacterChefIsTheMasterChef) {
    EXPECT_EQ(run("FUNC(\"get_main_character_recno\")"), 0);
    const i32 hugo = run("FUNC(\"add_staff\", \"\", \"HUGO\", \"MARCHAND\", 1)");
    const i32 odette = run("FUNC(\"add_staff\", \"\", \"ODETTE\", \"VIGNAL\", 0)");
    const i32 matteo = run("FUNC(\"add_staff\", \"\", \"MATTEO\", \"ROSSETTI\", 1)");
    ASSERT_NE(unit_array.get(matteo), nullptr);
    EXPECT_EQ(unit_array.get(matteo)->as_chef(), nullptr) << "no chef: no flag to carry";
    UnitChef* master = unit_array.get(hugo)->as_chef();
    UnitChef* other = unit_array.get(odette)->as_chef();
    ASSERT_TRUE(master && other);
    EXPECT_TRUE(master->master);
    EXPECT_FALSE(other->master);
    EXPECT_EQ(UnitChef::find_master(), master);
    EXPECT_EQ(run("FUNC(\"get_main_character_recno\")"), hugo);
    const i32 marco = run("FUNC(\"add_staff\", \"\", \"MARCO\", \"BELLINI\", 0)");
    EXPECT_EQ(master->can_link(marco), 1);
    EXPECT_EQ(master->can_take_apprentice(marco), 1);
    EXPECT_EQ(other->can_link(marco), 0);

    // The last flagged chef is the one named; a flag of 0 takes it away.
    run("FUNC(\"set_chef_main_character_flag\", \"ODETTE\", \"VIGNAL\", 2)");
    EXPECT_TRUE(other->master);
    EXPECT_EQ(run("FUNC(\"get_main_character_recno\")"), odette);
    run("FUNC(\"set_chef_main_character_flag\", \"ODETTE\", \"VIGNAL\", 0)");
    run("FUNC(\"set_chef_main_character_flag\", \"HUGO\", \"MARCHAND\", 0)");
    EXPECT_FALSE(other->master);
    EXPECT_EQ(run("FUNC(\"get_main_character_recno\")"), 0);
    run("FUNC(\"set_chef_main_character_flag\", \"NOBODY\", \"VIGNAL\", 1)");
    EXPECT_EQ(UnitChef::find_master(), nullptr);
}

// A chef's rating moves by the change (or the factor of the whole scale,
// truncated) and stays within 0..100; the reason, as written, names the
// message, and an unknown one posts none. A customer has no rating.
TEST_F(ScriptPeopleTest, ACelebrityRatingChangesWithinItsScaleAndTheReasonNamesItsMessage) {
    message_res.init();
    message_array.clear();
    UnitChef* chef = unit_array.get(run("FUNC(\"add_staff\", \"\", \"HUGO\", \"MARCHAND\", 0)"))->as_chef();
    ASSERT_NE(chef, nullptr);
    const std::string id = std::to_string(chef->id);
    const struct {
        i32 before;
        std::string call;
        i32 after;
        i16 message;
    } cases[] = {
        {50, "(\"modify_celebrity_rating\", ID, 10, \"TVSHOW1\")", 60, MESSAGE_CHEF_ON_TV},
        {50, "(\"modify_celebrity_rating\", ID, 5, \"TVSHOW2\")", 55, MESSAGE_CHEF_ON_TV_AGAIN},
        {50, "(\"modify_celebrity_rating\", ID, 1, \"TVSHOW3\")", 51, MESSAGE_CHEF_TV_SERIES},
        {95, "(\"modify_celebrity_rating\", ID, 10, \"BOOKHIT\")", 100, MESSAGE_CHEF_BOOK_HIT},
        {3, "(\"modify_celebrity_rating\", ID, -10, \"LOSEAPP\")", 0, MESSAGE_CHEF_FAME_FELL},
        {30, "(\"modify_celebrity_rating\", ID, -10, \"LOSEGM\")", 20, MESSAGE_CHEF_LOST_COOK_OFF},
        {50, "(\"modify_celebrity_rating\", ID, 10, \"tvshow1\")", 60, 0},
        {50, "(\"modify_celebrity_rating_multi\", ID, 0.25, \"TVSHOW1\")", 75, MESSAGE_CHEF_ON_TV},
        {50, "(\"modify_celebrity_rating_multi\", ID, -0.055, \"LOSEAPP\")", 45, MESSAGE_CHEF_FAME_FELL},
        {50, "(\"modify_celebrity_rating_multi\", ID, 40.0, \"\")", 100, 0},
        {50, "(\"modify_celebrity_rating\", CUSTOMER, 10, \"TVSHOW1\")", 50, 0},
    };
    for (const auto& c : cases) {
        std::string call = c.call;
        if (const size_t at = call.find("ID"); at != std::string::npos) call.replace(at, 2, id);
        if (const size_t at = call.find("CUSTOMER"); at != std::string::npos)
            call.replace(at, 8, std::to_string(customer->id));
        SCOPED_TRACE(call);
        chef->fame = c.before;
        const i32 messages = firm->message_count();
        run("FUNC" + call);
        EXPECT_EQ(chef->fame, c.after);
        const i32 posted = firm->message_count() > messages ? firm->get_message_id(firm->message_count()) : 0;
        const MessageRecord* record = message_array.get(posted);
        EXPECT_EQ(record ? record->kind : 0, c.message);
    }
    message_array.clear();
    message_res.free();
}

// A won tile-game level makes the story's chef (the sample story's main
// character) more famous by a hundredth of the final score, up to 10 and
// within its scale; without that chef nobody gains.
TEST_F(ScriptPeopleTest, AWonTileLevelMakesTheStoryChefMoreFamous) {
    struct WinView : TileGameView {
        void layout_board() override {}
        void play_sound(const char*) override {}
        void effect(Effect, i32, i32, i32, i32) override {}
        void show_win(const TileGameResults& r) override { results = r; }
        void show_loss() override {}
        void set_idle(u32) override {}
        void raise_reshuffle(bool) override {}
        void show_combo(i32, i32, i32, i32, i32) override {}
        TileGameResults results;
    } view;
    tile_game.view = &view;
    tile_game.timer_on = 0;
    tile_game.start_time = 0;
    const auto win = [&](i32 score) {
        tile_game.score = score;
        tile_game.finish_won(1000);
        return view.results;
    };
    EXPECT_EQ(win(900).chef_gain, 0) << "no story chef hired";
    EXPECT_EQ(view.results.chef_value, 0);
    run("FUNC(\"add_staff\", \"\", \"ODETTE\", \"VIGNAL\", 0)");
    UnitChef* chef = unit_array.get(run("FUNC(\"add_staff\", \"\", \"HUGO\", \"MARCHAND\", 1)"))->as_chef();
    ASSERT_NE(chef, nullptr);
    const struct {
        i32 score, before, gain, after;
    } cases[] = {{450, 20, 4, 24}, {99, 20, 0, 20}, {2500, 20, 10, 30}, {500, 98, 5, 100}, {-300, 20, 0, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        chef->fame = c.before;
        const TileGameResults r = win(c.score);
        EXPECT_EQ(r.chef_gain, c.gain);
        EXPECT_EQ(r.chef_value, c.after);
        EXPECT_EQ(chef->fame, c.after);
    }
    tile_game.view = nullptr;
    tile_game.score = 0;
}

TEST_F(ScriptPeopleTest, AHiddenChefWaitsOffStageAndGivesBackTheStockItReserved) {
    firm->open_state = FIRM_OPEN;  // staff hired into a closed restaurant wait off stage already
    UnitChef* chef = unit_array.get(run("FUNC(\"add_staff\", \"\", \"HUGO\", \"MARCHAND\", 0)"))->as_chef();
    ASSERT_NE(chef, nullptr);
    ASSERT_EQ(chef->floor_id, i16(floor()->id));
    const i32 x = chef->cell_x(), y = chef->cell_y();
    // The chef cooks the first dish; the second is another cook's, with one
    // entry of the chef's among its stock.
    FoodMenuDish* own = menu()->get_dish(1);
    FoodMenuDish* other = menu()->get_dish(2);
    own->cook = i16(chef->id);
    own->add_stock_entry(i16(chef->add_inventory(1, 1, 1.0f, 50, 1.0f)));
    other->cook = i16(customer->id);
    other->add_stock_entry(i16(chef->add_inventory(1, 2, 1.0f, 50, 1.0f)));
    other->add_stock_entry(i16(customer->add_inventory(1, 3, 1.0f, 50, 1.0f)));

    const std::string hide = "FUNC(\"hide_staff\", " + std::to_string(chef->id) + ")";
    run(hide);
    const Floor* layout = firm->get_layout_floor();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(chef->floor_id, i16(layout->id));
    EXPECT_EQ(chef->cell_x(), x);
    EXPECT_EQ(chef->cell_y(), y);
    EXPECT_TRUE(chef->is_hidden());
    EXPECT_EQ(own->cook, 0);
    EXPECT_EQ(own->stock.count, 0);
    EXPECT_EQ(other->cook, i16(customer->id));
    ASSERT_EQ(other->stock.count, 1) << "only the chef's own entry goes";
    EXPECT_EQ(inventory_array.get(other->get_stock_entry(1))->owner, i16(customer->id));
    // Hiding again keeps it where it is; a customer is no staff and stays as it is.
    run(hide);
    EXPECT_EQ(chef->floor_id, i16(layout->id));
    const u8 flags = customer->flags;
    run("FUNC(\"hide_staff\", " + std::to_string(customer->id) + ")");
    EXPECT_EQ(customer->flags, flags);
}

TEST_F(ScriptPeopleTest, UnhiddenStaffReturnOnStageOnlyWhileTheRestaurantServes) {
    const struct {
        i32 open_state;
        bool on_stage;
    } cases[] = {{FIRM_OPEN, true}, {FIRM_CLOSING, false}, {FIRM_CLOSED, false}, {FIRM_LAST_CUSTOMERS, true}};
    Unit* chef = unit_array.get(run("FUNC(\"add_staff\", \"\", \"HUGO\", \"MARCHAND\", 0)"));
    ASSERT_NE(chef, nullptr);
    const std::string id = std::to_string(chef->id);
    for (const auto& c : cases) {
        run("FUNC(\"hide_staff\", " + id + ")");
        firm->open_state = c.open_state;
        run("FUNC(\"unhide_staff\", " + id + ")");
        EXPECT_FALSE(chef->is_hidden()) << c.open_state;
        EXPECT_EQ(chef->floor_id == i16(floor()->id), c.on_stage) << c.open_state;
        firm->open_state = FIRM_OPEN;
        run("FUNC(\"unhide_staff\", " + id + ")");
    }
}

// Without a click the answer is 0; what the call shows is the marker.
TEST_F(ScriptPeopleTest, AClickableCustomerCarriesTheMarkerAndOneWithAnEncounterNeedsAShownChef) {
    constexpr i32 kMarker = 87;
    auto marked = [&] { return customer->find_prop(kMarker, nullptr, nullptr); };
    const std::string clicked = "FUNC(\"unit_is_clicked\", 0)";
    // A marker a script put up stays while the city's camera control is
    // off: the call answers 0 at once.
    run("FUNC(\"show_unit_arrow\", 0)");
    ASSERT_TRUE(marked());
    city_view.input_enabled = 0;
    EXPECT_EQ(run(clicked), 0);
    EXPECT_TRUE(marked());
    // With it on, a standing customer is not clickable and loses it.
    run("FUNC(\"set_city_view_camera_control\", 257)");
    EXPECT_EQ(city_view.input_enabled, 1) << "the low byte";
    EXPECT_EQ(run(clicked), 0);
    EXPECT_FALSE(marked());
    customer->flags |= Unit::FLAG_SEATED;
    EXPECT_EQ(run(clicked), 0);
    EXPECT_TRUE(marked()) << "seated";

    // A customer with an encounter: clickable only while a chef of the
    // restaurant is on stage.
    const i32 visitor = visitor_array.add(0);
    visitor_array.get(visitor)->encounter_id = 1;
    customer->visitor_index = visitor;
    const i32 chef = run("FUNC(\"add_staff\", \"\", \"HUGO\", \"MARCHAND\", 0)");
    run("FUNC(\"hide_staff\", " + std::to_string(chef) + ")");
    EXPECT_EQ(run(clicked), 0);
    EXPECT_FALSE(marked()) << "only a hidden chef";
    run("FUNC(\"unhide_staff\", " + std::to_string(chef) + ")");
    run(clicked);
    EXPECT_TRUE(marked());
    EXPECT_NE(event_registry.find(i16(customer->id), 2), 0) << "listed for the notice button";
    run("FUNC(\"hide_unit_arrow\", 0)");
    EXPECT_FALSE(marked());
    EXPECT_EQ(event_registry.find(i16(customer->id), 2), 0);
    customer->visitor_index = 0;
    visitor_array.deinit();
    city_view.input_enabled = 0;
}

TEST_F(ScriptPeopleTest, ACustomerAnswersForItsPhaseByNameInAnyCase) {
    const struct {
        u8 phase;
        const char* name;
        i32 answer;
    } cases[] = {{PHASE_LEAVING, "leaving", 1}, {PHASE_LEAVING, "EATEN", 0}, {PHASE_STARTING, "Lunch", 1}};
    for (const auto& c : cases) {
        customer->phase = c.phase;
        EXPECT_EQ(run("FUNC(\"is_customer_status\", 0, \"" + std::string(c.name) + "\")"), c.answer) << c.name;
    }
}

TEST_F(ScriptPeopleTest, ACharactersNameIsShownThroughTheNameTable) {
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {
        {"HUGO MARCHAND", "Hugo Marchand"},  // both keys found
        {"HUGO", "Hugo"},                    // one word, found
        {"HUGO NOBODY", "Hugo"},             // the second word is no key
        {"Zed MARCHAND", "Zed MARCHAND"},    // the first word is no key: as written
        {"hugo", "hugo"},                    // keys match with their case
        {"", ""},
    };
    for (const auto& c : cases) {
        char shown[33];
        script_lookup::display_name(c.name, shown, i32(sizeof shown));
        EXPECT_STREQ(shown, c.shown) << c.name;
    }
}

}  // namespace

// The furniture catalogue and its suppliers, the food-menu backgrounds and
// the performance groups, on the sample data set: which entries belong to
// which kind, what may be offered where and by whom, and what each table
// makes of its rows.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/base/game_set.h"
#include "engine/model/bone_tree.h"
#include "game/res/city_res.h"
#include "game/flow/game.h"
#include "game/res/animation_res.h"
#include "game/res/firm_res.h"
#include "game/res/food_menu_bg_res.h"
#include "game/res/furni_res.h"
#include "game/res/head_body_res.h"
#include "game/res/ingred_res.h"
#include "game/res/item_res.h"
#include "game/res/item_set_res.h"
#include "game/res/model_res.h"
#include "game/res/name_tables.h"
#include "game/res/perform_group_res.h"
#include "game/res/recipe_res.h"
#include "game/res/room_res.h"
#include "game/res/shadow_res.h"
#include "game/res/texture_res.h"
#include "tests/support/sample_set.h"
#include "tests/support/temp_dir.h"

namespace {

// Each test gets a freshly written sample set and its own load of the tables. The tables are
// global objects, so a change a test makes in them lasts until TearDown.
class CatalogueTablesTest : public testing::Test {
protected:
    void SetUp() override {
        write_sample_set(dir.path());
        bone_name_res.init_fixed();
        game_set.init();
        // The tables below are read from the open game set, so the sample set must be written, and
        // the set found and opened, before the first of them loads.
        game_set.open_set(game_set.find_set("STD"));
        game.load_game_play_res();
        animation_res.init();
        country_res.init();
        firm_res.init_code();
        ingred_res.load();
        recipe_res.load();
        room_res.init();
        shadow_res.init();
        item_res.load();
        item_set_res.init();
        model_head_body_res.init();
        model_res.init();
        city_res.init();
        floor_texture_res.init("FLOOR_T", "FLOORTHM", "USERDATA\\FLOOR_T\\");
        wall_texture_res.init("WALL_T", "WALLTHM", "USERDATA\\WALL_T\\");
        furni_res.init();
        furni_supplier_res.init();
        // The firm table loads in two steps: init_code ran near the start, and init_info follows
        // only here, after the item, room and furniture tables. TearDown has one firm_res.free()
        // for both, at the place that mirrors init_code.
        firm_res.init_info();
        perform_group_res.load();
        food_menu_bg_res.init();
    }
    // Frees in the reverse of the load order, so a table goes before those loaded ahead of it. A
    // table added to SetUp needs its counterpart at the mirrored place here.
    void TearDown() override {
        food_menu_bg_res.free();
        perform_group_res.deinit();
        furni_supplier_res.free();
        furni_res.deinit();
        wall_texture_res.deinit();
        floor_texture_res.deinit();
        city_res.deinit();
        model_res.deinit();
        model_head_body_res.deinit();
        item_set_res.deinit();
        item_res.deinit();
        shadow_res.deinit();
        room_res.deinit();
        recipe_res.free();
        ingred_res.free();
        firm_res.free();
        country_res.deinit();
        animation_res.deinit();
        game.release_game_play_res();
        game_set.deinit();
        bone_name_res.deinit();
    }
    static i32 item(const char* name) { return item_res.find_info_by_name(name); }

    // Must stay declared before cwd: members are built in declaration order and destroyed in
    // reverse, so dir.path() is ready when cwd takes it and dir outlives cwd.
    TempDir dir;
    ScopedCwd cwd{dir.path()};
};

TEST_F(CatalogueTablesTest, KindsOutsideTheCatalogueHoldNothing) {
    ASSERT_EQ(furni_res.count, FURNI_LAST_KIND);
    EXPECT_EQ(furni_res.find_type_by_code("KITCHEN"), 14);
    EXPECT_EQ(furni_res.find_type_by_code("kitchen"), 0) << "codes count case";
    for (i32 kind : {0, 18}) {
        EXPECT_EQ(furni_res.count_of_kind(kind), 0);
        EXPECT_FALSE(furni_res.matches_kind(kind, 1));
        // The arguments after kind and index are room, firm type, storey, number of storeys and
        // forced. Forced is true here, so even a forced request gets nothing from a kind outside
        // the catalogue.
        EXPECT_FALSE(furni_res.is_available(kind, 1, 1, 0, 1, 1, true));
        const i16 anyone = 1;
        EXPECT_FALSE(furni_res.is_offered_to(kind, 1, &anyone, 1, true));
        // The cuisine rule refuses only within kinds 14 and 17, so another number passes even if
        // it is no kind. A true result does not show that the entry exists; matches_kind has to be
        // asked as well.
        EXPECT_TRUE(furni_res.fits_cuisine(kind, 1, 5));
        EXPECT_EQ(furni_res.find_entry(kind, "DiningChair"), 0);
        const char* name = "unchanged";
        // For an unknown kind the caller's pointer is left as it was, so a caller must give it a
        // value first rather than rely on the call to set one.
        furni_res.get_entry_texts(kind, 1, &name, nullptr);
        EXPECT_STREQ(name, "unchanged");
    }
    // Rooms are a kind with entries, and entry 1 is named KITCHEN, yet find_entry gives 0, its
    // result for not found. A room's number comes from room_res.find instead.
    EXPECT_EQ(furni_res.find_entry(FURNI_ROOMS, "KITCHEN"), 0);
    EXPECT_EQ(furni_res.count_of_kind(FURNI_ROOMS), room_res.count);
    // For an item kind the count is the upper end of the indices to walk, not the number of
    // members. A loop from 1 to this count has to pass each index through matches_kind.
    EXPECT_EQ(furni_res.count_of_kind(15), item_res.info_count) << "the whole item table";
}

TEST_F(CatalogueTablesTest, EntriesBelongToKindsByClassPlacementAndRoom) {
    struct Case {
        const char* item;
        i32 kind;
        bool belongs;
    } cases[] = {
        {"Painting", 3, true},
        {"WallLamp", 3, false},  // a wall light is never a wall decoration
        {"WallLamp", 9, true},
        {"CeilingLamp", 10, true},
        {"CoffeeTable", 4, true},
        {"Television", 4, true},
        {"DiningTable", 4, false},
        {"ReceptionDesk", 12, true},
        {"SmallStage", 13, true},
        {"GasStove", 14, true},
        {"Toilet", 15, true},
        {"Washbasin", 16, true},
        {"CoffeeMachine", 17, true},
        {"CeilingLamp", 17, false},  // a light is not counter equipment
        // Dining furniture stands where the guests eat, not in a restroom or at a counter.
        {"DiningChair", 15, false},
        {"DiningTable", 16, false},
        {"DiningChair", 17, false},
        {"ReceptionDesk", 16, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(furni_res.matches_kind(c.kind, item(c.item)), c.belongs) << c.item << " " << c.kind;
    EXPECT_TRUE(furni_res.matches_kind(FURNI_SETS_1, item_set_res.find_set("TABLE4")));
    EXPECT_FALSE(furni_res.matches_kind(FURNI_SETS_2, item_set_res.find_set("TABLE4")));

    const char* name = nullptr;
    const char* description = nullptr;
    furni_res.get_entry_texts(FURNI_ROOMS, 1, &name, &description);
    EXPECT_STREQ(name, "KITCHEN");
    EXPECT_STREQ(description, "Kitchen");
    furni_res.get_entry_texts(4, item("CoffeeTable"), &name, &description);
    EXPECT_STREQ(description, "A low table for the lounge");
}

// What a free game's company, which deals with no furniture supplier yet,
// finds in the whole restaurant's decoration and lighting lists on a
// one-storey restaurant of each theme: a choice in each of those lists, the
// fireplaces a lesson sends the player to among the floor decorations.
TEST_F(CatalogueTablesTest, EveryThemeFindsAChoiceInTheDecorationAndLightingLists) {
    constexpr i32 kWholeRestaurant = -2;
    // The standing lamps keep their one ceiling lamp.
    const i32 lists[] = {FURNI_WALL_ITEMS, FURNI_FLOOR_ITEMS, FURNI_TOP_ITEMS, 9, 11};
    // Without this check an empty firm table would let the loop below run zero times, and the test
    // would pass having tested nothing.
    ASSERT_GT(firm_res.count, 0);
    for (i32 theme = 0; theme < firm_res.count; ++theme) {
        SCOPED_TRACE(firm_res.get_info(theme)->name);
        // fits_cuisine wants a cuisine class, not a firm type, so the theme's number is translated
        // first.
        const i32 cuisine = firm_res.get_info(theme)->get_cuisine_class(1);
        for (const i32 kind : lists) {
            i32 offered = 0, fireplaces = 0;
            for (i32 n = 1; n <= furni_res.count_of_kind(kind); ++n) {
                // An entry counts only if it passes all four rules; matches_kind is needed because
                // the index runs over the whole item table. The null list with count 0 and a final
                // true stand for a company that deals with no supplier, so only entries that no
                // supplier sells get through.
                if (!furni_res.matches_kind(kind, n) || !furni_res.fits_cuisine(kind, n, cuisine) ||
                    !furni_res.is_available(kind, n, kWholeRestaurant, theme, 1, 1, false) ||
                    !furni_res.is_offered_to(kind, n, nullptr, 0, true))
                    continue;
                ++offered;
                // The index n serves as an item number because the lists above hold item kinds
                // only. The type pointer is tested below, so an item without a type adds 0 and a
                // fireplace adds 1.
                const ItemType* type = item_res.get_type(item_res.get_info(n)->type);
                fireplaces += type && std::strcmp(type->name, "Fireplace") == 0;
            }
            EXPECT_GE(offered, 2) << "list " << kind;
            if (kind == FURNI_FLOOR_ITEMS) {
                EXPECT_GE(fireplaces, 2) << "the fireplaces";
            }
        }
    }
}

TEST_F(CatalogueTablesTest, WhatMayBeOfferedWhere) {
    // Kitchen equipment by cuisine class: the grill not for cafes and
    // dessert shops, the coffee machine only there, the freezer only in
    // dessert shops.
    struct Cuisine {
        const char* item;
        i32 cuisine_class;
        bool fits;
    } cuisines[] = {{"Grill", 1, true},         {"Grill", 5, false},   {"CoffeeMachine", 2, false},
                    {"CoffeeMachine", 6, true}, {"Freezer", 5, false}, {"Freezer", 6, true},
                    {"GasStove", 5, true}};
    for (const Cuisine& c : cuisines)
        EXPECT_EQ(furni_res.fits_cuisine(14, item(c.item), c.cuisine_class), c.fits)
            << c.item << " " << c.cuisine_class;
    // The table above refuses the same grill for class 5 under kind 14, so the answer depends on
    // the kind asked about and not on the item alone.
    EXPECT_TRUE(furni_res.fits_cuisine(15, item("Grill"), 5)) << "only kinds 14 and 17 look at the cuisine";

    // Items: placeable ones only, forced or not; unforced also in the
    // catalogue and fitting the room; food lifts by storeys.
    const i32 kitchen = room_res.find("KITCHEN"), dining = room_res.find("DINING");
    // Forcing lifts the catalogue and room rules only: the gas stove is refused in the dining
    // room, then accepted there when forced, while the plate stays refused. The lift rule holds
    // even when forced: with two storeys, FoodLift goes on storey 1 and FoodLiftTop on storey 2,
    // and with one storey FoodLift is refused.
    struct Offer {
        const char* item;
        i32 room, storey, storeys;
        bool forced, available;
    } offers[] = {
        {"GasStove", kitchen, 1, 1, false, true},   {"GasStove", dining, 1, 1, false, false},
        {"GasStove", dining, 1, 1, true, true},     {"Plate", kitchen, 1, 1, true, false},  // not placeable
        {"FoodLift", kitchen, 1, 1, true, false},                                           // one storey: no lift
        {"FoodLift", kitchen, 1, 2, true, true},    {"FoodLift", kitchen, 2, 2, true, false},
        {"FoodLiftTop", dining, 1, 2, true, false}, {"FoodLiftTop", dining, 2, 2, true, true},
        {"FoodLift", kitchen, 1, 2, false, false},  // lifts are not in the catalogue
    };
    for (const Offer& o : offers)
        EXPECT_EQ(furni_res.is_available(14, item(o.item), o.room, 0, o.storey, o.storeys, o.forced), o.available)
            << o.item << " room " << o.room << " storey " << o.storey << "/" << o.storeys
            << (o.forced ? " forced" : "");

    // The wall-less room only for a firm type serving the cafe class.
    EXPECT_TRUE(furni_res.is_available(FURNI_ROOMS, 2, 0, 0, 1, 1, false));
    EXPECT_FALSE(furni_res.is_available(FURNI_ROOMS, 4, 0, 0, 1, 1, false));
    // Forcing also passes over the firm type rule for rooms: the same room 4 was just refused for
    // the same firm type 0.
    EXPECT_TRUE(furni_res.is_available(FURNI_ROOMS, 4, 0, 0, 1, 1, true));
    // Textures and sets by their own rules.
    EXPECT_TRUE(
        furni_res.is_available(FURNI_FLOOR_TEXTURES, floor_texture_res.find("F_MARBLE"), dining, 1, 1, 1, false));
    EXPECT_FALSE(
        furni_res.is_available(FURNI_FLOOR_TEXTURES, floor_texture_res.find("F_MARBLE"), dining, 0, 1, 1, false));
}

TEST_F(CatalogueTablesTest, SuppliersAndWhatTheySell) {
    ASSERT_EQ(furni_supplier_res.count, 3);
    const i16 chef = furni_supplier_res.find_supplier("chefsup");
    ASSERT_EQ(chef, 2) << "supplier codes ignore case";
    const FurniSupplier* s = furni_supplier_res.get_supplier(chef);
    EXPECT_EQ(s->kinds.count, 1) << "three offers of one kind list the kind once";
    EXPECT_EQ(s->offers.count, 3);
    EXPECT_EQ(s->get_offer(1)->entry, item("CoffeeMachine")) << "read from the last row up";
    // Offers are numbered from 1 to their count, so with three offers number 4 is one past the end
    // and gives null.
    EXPECT_EQ(s->get_offer(4), nullptr);
    EXPECT_EQ(s->get_kind(1), 14);

    const i16 homeware = furni_supplier_res.find_supplier("HOMEWARE"),
              art = furni_supplier_res.find_supplier("ARTHOUSE");
    // An entry that some supplier sells is offered only if a supplier on the given list sells it:
    // the dining chair comes with HOMEWARE and not with ARTHOUSE.
    struct Case {
        i32 kind;
        i32 index;
        i16 supplier;
        bool offered;
    } cases[] = {
        {4, item("DiningChair"), homeware, true},
        {4, item("DiningChair"), art, false},
        {4, item("BarStool"), art, true},  // sold by no supplier: offered to all
        {FURNI_SETS_2, item_set_res.find_set("BAR2"), homeware, true},
        {FURNI_SETS_2, item_set_res.find_set("BAR2"), chef, false},
        // The gas stove and the table for four are sold by no supplier: a
        // free game's company, which deals with none, is offered them.
        {14, item("GasStove"), chef, true},
        {FURNI_SETS_1, item_set_res.find_set("TABLE4"), art, true},
        {FURNI_FLOOR_TEXTURES, floor_texture_res.find("F_MARBLE"), art, true},
        {FURNI_FLOOR_TEXTURES, floor_texture_res.find("F_MARBLE"), homeware, false},
        {FURNI_ROOMS, 1, chef, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(furni_res.is_offered_to(c.kind, c.index, &c.supplier, 1, true), c.offered)
            << c.kind << " " << c.index << " by " << c.supplier;
    // Being sold by no supplier is enough for a company to be offered the bar stool, but with the
    // final argument false the answer is no all the same.
    EXPECT_FALSE(furni_res.is_offered_to(15, item("BarStool"), nullptr, 0, false)) << "no company";
}

TEST_F(CatalogueTablesTest, MenuBackgroundsAdmitTheirFirmTypes) {
    ASSERT_EQ(food_menu_bg_res.count, 4);
    const FoodMenuBg* classic = food_menu_bg_res.get_record(food_menu_bg_res.find("classic"));
    ASSERT_NE(classic, nullptr);
    EXPECT_EQ(classic->red, 245);
    EXPECT_EQ(classic->alpha, 255);
    for (i32 t = -1; t < firm_res.count; ++t) EXPECT_TRUE(classic->admits_firm_type(t)) << "no theme rows: " << t;
    const FoodMenuBg* bistro = food_menu_bg_res.get_record(food_menu_bg_res.find("BISTRO"));
    EXPECT_TRUE(bistro->admits_firm_type(firm_res.find_by_name("FRENCH")));
    EXPECT_TRUE(bistro->admits_firm_type(firm_res.find_by_name("ITALIAN")));
    EXPECT_FALSE(bistro->admits_firm_type(firm_res.find_by_name("STEAK")));
    // A background with theme rows admits -1 too, though it refuses a real firm type outside its
    // list, such as STEAK.
    EXPECT_TRUE(bistro->admits_firm_type(-1));
    EXPECT_EQ(food_menu_bg_res.find("NONE"), 0);
}

TEST_F(CatalogueTablesTest, PerformanceGroupsWithTheirPerformersAndProps) {
    // Compass letters map to every second one of eight directions. A lower-case letter or a blank
    // gives 0, the same as N, so a mistyped letter cannot be told from north.
    struct Dir {
        char letter;
        u8 direction;
    } dirs[] = {{'N', 0}, {'E', 2}, {'S', 4}, {'W', 6}, {'e', 0}, {'w', 0}, {' ', 0}};
    for (const Dir& d : dirs) EXPECT_EQ(perform_direction(d.letter), d.direction) << d.letter;

    ASSERT_EQ(perform_group_res.group_count, 2);
    EXPECT_EQ(perform_group_res.find_group("jazztrio"), 0) << "group codes count case";
    const PerfGroup* trio = perform_group_res.get_group(perform_group_res.find_group("JAZZTRIO"));
    ASSERT_NE(trio, nullptr);
    EXPECT_EQ(trio->type, perform_group_res.find_type("BAND"));
    EXPECT_FLOAT_EQ(trio->fee, 40.0f);
    // The record keeps numbers for its stage type and city, resolved from names, so the item and
    // city tables have to be loaded before the performance groups.
    EXPECT_EQ(trio->stage_type, item_res.find_type_by_name("SmallStage"));
    EXPECT_EQ(trio->city, city_res.find("Paris"));
    ASSERT_EQ(trio->performers.count, 2);
    const PerfGroupUnit* first = PerfGRes::get_group_unit(*trio, 1);
    EXPECT_EQ(first->x, -1);
    EXPECT_EQ(first->direction, 4);
    EXPECT_GT(first->head_model, 0);
    EXPECT_GT(first->body_model, 0);
    EXPECT_EQ(PerfGRes::get_group_unit(*trio, 3), nullptr);
    const PerfGroupItem* mic = PerfGRes::get_group_item(*trio, 1);
    ASSERT_NE(mic, nullptr);
    EXPECT_EQ(mic->item, item("MicStand"));
    // The stage prop a lesson lets the player double-click, like the stage.
    EXPECT_EQ(item_res.get_info(mic->item)->type, 73);
    EXPECT_EQ(mic->outside_show, 0);
    EXPECT_EQ(mic->in_show, 1);

    // A stage of a lower type also suits groups that need a higher one.
    PerfGroup* group = perform_group_res.get_group(1);
    // The record is edited in place in the global table, so its stage type is kept here and put
    // back at the end. Only EXPECT checks stand between, and they do not leave the test early.
    const i16 kept = group->stage_type;
    const i32 small_stage = item("SmallStage");
    struct Stage {
        i16 need;
        bool suits;
    } stages[] = {{118, true}, {119, true}, {120, true}, {121, false}};
    // The stage item stays the same while the group's need changes: 118, 119 and 120 are met and
    // 121 is not, which pins the upper end of what a small stage can serve.
    for (const Stage& s : stages) {
        group->stage_type = s.need;
        EXPECT_EQ(FurniRes::matches_perform_group(small_stage, 1), s.suits) << s.need;
    }
    // The small stage just met a need of 118, so a refusal here is down to the counter itself and
    // not to the need.
    group->stage_type = 118;
    EXPECT_FALSE(FurniRes::matches_perform_group(item("Counter"), 1));
    group->stage_type = kept;
}

}  // namespace

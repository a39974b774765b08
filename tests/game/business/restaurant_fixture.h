#pragma once
// A furnished restaurant of the player's company, built with the game's own
// operations on the sample tables: a French restaurant in a "Dining hall"
// (a 20 x 24 floor grid on 3 x 3 city cells) with a kitchen, a dining room
// with two tables for four (table, four dining chairs, each chair laid with
// the French tableware) and a menu of three dishes. Tests of what a
// restaurant does with its customers start from here; everything it made
// is emptied after each test.
#include <filesystem>
#include <string>
#include <vector>

#include "game/business/company_recipe.h"
#include "game/business/food_menu.h"
#include "game/business/food_order.h"
#include "game/res/id_list.h"
#include "game/interior/item.h"
#include "game/interior/item_doors.h"
#include "game/interior/item_set.h"
#include "game/interior/room.h"
#include "game/interior/seating.h"
#include "game/res/beverage_res.h"
#include "game/res/firm_res.h"
#include "game/res/food_menu_bg_res.h"
#include "game/res/ingred_res.h"
#include "game/res/ingredient_array.h"
#include "game/res/item_res.h"
#include "game/res/item_set_res.h"
#include "game/res/recipe_res.h"
#include "game/res/room_res.h"
#include "game/res/supplier_res.h"
#include "game/res/tableware_res.h"
#include "tests/game/business/firm_fixture.h"
#include "tests/game/interior/path_finder_ready.h"
#include "tools/datagen/sample.h"
#include "tools/datagen/set_writer.h"

class RestaurantFixture : public FirmFixture {
protected:
    // The staff and guests here walk, searching routes as the game does.
    PathFinderReady path_finder_ready;

    static constexpr i16 kHallRecord = 3;  // "Dining hall"
    static constexpr i32 kHallW = 20, kHallH = 24;
    // The sample ROOM rows "KITCHEN" and "DINING" (rows 2 and 3 are the restrooms).
    static constexpr i16 kKitchenType = 1, kDiningType = 5;
    static constexpr i32 kTableForFour = 1;  // SET row "TABLE4", 4 x 4 cells
    static constexpr i32 kTables = 2, kChairsPerTable = 4, kDishes = 3;
    // The rooms share the wall at y 13; the tables stand side by side.
    static constexpr i16 kDiningRoom[4] = {2, 4, 17, 13};
    static constexpr i16 kKitchenRoom[4] = {2, 13, 11, 21};
    static constexpr i32 kTableAt[kTables][2] = {{4, 6}, {10, 6}};
    // A soup, a main course and a starter of the French cuisine.
    static constexpr const char* kDishCodes[kDishes] = {"ONIONSP", "FISHLEM", "OMELETTE"};

    std::vector<TableRows> set_tables() override {
        std::vector<TableRows> tables = FirmFixture::set_tables();
        for (TableRows& t : tables)
            if (std::string(t.name) == "BUILDING")
                t.rows.push_back({"FRENCH", "Dining hall", "1", "20", "24", "3", "3"});
        // Every other table of the sample set, as the game reads them.
        const std::filesystem::path std_set = sample_source_dir() + "/sets/STD";
        for (const auto& e : std::filesystem::directory_iterator(std_set)) {
            if (e.path().extension() != ".csv") continue;
            sample_tables.push_back(datagen::read_sample_table(e.path().string()));
        }
        for (const datagen::SetTable& t : sample_tables)
            if (t.name != "CITY" && t.name != "BUILDING") tables.push_back({t.name.c_str(), "", t.rows, t.columns});
        return tables;
    }

    void load_tables() override {
        datagen::sample_item_layouts(sample_source_dir(), dir.path());
        datagen::sample_box_models(sample_source_dir() + "/models/furniture.txt", dir.path());
        ingred_res.load();
        supplier_res.init();
        recipe_res.load();
        beverage_res.init();
        room_res.init();  // the rooms each item type may stand in
        item_res.load();
        item_set_res.init();
        tableware_res.init();
        food_menu_bg_res.init();
        firm_res.init_code();
        firm_res.init_info();
        load_food_lift_constants();
        item_array.init();
    }

    void SetUp() override {
        FirmFixture::SetUp();
        build_restaurant();
    }

    void TearDown() override {
        firm = nullptr;
        FirmFixture::TearDown();
        room_array.deinit();
        item_set_array.clear();
        item_array.clear();
        food_order_array.deinit();
        food_lift_array.deinit();
        food_menu_array.deinit();
        recipe_array.deinit();
        ingredient_array.deinit();
        inventory_array.deinit();
        firm_res.free();
        food_menu_bg_res.free();
        tableware_res.deinit();
        item_set_res.deinit();
        item_res.deinit();
        room_res.deinit();
        beverage_res.free();
        recipe_res.free();
        supplier_res.deinit();
        ingred_res.free();
    }

    // The restaurant as every test finds it.
    void build_restaurant() {
        const datagen::FloorLayout hall = datagen::sample_floor_layout(kHallW, kHallH, true);
        dir.write("FLX/Dining hallO.FLR", datagen::floor_flr_file(kHallW, kHallH, {hall}));
        FirmSettings s;
        s.group_id = kPlayer;
        s.firm_type = u8(firm_res.find_by_name("FRENCH"));
        s.cuisine_class = u8(recipe_res.find_cuisine_class("FR"));
        s.name = "Chez Test";
        const i32 id = occupier_array.add_firm(city_id, 1024, 1024, 0, 0, kHallRecord, s);
        Occupier* o = occupier_array.get_occupier(id);
        firm = o ? o->as_firm() : nullptr;
        ASSERT_NE(firm, nullptr);
        Floor* f = floor();
        ASSERT_NE(f, nullptr);
        dining_id = f->add_room(kDiningType, kDiningRoom[0], kDiningRoom[1], kDiningRoom[2], kDiningRoom[3]);
        kitchen_id = f->add_room(kKitchenType, kKitchenRoom[0], kKitchenRoom[1], kKitchenRoom[2], kKitchenRoom[3]);
        for (i32 t = 0; t < kTables; ++t)
            table_sets[t] = f->add_item_set(kTableForFour, 0, kTableAt[t][0], kTableAt[t][1], false, true);
        // Three French dishes at their recipes' prices.
        FoodMenu* m = menu();
        ASSERT_NE(m, nullptr);
        for (i32 d = 0; d < kDishes; ++d) {
            const i16 definition = recipe_res.find_recipe(kDishCodes[d]);
            ASSERT_NE(definition, 0) << kDishCodes[d];
            dish_recipes[d] = i16(recipe_array.add(definition, true, 0));
            m->set_dish(dish_recipes[d], recipe_array.get(dish_recipes[d])->price, FoodMenuDish::ORIGIN_PANEL, "", 0);
        }
    }

    Floor* floor() const { return firm ? firm->get_floor(firm->get_main_floor_index()) : nullptr; }
    // Member n (1-based) of table set t (0-based): 1 the table, 2..5 its chairs.
    Item* set_member(i32 t, i32 n) const {
        const ItemSet* set = item_set_array.get(table_sets[t]);
        return set ? item_array.get(set->get_member(n)) : nullptr;
    }
    ItemDiningTable* table(i32 t) const {
        Item* item = set_member(t, 1);
        return item ? item->as_dining_table() : nullptr;
    }
    // Chair c (0-based) of table t, in the set's order.
    ItemDiningChair* chair(i32 t, i32 c) const {
        Item* item = set_member(t, 2 + c);
        return item ? item->as_dining_chair() : nullptr;
    }
    FoodMenu* menu() const { return firm ? firm->get_food_menu() : nullptr; }

    Firm* firm = nullptr;
    i16 dining_id = 0, kitchen_id = 0;
    i32 table_sets[kTables] = {};
    i16 dish_recipes[kDishes] = {};  // company recipe ids of the menu's dishes

private:
    std::vector<datagen::SetTable> sample_tables;
};

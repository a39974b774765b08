#pragma once
// A French restaurant of the player's, built in the shown city, furnished,
// staffed and opened with the game's own operations on the sample data set
// (a dining room with two tables for four, a kitchen, three dishes on the
// menu, a receptionist, a captain, a server, two chefs and a porter), and
// the city's frame step as the program runs it: the ground of the saved
// game's run-for-run check and of bench_save's figure with guests. Its
// hiring also staffs bench_restaurant's restaurants. Items and recipes are
// found by their codes, not their numbers.
#include <initializer_list>

#include "engine/app/sys.h"
#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/business/food_menu.h"
#include "game/business/group.h"
#include "game/city/building.h"
#include "game/city/city.h"
#include "game/city/occupier_array.h"
#include "game/cityview/city_view.h"
#include "game/flow/game_hooks.h"
#include "game/interior/floor.h"
#include "game/res/firm_res.h"
#include "game/res/item_set_res.h"
#include "game/res/recipe_res.h"
#include "game/res/staff_res.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "platform/clock.h"
#include "tests/support/tick_clocks.h"

namespace staffed_bistro {

// The sample ROOM rows "KITCHEN" and "DINING" (rows 2 and 3 are the restrooms).
constexpr i16 kKitchenRoomType = 1, kDiningRoomType = 5;
// A soup, a main course and a starter of the French cuisine.
constexpr const char* kDishCodes[] = {"ONIONSP", "FISHLEM", "OMELETTE"};
constexpr i16 kStaff[] = {UNIT_RECEPT, UNIT_CAPTAIN, UNIT_SERVER, UNIT_CHEF, UNIT_CHEF, UNIT_PORTER};

// The rooms, the tables and the menu on the firm's ground floor.
inline const char* furnish(Firm* firm) {
    Floor* f = firm->get_floor(firm->get_main_floor_index());
    if (!f) return "the restaurant has no ground floor";
    const i16 w = f->width, h = f->height;
    if (!f->add_room(kDiningRoomType, 1, 1, i16(w - 2), i16(h / 2))) return "no dining room";
    if (!f->add_room(kKitchenRoomType, 1, i16(h / 2), i16(w / 2), i16(h - 2))) return "no kitchen";
    const i32 table = item_set_res.find_set("TABLE4");
    for (i32 x : {2, 8})
        if (table <= 0 || f->add_item_set(table, 0, x, 2, false, true) <= 0) return "no table for four";
    FoodMenu* menu = firm->get_food_menu();
    if (!menu) return "no menu";
    for (const char* code : kDishCodes) {
        const i16 definition = recipe_res.find_recipe(code);
        if (!definition) return "a dish's recipe is not in the tables";
        const i16 recipe = i16(recipe_array.add(definition, true, 0));
        menu->set_dish(recipe, recipe_array.get(recipe)->price, FoodMenuDish::ORIGIN_PANEL, "", 0);
    }
    return nullptr;
}

// A staff record of the job for a new member of staff: a free one while the
// market has one, else the first of the job (the record only gives the unit
// its figures); 0 when the table has none.
inline i32 staff_record(i16 job) {
    i32 record = 0;
    for (i32 id = staff_res.count; id >= 1; --id) {
        const StaffInfo* s = staff_res.get(id);
        if (s->job == job && (!record || s->is_available())) record = id;
    }
    return record;
}

// One member of staff of the job on the firm's staff list the way hiring
// puts one in until the staff panel does, with the staff record `record`
// (none: a unit of the job's plain figures), on the spot the firm finds for
// the kind; where it finds none (a captain with no desk by the door), on any
// free cell of the ground floor. Put on that floor directly, so that a
// restaurant not yet open is staffed too. The unit's id, 0 when none could
// be placed.
inline i16 hire(Firm* firm, i16 job, i32 record = 0) {
    i32 x = 0, y = 0;
    i16 floor_id = 0;
    float height = 0;
    if (!firm->find_spot_for_unit_kind(job, &x, &y, &floor_id, &height)) {
        const Floor* f = firm->get_floor(firm->get_main_floor_index());
        if (!f || !f->find_free_cell(f->width / 2, f->height / 4, &x, &y, 0, 40, true)) return 0;
        floor_id = i16(f->id);
    }
    Floor* floor = floor_array.get(floor_id);
    if (!floor) return 0;
    const i16 id = unit_array.add_unit(job);
    Unit* unit = unit_array.get(id);
    if (!unit) return 0;
    UnitAppearance look{};
    unit->init(job, floor_id, i16(x), i16(y), look, record, 0, 0);
    floor->attach_unit(id, false);
    firm->add_unit_id(id, true);
    if (StaffInfo* s = staff_res.get(record)) s->employer = id;
    unit->update_room();
    return id;
}

inline const char* staff(Firm* firm) {
    for (i16 type : kStaff)
        if (!hire(firm, type)) return "no room for the staff";
    return nullptr;
}

// A house of 3 x 3 cells at (x, y) of the shown city, open for business;
// null with the reason in `why` when a step fails.
inline Firm* open(float x, float y, const char** why) {
    FirmSettings s;
    s.group_id = group_array.player()->id;
    s.cuisine_class = u8(recipe_res.find_cuisine_class("FR"));
    s.firm_type = u8(firm_res.find_by_name("FRENCH"));
    s.name = "Zum Test";
    const City* city = city_view.current_city();
    const i32 record = building_res.find_by_name("FRENCH33");
    Firm* firm = city && record > 0
                     ? occupier_array.get_firm(occupier_array.add_firm(city->id, x, y, 0, 0, i16(record), s))
                     : nullptr;
    *why = firm ? furnish(firm) : "no restaurant was built";
    if (!*why) *why = staff(firm);
    if (*why) return nullptr;
    firm->set_open_switch(FIRM_OPEN_FOR_BUSINESS);
    return firm;
}

// One frame step of the city at a game speed, the millisecond clock (the
// virtual one in tests), the frame's elapsed time (by which the units walk
// and animate) and its tick time moved on by one tick.
inline void city_tick(u32 tick_ms, i16 speed) {
    sys.speed = speed;
    advance_tick_clocks(tick_ms);
    game_hooks.clock_step();
    game_hooks.script_and_view_step(GAME_MODE_CITY);
    game_hooks.panels_and_tickers(GAME_MODE_CITY);
    game_hooks.cues_and_transitions(GAME_MODE_CITY);
}

}  // namespace staffed_bistro

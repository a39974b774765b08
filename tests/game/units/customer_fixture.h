#pragma once
// Customers in the furnished restaurant of the business tests, at lunch
// time (12:30), with the unit and customer keys of the sample tables, the
// virtual clock (250 ms and half a game minute a tick) and the message
// table. Parties are made as the visitor system hands them over: visitor
// records, one group for a party, and a customer unit per member standing
// in the dining room. Real staff are hired onto the firm's staff list; the
// older tests may still use the harness staff, who do what captains and
// servers do: a captain takes the order or the bill by setting the
// customer's task parameter to 2 and advancing it; a server marks the food
// order served. Beside the kitchen, below the dining room, lies the open
// strip where a reception desk fits with a guest in front and a
// receptionist behind; a door in the dining room's wall leads there.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/city/visitor.h"
#include "game/interior/item_doors.h"
#include "game/state/messages.h"
#include "game/res/name_tables.h"
#include "game/res/unit_constants.h"
#include "game/units/customer_tasks.h"
#include "game/units/customer_tuning.h"
#include "game/units/unit_array.h"
#include "game/units/unit_classes.h"
#include "platform/clock.h"
#include "tests/game/business/restaurant_fixture.h"
#include "tests/support/tick_clocks.h"

class CustomerFixture : public RestaurantFixture {
protected:
    static constexpr u32 kTickMs = 250;
    static constexpr float kMinutesPerTick = 0.5f;
    static constexpr float kLunch = 12 * 60 + 30;
    static constexpr i32 kCityFactor = 10;
    // The dining room's free middle, where parties stand when they arrive.
    static constexpr i16 kArrival[2] = {8, 11};

    void SetUp() override {
        RestaurantFixture::SetUp();
        load_unit_constants();
        country_res.init();
        unit_name_res.init();
        message_res.init();
        message_array.clear();
        plat::use_virtual_clock(true);
        sys.elapsed_ms = kTickMs;
        sys.speed = 1;
        sys.game_mode = 3;
        game_clock.minute = kLunch;
        misc.set_random_seed(11);
        if (CityRecord* r = city_array.get_city(city_id)->record()) r->second_count = kCityFactor;
        firm->set_open_switch(FIRM_OPEN_FOR_BUSINESS);
        firm->open_state = FIRM_OPEN;
    }

    void TearDown() override {
        unit_array.clear();
        unit_array.path_searches = 0;
        visitor_array.deinit();
        message_array.clear();
        message_res.free();
        unit_name_res.deinit();
        country_res.deinit();
        plat::use_virtual_clock(false);
        sys.elapsed_ms = 0;
        sys.frame_rate = 0;
        sys.speed = 0;
        sys.game_mode = 0;
        RestaurantFixture::TearDown();
    }

    // A party of n (a group when n > 1), each member a customer in the
    // dining room; members in party order.
    std::vector<UnitCustomer*> add_party(i32 n, i16 spending = 50, u8 gender = GENDER_MALE) {
        std::vector<UnitCustomer*> party;
        VisitorGroup* group = nullptr;
        if (n > 1) group = static_cast<VisitorGroup*>(MEM_ALLOC_ZERO(i32(sizeof(VisitorGroup))));
        std::vector<Visitor*> visitors;
        for (i32 k = 0; k < n; ++k) {
            Visitor* v = visitor_array.get(visitor_array.add(city_id));
            v->gender = gender;
            v->customer_kind = CUSTOMER_LOCAL;
            v->customer_class = 4;
            v->price_expectation = spending;
            v->food_expectation = 0;
            if (group) {
                v->group = group;
                v->in_group = 1;
                v->is_follower = k > 0;
                group->members[group->member_count++] = {u8(k ? ROLE_FRIEND : ROLE_LEADER), i32(v->id)};
            }
            visitors.push_back(v);
        }
        for (Visitor* v : visitors) party.push_back(add_customer(i32(v->id)));
        return party;
    }

    // A customer of the visitor index (any value) at a free cell of the
    // dining room.
    UnitCustomer* add_customer(i32 visitor) {
        i32 x = kArrival[0], y = kArrival[1];
        floor()->find_free_cell(kArrival[0], kArrival[1], &x, &y, dining_id, 10, true);
        const i16 id = floor()->add_unit(UNIT_CUSTOMER, x, y, nullptr, 0, visitor, 0);
        Unit* u = unit_array.get(id);
        if (Visitor* v = visitor_array.get(visitor)) v->unit_id = id;
        return u ? u->as_customer() : nullptr;
    }

    // The harness staff's part for one customer.
    static void serve(UnitCustomer& c, bool captain, bool server) {
        if (c.task.id != UNIT_CUSTOMER_TASK_HAVE_MEAL || !c.is_free_for_task()) return;
        const i32 state = c.task.state;
        if (captain && (state == MEAL_WAIT_ORDER || state == MEAL_WAIT_BILL)) {
            c.task.param = MEAL_PARAM_STAFF_DONE;
            c.task_advance(1);
        }
        if (server && state == MEAL_WAIT_FOOD)
            if (FoodOrder* o = c.get_current_food_order(); o && o->state < ORDER_SERVED) o->state = ORDER_SERVED;
    }

    // One tick of every unit; units that went are taken off their floor.
    void tick(bool captain = true, bool server = true) {
        advance_tick_clocks(kTickMs);
        game_clock.minute += minutes_per_tick;
        for (i32 id = 1; id <= unit_array.size(); ++id) {
            Unit* u = unit_array.get(id);
            if (!u || u->is_removed()) continue;
            u->process();
            if (UnitCustomer* c = u->as_customer(); c && !u->is_removed()) serve(*c, captain, server);
        }
        for (i32 i = floor()->units.count; i >= 1; --i)
            if (Unit* u = floor()->get_unit(i); u && u->is_removed()) floor()->remove_unit(i);
    }

    // Ticks until every customer has gone or `limit` ticks have run; the ticks run.
    i32 run(i32 limit, bool captain = true, bool server = true) {
        i32 n = 0;
        for (; n < limit && customers_inside(); ++n) tick(captain, server);
        return n;
    }

    static i32 customers_inside() {
        i32 n = 0;
        for (i32 id = 1; id <= unit_array.size(); ++id)
            if (Unit* u = unit_array.get(id); u && u->as_customer()) ++n;
        return n;
    }

    // How often the firm was sent message `n`.
    i32 messages(i16 n) const {
        i32 count = 0;
        for (i32 i = 1; i <= firm->message_count(); ++i)
            if (const MessageRecord* m = message_array.get(firm->get_message_id(i)); m && m->kind == u16(n)) ++count;
        return count;
    }

    // The firm's staff, last listed first, as a walk over every unit of its
    // list finds them, and as its kept staff list gives them.
    static std::vector<i32> staff_by_scan(const Firm& f) {
        std::vector<i32> ids;
        for (i32 i = f.unit_count(); i >= 1; --i)
            if (Unit* u = unit_array.get(f.get_unit_id(i)); u && u->as_staff()) ids.push_back(i32(u->id));
        return ids;
    }
    static std::vector<i32> staff_by_list(const Firm& f) {
        std::vector<i32> ids;
        Firm::StaffView view;
        for (i32 i = f.staff_list_count(); i >= 1; --i)
            if (f.get_staff_view(i, &view)) ids.push_back(view.unit_id);
        return ids;
    }

    // The game clock at the game's own pace, a minute per second of ticks
    // at speed 1, rather than the doubled pace the other tests use to get
    // through a visit in fewer ticks: walks and cooking clips then take
    // their proper share of a guest's patience.
    void keep_game_pace() { minutes_per_tick = float(kTickMs) / kMsPerMinute; }
    static constexpr float kMsPerMinute = 1000;
    float minutes_per_tick = kMinutesPerTick;

    // A member of staff of the type at the cell, on the firm's staff list:
    // the way hiring puts one in until the staff panel does.
    template <class T>
    T* hire(i16 type, i16 x, i16 y) {
        const i16 id = unit_array.add_unit(type);
        Unit* unit = unit_array.get(id);
        UnitAppearance look{};
        unit->init(type, i16(floor()->id), x, y, look, 0, 0, 0);
        floor()->attach_unit(id, false);
        firm->add_unit_id(id, true);
        unit->update_room();
        return static_cast<T*>(unit);
    }

    // The reception: a door two frames wide in the dining room's wall at the
    // open strip, and a desk there (guests' places on its dining side, the
    // receptionist's behind it). Answers the desk.
    ItemRecept* add_reception() {
        const i32 door = item_res.find_info_by_name("Door");
        for (i16 x : kReceptionDoor)
            if (!floor()->add_room_item(dining_id, door, kDoorFacing, x, kDiningRoom[3])) return nullptr;
        const i32 item =
            floor()->add_item(item_res.find_info_by_name("ReceptionDesk"), 0, kDesk[0], kDesk[1], false, true);
        Item* desk = item_array.get(item);
        return desk ? desk->as_recept() : nullptr;
    }
    static constexpr i16 kReceptionDoor[2] = {13, 14};
    static constexpr i16 kDesk[2] = {13, 17};
    static constexpr i32 kDoorFacing = 4;  // as the kitchen door in the same wall faces

    // People take two cells abreast: a doorway into the kitchen two door
    // frames wide.
    bool open_kitchen() {
        const i32 door = item_res.find_info_by_name("Door");
        for (i16 x : {6, 7})
            if (!floor()->add_room_item(kitchen_id, door, kDoorFacing, x, kKitchenRoom[1])) return false;
        return true;
    }

    // The item types of the stations the menu's dishes are cooked at.
    std::vector<i32> station_types() const {
        std::vector<i32> types;
        for (i32 d = 0; d < kDishes; ++d) {
            FoodOrderSpec spec;
            spec.dish = menu()->get_dish(menu()->find_dish(dish_recipes[d]));
            if (!spec.dish) continue;
            FoodOrder order{};
            order.init(spec);
            const CookingSteps steps = UnitChef::get_cooking_steps(&order);
            for (i32 k = 0; k < steps.count; ++k)
                if (std::find(types.begin(), types.end(), steps.steps[k].value) == types.end())
                    types.push_back(steps.steps[k].value);
        }
        return types;
    }

    // A line of the stations the menu needs, side by side, each with its
    // back to a kitchen wall and its front to the room, placed only where
    // the floor's own check lets a player place it: along the wall with the
    // kitchen door (direction 4), left of the door's passage, or along the
    // opposite wall (direction 0). Items that stand on others are not the
    // floor's to check.
    enum class KitchenWall { kDoor, kBack };
    bool equip_kitchen(KitchenWall wall) {
        const bool back = wall == KitchenWall::kBack;
        const i32 direction = back ? 0 : 4;
        // A user stands on the two cells from the item's left at direction
        // 0, from the cell left of it at direction 4.
        i16 x = i16(kKitchenRoom[0] + (back ? 1 : 2));
        const i16 y = back ? i16(kKitchenRoom[3] - 1) : i16(kKitchenRoom[1] + 1);
        for (i32 type : station_types())
            for (i32 i = 1; i <= item_res.info_count; ++i)
                if (item_res.get_info(i)->type == type) {
                    const ItemType* t = item_res.get_type(type);
                    if (t && t->placement != 'O' && !floor()->can_place_item(i, direction, x, y)) return false;
                    if (!floor()->add_item(i, direction, x, y, false, true)) return false;
                    x = i16(x + item_res.get_info(i)->width);
                    break;
                }
        return true;
    }

    // A working staff: a kitchen door, a row of stations, a counter and
    // chefs who know the menu's dishes, a captain and a server.
    bool staff_the_restaurant() {
        if (!open_kitchen()) return false;
        for (KitchenWall wall : kStationWalls)
            if (!equip_kitchen(wall)) return false;
        if (!add_counter()) return false;
        // Two chefs, each with a row of stations: the sample dishes take
        // long enough that one chef cooking a party's two in turn keeps the
        // second guest waiting past its patience.
        for (i16 x : {3, 6}) {
            UnitChef* chef = hire<UnitChef>(UNIT_CHEF, x, 19);
            for (i32 d = 0; d < kDishes; ++d)
                chef->add_recipe(recipe_array.get(dish_recipes[d])->definition, kChefMastery);
        }
        hire<UnitCaptain>(UNIT_CAPTAIN, 15, 5);
        hire<UnitServer>(UNIT_SERVER, 9, 14);
        return true;
    }
    static constexpr KitchenWall kStationWalls[2] = {KitchenWall::kDoor, KitchenWall::kBack};
    // The counter where the cooked dishes wait for the server, against the
    // right wall near the kitchen door, as the floor's check lets a player
    // place it. It takes up its cells, so it stands out of the chefs' lane
    // between the two lines of stations, where a chef idling at the counter
    // walled the server off from the dishes; and the server's place in
    // front of it keeps clear of the door's passage, where it stood in
    // everyone's way.
    bool add_counter() {
        const i32 table = item_res.find_info_by_name("WorkTable");
        return floor()->can_place_item(table, kCounterFacing, kCounter[0], kCounter[1]) &&
               floor()->add_item(table, kCounterFacing, kCounter[0], kCounter[1], false, true) != 0;
    }
    static constexpr i16 kCounter[2] = {10, 15};
    static constexpr i32 kCounterFacing = 6;  // its back to the kitchen's right wall
    static constexpr i32 kChefMastery = 60;

    // One tick of the game at its speed as the firm runs it: the virtual
    // clock by the tick's length (sys.elapsed_ms), the game clock at the
    // game's own pace times the speed, and the firm's tick, which steps its
    // units (with the catch-up slices above speed 1) and takes out those
    // who went.
    void firm_tick() {
        advance_tick_clocks(sys.elapsed_ms);
        game_clock.minute += float(sys.elapsed_ms) * float(sys.speed) / kMsPerMinute;
        firm->process(false);
    }

    // Replaces the two tables for four with tables for two.
    void only_tables_for_two() {
        for (i32 t = 0; t < kTables; ++t)
            floor()->remove_item_set(id_list_find(floor()->all_item_sets, table_sets[t]), false, true);
        const i32 table2 = 2;  // SET row "TABLE2", 1 x 3 cells
        for (i32 t = 0; t < kTables; ++t) table_sets[t] = floor()->add_item_set(table2, 0, 4 + 6 * t, 6, false, true);
    }
};

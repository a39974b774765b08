#pragma once
// Customers in the furnished restaurant of the business tests, at lunch
// time (12:30), with the unit and customer keys of the sample tables, the
// virtual clock (250 ms and half a game minute a tick) and the message
// table. Parties are made as the visitor system hands them over: visitor
// records, one group for a party, and a customer unit per member standing
// in the dining room. The harness staff do what captains and servers will
// do: a captain takes the order or the bill by setting the customer's task
// parameter to 2 and advancing it; a server marks the food order served.
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/city/visitor.h"
#include "game/flow/messages.h"
#include "game/res/name_tables.h"
#include "game/res/unit_constants.h"
#include "game/units/customer_tasks.h"
#include "game/units/customer_tuning.h"
#include "game/units/unit_array.h"
#include "game/units/unit_classes.h"
#include "platform/clock.h"
#include "tests/game/business/restaurant_fixture.h"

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
        plat::advance_virtual_clock(kTickMs);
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

    // The game clock at the game's own pace, a minute per second of ticks
    // at speed 1, rather than the doubled pace the other tests use to get
    // through a visit in fewer ticks: walks and cooking clips then take
    // their proper share of a guest's patience.
    void keep_game_pace() { minutes_per_tick = float(kTickMs) / kMsPerMinute; }
    static constexpr float kMsPerMinute = 1000;
    float minutes_per_tick = kMinutesPerTick;

    // Replaces the two tables for four with tables for two.
    void only_tables_for_two() {
        for (i32 t = 0; t < kTables; ++t)
            floor()->remove_item_set(id_list_find(floor()->all_item_sets, table_sets[t]), false, true);
        const i32 table2 = 2;  // SET row "TABLE2", 1 x 3 cells
        for (i32 t = 0; t < kTables; ++t) table_sets[t] = floor()->add_item_set(table2, 0, 4 + 6 * t, 6, false, true);
    }
};

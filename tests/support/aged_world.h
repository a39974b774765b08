#pragma once
// A year of business for the reports to show, made with the game's own
// operations: the free game in Rome with its Italian restaurant (furnished
// from its layout), staffed as the tests staff one, every company recipe
// and every beverage on its menu, and then days closed as the game closes
// them: each day every restaurant of the player's with a menu serves its
// guests, booked as the customers' payments book them, the firms',
// franchises' and companies' day steps run and the calendar turns, with its
// month and year steps. The guests follow a fixed pattern (busier at the
// weekend and in the summer, some dishes liked more than others), so that
// one run gives the same world as the next. The report tests and pictures,
// bench_reports and the generator of the sample set's saved game "A year in
// Rome" share it.
//
// The game's resources must be loaded and the city mode on; the caller
// seeds the random generator.
#include <cstring>

#include "engine/base/misc.h"
#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/business/firm_array.h"
#include "game/business/firm_sites.h"
#include "game/business/food_menu.h"
#include "game/business/food_order.h"
#include "game/business/franchise.h"
#include "game/business/group.h"
#include "game/city/city.h"
#include "game/res/city_res.h"
#include "game/city/occupier_array.h"
#include "game/cityview/city_view.h"
#include "game/state/game_clock.h"
#include "game/state/opinion_array.h"
#include "game/state/opinion_res.h"
#include "game/res/beverage_res.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "interface/frontend/sand_box_panel.h"
#include "tests/support/staffed_bistro.h"

namespace aged_world {

constexpr i32 kYearDays = 365;
constexpr u8 kItalianCuisine = 3;  // the sandbox form's cuisine number
constexpr const char* kStartCity = "Rome";
// A quiet weekday's guests per restaurant, and the weekend's and the
// summer's extra.
constexpr i32 kGuests = 24, kWeekendGuests = 14, kSummerGuests = 8;
constexpr i32 kSaturday = 5;
constexpr i32 kFirstSummerMonth = 5, kLastSummerMonth = 9;
// Comments the last day's guests leave, by opinion record.
constexpr i16 kComments[] = {1, 2, 1};

// The sandbox form filled in and played: the cuisine, the start city alone
// ticked, the default names and capital. The player's restaurant there that
// the game shows first (the city's sites all become the player's), or null.
inline Firm* start_sandbox(const char* city_name = kStartCity, u8 cuisine = kItalianCuisine) {
    SandBoxPanel& p = sand_box_panel;
    p.show();
    p.cuisine = cuisine;
    p.go_to_page(2);
    for (i32 i = 1; i <= p.city_buttons.count; ++i)
        p.row(p.city_buttons, i)->button->down =
            u8(std::strcmp(city_res.get(p.row(p.city_buttons, i)->value)->name, city_name) == 0);
    if (!p.start_game()) return nullptr;
    const City* city = city_view.current_city();
    return city ? first_player_firm(city->id) : nullptr;
}

// The tests' staff, each on a free record of the market as hiring takes
// one: whoever of them is missing (at the start, or since resigning at a
// day's close, as staff whose morale falls do) is hired again, as a player
// keeps a restaurant staffed. False when one finds no place.
inline bool keep_staffed(Firm* firm) {
    i32 missing[kLastUnitType + 1] = {};
    for (i16 job : staffed_bistro::kStaff) ++missing[job];
    for (i32 i = 1; i <= firm->unit_count(); ++i)
        if (Unit* u = unit_array.get(firm->get_unit_id(i)); u && u->as_staff() && !u->is_removed())
            if (missing[u->unit_type] > 0) --missing[u->unit_type];
    for (i16 job = 0; job <= kLastUnitType; ++job)
        for (; missing[job] > 0; --missing[job])
            if (!staffed_bistro::hire(firm, job, staffed_bistro::staff_record(job))) return false;
    return true;
}

// Every company recipe and every beverage of the table on the menu at their
// standard prices; why not, or null.
inline const char* put_menu(Firm* firm) {
    FoodMenu* menu = firm->get_food_menu();
    if (!menu) return "no menu";
    for (i32 id = 1; id <= recipe_array.size(); ++id)
        if (const Recipe* r = recipe_array.get(id))
            menu->set_dish(i16(id), r->price, FoodMenuDish::ORIGIN_PANEL, "", 0);
    for (i32 id = 1; id <= beverage_res.count; ++id) menu->set_beverage(i16(id), beverage_res.get(id)->standard_price);
    return menu->dish_count() > 0 ? nullptr : "no dish on the menu";
}

// What the staff and menu panels do for a new restaurant: the staff hired,
// the menu written and the doors opened; why not, or null.
inline const char* open_for_business(Firm* firm) {
    if (!keep_staffed(firm)) return "no room for the staff";
    if (const char* why = put_menu(firm)) return why;
    firm->set_open_switch(FIRM_OPEN_FOR_BUSINESS);
    return nullptr;
}

// The guests of the running day at one restaurant: each is seated, asks
// for a dish (and every second one for a beverage), is served and pays, and
// the payment is booked in the restaurant's, its franchise's and its
// company's books as a customer's payment books it.
inline void serve_guests(Firm& f, i32 day) {
    FoodMenu* menu = f.get_food_menu();
    if (!menu || menu->dish_count() == 0) return;
    const i32 month = game_clock.month;
    const i32 guests = kGuests + (game_clock.weekday >= kSaturday ? kWeekendGuests : 0) +
                       (month >= kFirstSummerMonth && month <= kLastSummerMonth ? kSummerGuests : 0) + day % 5;
    f.count_seated_customers(guests);
    float takings = 0, food_cost = 0, beverage_cost = 0;
    const i32 dishes = menu->dish_count(), beverages = menu->beverage_count();
    for (i32 g = 0; g < guests; ++g) {
        // Squares fall unevenly on the dishes: some sell far more than others.
        FoodMenuDish* dish = menu->get_dish(1 + (g * g + day) % dishes);
        FoodOrder order;
        order.clear();
        order.dish = dish;
        order.recipe_id = dish->recipe_id;
        order.firm = i16(f.id);
        order.price = dish->discounted_price();
        order.food_rating = i16(50 + (g * 13 + day * 7) % 45);
        f.count_asked(true);
        f.record_dish_served(order);
        f.count_served_customer();
        takings += order.price;
        if (const Recipe* r = recipe_array.get(dish->recipe_id)) food_cost += r->ingredient_cost();
        if (g % 2 || beverages == 0) continue;
        FoodMenuBeverage* beverage = menu->get_beverage(1 + (g / 2 + day) % beverages);
        const float price = beverage->discounted_price();
        f.count_asked(false);
        f.record_beverage_served(*beverage, price);
        takings += price;
        if (const BeverageInfo* info = beverage_res.get(beverage->beverage_id)) beverage_cost += info->cost;
    }
    f.add_income(0, takings, false);
    f.add_expense(1, food_cost, false);
    f.add_expense(2, beverage_cost, false);
    if (GroupBase* company = f.get_group()) {
        company->add_income(0, takings, false);
        company->add_expense(1, food_cost, false);
        company->add_expense(2, beverage_cost, false);
    }
    if (Franchise* fr = f.get_franchise()) {
        fr->add_income(0, takings, false);
        fr->add_expense(1, food_cost, false);
        fr->add_expense(2, beverage_cost, false);
    }
    f.add_customer_takings(takings);
}

// Every restaurant of the player's serves the day's guests.
inline void serve_all(i32 day) {
    const Group* company = group_array.player();
    for (i32 i = 1; company && i <= company->firm_count(); ++i)
        if (Firm* f = occupier_array.get_firm(company->get_firm_id(i))) serve_guests(*f, day);
}

// `days` days of trade, each closed as the game closes one: the day steps,
// then the calendar's, which runs the month and year steps when they turn.
// `staffed` (may be null) is kept staffed every morning.
inline void run_days(i32 days, Firm* staffed = nullptr) {
    for (i32 day = 0; day < days; ++day) {
        if (staffed) keep_staffed(staffed);
        serve_all(day);
        firm_array.next_day(1);
        franchise_array.next_day(1);
        group_array.next_day(1);
        game_clock.next_day();
    }
}

// The comments the running day's guests leave at a restaurant.
inline void leave_comments(const Firm& f) {
    for (i16 record : kComments)
        if (opinion_res.get(record))
            if (Opinion* o = opinion_array.get(opinion_array.add(record, 0, f.id))) o->condition = 1;
}

// The aged world: the free game in Rome, its restaurant opened and run for
// a year of days, and the new day's guests served with a few comments left.
// The restaurant, or null with the reason in `why`.
inline Firm* build(const char** why) {
    Firm* firm = start_sandbox();
    *why = firm ? open_for_business(firm) : "the sandbox did not start with a restaurant";
    if (*why) return nullptr;
    run_days(kYearDays, firm);
    serve_all(kYearDays);
    leave_comments(*firm);
    return firm;
}

}  // namespace aged_world

// A restaurant's day, month and year close: the day close charges the
// running costs, settles the kitchen list and clears the day's counters; the
// month close rolls the books and monthly statistics, runs the staff's
// morale and resignations and lets a mentor chef teach; the averages that a
// firm pushes to its franchise and company when its counters change.
#include "game/business/firm_close.h"

#include <algorithm>
#include <cstring>

#include "engine/base/misc.h"
#include "game/business/advert_media.h"
#include "game/business/company_recipe.h"
#include "game/business/finance_books.h"
#include "game/business/firm.h"
#include "game/business/firm_constants.h"
#include "game/business/firm_members.h"
#include "game/business/food_menu.h"
#include "game/business/food_order.h"
#include "game/business/franchise.h"
#include "game/business/group.h"
#include "game/business/people_hooks.h"
#include "game/city/city.h"
#include "game/city/firm_upgrade_array.h"
#include "game/city/occupier.h"
#include "game/city/occupier_array.h"
#include "game/state/messages.h"
#include "game/state/opinion_array.h"
#include "game/interior/item_stage.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/res/beverage_res.h"
#include "game/res/firm_upgrade_res.h"
#include "game/res/item_res.h"
#include "game/res/recipe_res.h"
#include "game/res/staff_tuning.h"
#include "game/res/unit_res.h"
#include "game/state/rule_hooks.h"

namespace {

constexpr float kPercent = 0.01f;

// A quotient over the members, 0 when the divisor is.
template <class Each, class Top, class Bottom>
float pooled(Each each, Top top, Bottom bottom) {
    // Both sides are summed before dividing, so a firm weighs by its volume. Bills of 100 over 10
    // customers and 900 over 30 give 1000 / 40 = 25, not the 20 that averaging the two firms'
    // averages would give.
    float t = 0.0f, b = 0.0f;
    each([&](const Firm& m) {
        t += top(m);
        b += bottom(m);
    });
    return b != 0.0f ? t / b : 0.0f;
}

}  // namespace

StaffMoraleVerdict staff_morale_verdict(float rating, float resign_level, i32 draw) {
    // The lower the rating, the likelier the resignation. With a level of 30 and a rating of 20,
    // draws 0 to 19 keep the member and 20 to 29 lose him, one chance in three. A member who
    // survives the draw gets STAYS, not WARNED.
    if (rating < resign_level) return draw >= i32(rating) ? StaffMoraleVerdict::RESIGNS : StaffMoraleVerdict::STAYS;
    if (rating < 2.0f * resign_level) return StaffMoraleVerdict::WARNED;
    return StaffMoraleVerdict::STAYS;
}

i32 mentor_skill_gain(float mentor_skill, float chef_skill) {
    if (mentor_skill <= chef_skill) return 0;
    // The lag is cut to whole points, so a mentor ahead by less than one point teaches nothing,
    // and a lag of 10.5 counts as 10 and gains 1.
    const i32 d = i32(mentor_skill - chef_skill);
    if (d >= 71 && d <= 100) return 5;
    if (d >= 46) return 4;
    if (d >= 26) return 3;
    if (d >= 11) return 2;
    if (d >= 1) return 1;
    return 0;
}

// ---- running costs

float Firm::get_upkeep() const {
    // The building's own cost comes first, then the upgrades, then the items on each floor. An
    // entry that does not resolve adds nothing.
    float upkeep = maintenance_cost(floors.count, footprint_w, footprint_h, firm_type);
    for (i32 n = 1; n <= upgrades.count; ++n)
        if (const FirmUpgradeEntry* e = firm_upgrade_array.get(get_upgrade_item(n)))
            if (const FirmUpgradeItemInfo* info = firm_upgrade_item_res.get(e->upgrade)) upkeep += info->get_upkeep();
    for (i32 s = 1; s <= floors.count; ++s) {
        const Floor* floor = get_floor(s);
        if (!floor) continue;
        for (i32 i = 1; i <= floor->all_items.count; ++i) {
            const Item* item = floor->get_item(i);
            const ItemInfo* info = item ? item->get_info() : nullptr;
            const ItemType* type = item ? item_res.get_type(item->type) : nullptr;
            // The percentage is taken of the item's price: 5 percent on a price of 200 adds 10.
            if (info && type && (type->flags & ITEM_FLAG_PLACEABLE))
                upkeep += float(info->upkeep_percent) * info->price * kPercent;
        }
    }
    return upkeep;
}

float Firm::sum_cost_components() const {
    constexpr float kDaysPerMonth = 30.0f;
    // A franchise's training and advertising budgets replace the firm's own, as they do in
    // next_day.
    const Franchise* fr = get_franchise();
    return kDaysPerMonth * (month_totals[FINANCE_FOOD_COST] + month_totals[FINANCE_BEVERAGE_COST]) +
           people_hooks.sum_accrued_pay(*this) + (fr ? float(fr->training_budget) : float(training_budget)) +
           sum_performance_fees() + (fr ? float(fr->advert_budget) : float(advert_budget)) + get_upkeep() +
           month_totals[FINANCE_WRITE_OFFS] + month_totals[FINANCE_LICENCES_INTEREST];
}

void Firm::pay_staff(i16 unit_id) {
    float wage = 0.0f;
    // The wage is booked only when the hook reports one taken, and book_expense carries it on to
    // the franchise and the player's company.
    if (people_hooks.take_owed_wage(*this, unit_id, &wage)) book_expense(FINANCE_SALARIES, wage);
}

void Firm::settle_kitchen_order(const FoodOrder& order) {
    FoodMenu* menu = get_food_menu();
    i32 chef_id = 0;
    // The chef check decides the order's fate. Without a menu or a chef nothing is booked. A kept
    // order is served as ordered, at the price on the order. Any other result looks for a
    // substitute, sold at its discounted price.
    const ChefCheck check = menu ? people_hooks.chef_check_order(*this, order, &chef_id) : ChefCheck::NO_CHEF;
    if (check == ChefCheck::NO_CHEF) return;
    const bool kept = check == ChefCheck::KEPT;
    if (order.is_beverage_order()) {
        FoodMenuBeverage* beverage = kept ? menu->get_beverage(menu->find_beverage(order.beverage_id)) : nullptr;
        if (!kept) beverage = substitute_beverage(*menu, order.beverage_id);
        // With no beverage to serve, the order ends without a sale or a cost.
        if (!beverage) return;
        const BeverageInfo* info = beverage->get_info();
        const float price = kept ? order.price : beverage->discounted_price();
        record_beverage_served(*beverage, price);
        book_income(FINANCE_SALES, price);
        book_expense(FINANCE_BEVERAGE_COST, info ? info->cost : 0.0f);
        return;
    }
    FoodMenuDish* dish = kept ? menu->get_dish(menu->find_dish(order.recipe_id)) : nullptr;
    if (!kept) dish = substitute_dish(*menu, order.recipe_id);
    const Recipe* recipe = dish ? dish->get_recipe() : nullptr;
    // This must precede the rating sample, the chef's learning and both bookings, since all of
    // them need a dish that is really served.
    if (!recipe) return;
    add_food_rating_sample(float(people_hooks.recipe_food_rating(*recipe, chef_id, Recipe::RATE_OWN_STOCK, true)),
                           false);
    people_hooks.chef_learns_dish(*this, chef_id, dish->recipe_id);
    book_income(FINANCE_SALES, kept ? order.price : dish->discounted_price());
    book_expense(FINANCE_FOOD_COST, recipe->ingredient_cost());
}

FoodMenuDish* Firm::substitute_dish(const FoodMenu& menu, i16 ordered_recipe) const {
    const Recipe* ordered = recipe_array.get(ordered_recipe);
    const RecipeInfo* wanted = ordered ? ordered->get_definition() : nullptr;
    if (!wanted) return nullptr;
    // The cuisine type depends on the firm's cuisine class, so the ordered recipe and the
    // candidates must be classified with the same class to be comparable.
    const i16 type = wanted->cuisine_type_for_class(cuisine_class);
    FoodMenuDish* best = nullptr;
    for (i32 i = menu.dish_count(); i >= 1; --i) {
        FoodMenuDish* dish = menu.get_dish(i);
        const Recipe* recipe = dish ? dish->get_recipe() : nullptr;
        const RecipeInfo* definition = recipe ? recipe->get_definition() : nullptr;
        if (!definition || definition->cuisine_type_for_class(cuisine_class) != type || recipe->has_marked_ingredient())
            continue;
        // Of equal counts the dish nearer the end of the menu serves.
        if (dish->total_served > (best ? best->total_served : 0)) best = dish;
    }
    return best;
}

FoodMenuBeverage* Firm::substitute_beverage(const FoodMenu& menu, i16 ordered_beverage) const {
    // The id is checked against 1..count before the lookup, so a bad id ends as no substitute.
    const BeverageInfo* wanted =
        ordered_beverage >= 1 && ordered_beverage <= beverage_res.count ? beverage_res.get(ordered_beverage) : nullptr;
    if (!wanted) return nullptr;
    // Two passes give each matching beverage its turn in the draw without a temporary list. Both
    // must use the same test, or the countdown could run out before it reaches the pick.
    i32 candidates = 0;
    for (i32 i = 1; i <= menu.beverage_count(); ++i)
        if (const BeverageInfo* info = menu.get_beverage(i)->get_info();
            info && info->cuisine_type == wanted->cuisine_type)
            ++candidates;
    if (!candidates) return nullptr;
    // The draw becomes a 1-based position among the matches. With 3 candidates and a pick of 2,
    // the first match lowers it to 1 and the second to 0, so the second is returned.
    i32 pick = misc.random(candidates) + 1;
    for (i32 i = 1; i <= menu.beverage_count(); ++i)
        if (const BeverageInfo* info = menu.get_beverage(i)->get_info();
            info && info->cuisine_type == wanted->cuisine_type)
            if (--pick == 0) return menu.get_beverage(i);
    return nullptr;
}

void Firm::repeat_day_bookings(i32 days) { finance_books::repeat_day(*this, days); }

void Firm::settle_kitchen_orders(i32 days) {
    FoodMenu* menu = get_food_menu();
    // The same list is settled once for each day covered, so an unpaid order still listed counts
    // three times when days is 3. Orders are not removed here; next_day empties the list
    // afterwards.
    for (i32 d = 1; d <= days; ++d) {
        for (i32 i = 1; i <= kitchen_orders.count; ++i) {
            const FoodOrder* order = get_kitchen_order(i);
            // A paid order was booked and sampled by its customer's payment.
            if (!order || !kitchen_order_to_settle(order->state)) continue;
            settle_kitchen_order(*order);
        }
        // Ranked after each pass and not once at the end, even when there was no order to settle.
        if (menu) menu->rank_dishes();
    }
    if (!menu) return;
    for (i32 type = 1; type <= 2; ++type) {
        i16& customers = menu->get_section(type)->customers[FOOD_MENU_CURRENT];
        // One day's customers stand for all the days covered: 40 customers over 3 days become 120.
        customers = i16(customers * days);
    }
}

// ---- day, month and year

void Firm::next_day(i32 days) {
    // A computer-owned firm skips the whole close, so its wages, upkeep and advertising are not
    // booked here and its kitchen list and daily counters are not cleared here.
    if (is_ai_owned()) return;
    repeat_day_bookings(days);
    // Settling must come before the list is emptied below, or the unpaid orders would be lost
    // without a sale.
    settle_kitchen_orders(days);
    for (i32 i = units.count; i >= 1; --i) pay_staff(get_unit_id(i));
    const Franchise* fr = get_franchise();
    people_hooks.train_staff(*this, fr ? float(fr->training_budget) : float(training_budget));
    // The ticked advertising media swing the day's awareness gain.
    const float awareness_change = float(advert_media.daily_bonus());
    const float advert = fr ? float(fr->advert_budget) : float(advert_budget);
    add_awareness(advert, awareness_change);
    book_expense(FINANCE_ADVERTISING, advert);
    for (i32 i = perform_groups.count; i >= 1; --i)
        pay_performance_group(*static_cast<const i16*>(perform_groups.get(i)));
    // The last booking of the close. The day's figures are cleared after it, so that the closing
    // costs do not land in the freshly emptied day.
    book_expense(FINANCE_UPKEEP, get_upkeep());
    groups_today = 0;
    complaint_level = 0.0f;
    std::memset(today_bookings, 0, sizeof today_bookings);
    // Only the first BALANCE_ASSET_COUNT floats are cleared, unlike today_bookings, which is
    // cleared whole.
    std::memset(today_balance, 0, sizeof(float) * BALANCE_ASSET_COUNT);
    while (kitchen_orders.count) remove_kitchen_order(kitchen_orders.count);
    // Runs after the resets, so the complaint level is already zero by now.
    update_overall_rating();
    rule_hooks.delete_firm_opinions(*this);
    // The firm's messages have no daily step of their own: the message tick
    // ends each when its lifetime is over.
}

void Firm::next_month() {
    // Computer firms are not skipped here as they are in next_day; the flag is handed to the roll
    // instead.
    const bool computer = is_ai_owned();
    finance_books::roll_month(*this, computer);
    // The running sums behind update_average_bill and update_fulfilment start again from zero for
    // the new month.
    month_bill_total = 0.0f;
    month_open_minutes = 0;
    month_courses = 0;
    // Hours set for the coming month wait in the next_ fields and take effect here.
    open_time = next_open_time;
    close_time = next_close_time;
    last_admission_time = next_last_admission_time;
    // Must follow the assignment of close_time, or it would keep last month's closing hour.
    state_change_time = close_time;
    // The day's close keeps no closing sum of its own, so the month has none to clear.
    people_hooks.staff_month(*this);
    for (i32 i = 1; i <= perform_groups.count; ++i)
        if (PerformGroup* g = get_perform_group(i)) g->set_schedule(-1, -1);
}

void Firm::next_year() { finance_books::roll_year(*this); }

// ---- monthly averages

void Firm::update_average_bill() {
    // A month without customers yields an average of 0 instead of a division by zero.
    const i16 served = history.customers_served[FINANCE_CURRENT];
    history.average_bill[FINANCE_CURRENT] = served ? month_bill_total / float(served) : 0.0f;
    auto top = [](const Firm& m) { return m.month_bill_total; };
    auto bottom = [](const Firm& m) { return float(m.history.customers_served[FINANCE_CURRENT]); };
    // The franchise's and company's averages are worked out afresh from all their firms, not
    // adjusted by this firm's change, so they cannot drift from the members' figures. Each call
    // therefore walks every member.
    if (Franchise* fr = get_franchise())
        fr->history.average_bill[FINANCE_CURRENT] = pooled([&](auto fn) { each_member(*fr, fn); }, top, bottom);
    if (GroupBase* g = get_player_company())
        g->history.average_bill[FINANCE_CURRENT] = pooled([&](auto fn) { each_company_firm(*g, fn); }, top, bottom);
}

void Firm::update_customers_per_seat() {
    const i16 seats = history.dining_seats[FINANCE_CURRENT];
    history.customers_per_seat[FINANCE_CURRENT] =
        seats ? float(history.customers_served[FINANCE_CURRENT]) / float(seats) : 0.0f;
    // Unlike the average bill, the group figures are not pooled from the firms: they divide the
    // customers and seats held in the franchise's and company's own histories. Those counts must
    // be up to date before this call.
    if (Franchise* fr = get_franchise()) {
        const i16 own = fr->history.dining_seats[FINANCE_CURRENT];
        fr->history.customers_per_seat[FINANCE_CURRENT] =
            own ? float(fr->history.customers_served[FINANCE_CURRENT]) / float(own) : 0.0f;
    }
    if (GroupBase* g = get_player_company()) {
        const i16 own = g->history.dining_seats[FINANCE_CURRENT];
        g->history.customers_per_seat[FINANCE_CURRENT] =
            own ? float(g->history.customers_served[FINANCE_CURRENT]) / float(own) : 0.0f;
    }
}

void Firm::update_fulfilment() {
    // Dishes and beverages count alike, and month_courses is the share of them that was fulfilled:
    // 45 courses against 40 dishes and 20 beverages ordered give 0.75.
    const i32 ordered = history.dishes_ordered[FINANCE_CURRENT] + history.beverages_ordered[FINANCE_CURRENT];
    history.fulfilment[FINANCE_CURRENT] = ordered ? float(month_courses) / float(ordered) : 0.0f;
    auto top = [](const Firm& m) { return float(m.month_courses); };
    auto bottom = [](const Firm& m) {
        return float(m.history.dishes_ordered[FINANCE_CURRENT] + m.history.beverages_ordered[FINANCE_CURRENT]);
    };
    if (Franchise* fr = get_franchise())
        fr->history.fulfilment[FINANCE_CURRENT] = pooled([&](auto fn) { each_member(*fr, fn); }, top, bottom);
    if (GroupBase* g = get_player_company())
        g->history.fulfilment[FINANCE_CURRENT] = pooled([&](auto fn) { each_company_firm(*g, fn); }, top, bottom);
}

float Firm::update_market_share() {
    const City* c = get_city();
    const i32 market = c ? c->get_base_customers() : 0;
    // Both customer pools are measured against the city's base customers: 50 and 30 out of 400
    // give 0.2. Without a city or a market the share keeps its previous value instead of falling
    // to 0.
    if (market != 0)
        market_share_history[FINANCE_CURRENT] = float(general_pool_customers + type_pool_customers) / float(market);
    // The firm's own share is stored first, so an owner that reads its members' shares finds this
    // one current.
    if (Franchise* fr = get_franchise()) fr->update_market_share();
    if (GroupBase* g = get_player_company()) g->update_market_share();
    return market_share_history[FINANCE_CURRENT];
}

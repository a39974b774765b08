// Two sandbox days with customers, headless, from the title menu on: Sandbox,
// the Italian cuisine, Rome, Play; then a staff is hired into the
// restaurant that opens furnished from its layout file (through
// `Floor::add_unit` with free staff records, as the staff panel will), the
// company's recipes go on the menu and the restaurant opens, and a whole
// game day runs at speed 12 on fixed ticks of the virtual clock from a fixed
// seed, on through the next day's closing. Guests walk in from the street,
// are greeted, order, eat, pay and leave; the visits and takings are
// logged, the takings (income category 0) equal the paid orders' prices,
// the report page's income statement for the restaurant this month reads
// the same sales at every tick with its net following its lines, no
// customer stays on long after it set out to leave, and no order stays
// claimed by a unit that is gone. A played day closes its month in the
// sandbox's clock, so the second day is the next month: the restaurant,
// its staff, its menu and its guests must come back after the month's
// close and the night's closing, and earn again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

#include "engine/app/sys.h"
#include "engine/base/misc.h"
#include "game/business/firm.h"
#include "game/business/firm_sites.h"
#include "game/business/company_recipe.h"
#include "game/business/food_menu.h"
#include "game/business/food_order.h"
#include "game/business/group.h"
#include "game/state/game_clock.h"
#include "game/flow/game_hooks.h"
#include "game/interior/floor.h"
#include "game/res/city_res.h"
#include "game/res/staff_res.h"
#include "game/units/unit_array.h"
#include "game/units/unit_classes.h"
#include "game/units/unit_customer.h"
#include "interface/frontend/main_menu.h"
#include "interface/frontend/sand_box_panel.h"
#include "interface/reports/report_panel.h"
#include "interface/reports/report_report.h"
#include "platform/clock.h"
#include "tests/game/flow/title_game_fixture.h"

namespace {

constexpr u32 kDayTickMs = 33;
constexpr i16 kDaySpeed = 12;
constexpr i32 kItalianCuisine = 3;
constexpr i32 kDaySeed = 57;
// A leaving customer is through the front door well within this.
constexpr float kLeaveMinutes = 120;
// The income statement's expense lines by finance category (salaries,
// training, performances, advertising, research, maintenance, one-off
// costs, licences) and its other income.
constexpr i32 kExpenseLines[] = {3, 4, 5, 7, 8, 9, 10, 11};
constexpr i32 kOtherIncome = 12;

struct Hire {
    i16 job;
    i16 x, y;
};
// Beside the player's own chef: two cooks and a porter in the kitchen, a
// captain and a server in the dining room, the receptionist by the desk.
constexpr Hire kStaff[] = {{UNIT_CHEF, 8, 36},     {UNIT_CHEF, 12, 36},   {UNIT_PORTER, 16, 38},
                           {UNIT_CAPTAIN, 24, 26}, {UNIT_SERVER, 14, 26}, {UNIT_RECEPT, 16, 6}};

class SandboxDayTest : public VirtualClockTitleGameTest {
protected:
    void start_in_rome() {
        click_title(MainMenu::SANDBOX);
        ASSERT_TRUE(sand_box_panel.visible);
        click(sand_box_panel.cuisine_buttons[kItalianCuisine - 1]);
        click(sand_box_panel.next_page_button);
        ASSERT_EQ(sand_box_panel.page, 2);
        SandBoxPanel& p = sand_box_panel;
        for (i32 i = 1; i <= p.city_buttons.count; ++i)
            p.row(p.city_buttons, i)->button->down =
                u8(std::strcmp(city_res.get(p.row(p.city_buttons, i)->value)->name, "Rome") == 0);
        click(p.play_button);
        // The restaurant the player starts in: the first of the three sites.
        firm = first_player_firm(city_view.current_city()->id);
    }

    // A free record of the job on the market, hired onto the main floor.
    Unit* hire(const Hire& h) {
        Floor* floor = firm->get_floor(firm->get_main_floor_index());
        for (i32 id = 1; id <= staff_res.count; ++id) {
            const StaffInfo* s = staff_res.get(id);
            if (s->job != h.job || !s->is_available()) continue;
            return unit_array.get(floor->add_unit(h.job, h.x, h.y, nullptr, id, 0, 0));
        }
        return nullptr;
    }

    static void tick() { virtual_city_tick(kDayTickMs, kDaySpeed); }

    // The report page's income statement as a player opening it now reads
    // it: the restaurant's scope, this month.
    IncomeStatement this_months_statement() {
        const Group* company = group_array.player();
        report_panel.scope = ReportPanel::RESTAURANT;
        report_panel.firm_index = 0;
        for (i32 i = 1; company && i <= company->firm_count(); ++i)
            if (company->get_firm_id(i) == firm->id) report_panel.firm_index = i16(i);
        report_report_panel.period = ReportReport::THIS_MONTH;
        report_report_panel.process();
        return report_report_panel.income_statement();
    }

    Firm* firm = nullptr;
};

TEST_F(SandboxDayTest, GuestsAreServedAndPayOnTwoGameDays) {
    misc.set_random_seed(kDaySeed);
    start_in_rome();
    ASSERT_NE(firm, nullptr);
    for (const Hire& h : kStaff) ASSERT_NE(hire(h), nullptr) << "job " << h.job;
    // What the menu panel will do: the company's recipes on the menu at their prices.
    FoodMenu* menu = firm->get_food_menu();
    ASSERT_NE(menu, nullptr);
    for (i32 id = 1; id <= recipe_array.size(); ++id)
        if (const Recipe* r = recipe_array.get(id))
            menu->set_dish(i16(id), r->price, FoodMenuDish::ORIGIN_PANEL, "", 0);
    ASSERT_GT(menu->dish_count(), 0);
    // What the restaurant panel's open button will do.
    firm->set_open_switch(FIRM_OPEN_FOR_BUSINESS);

    struct Seen {
        float leave_at = -1;  // game minutes since the start when LEAVE began
        bool paid = false;
    };
    std::map<i32, Seen> customers;  // by unit id
    struct Paid {
        float price;
        i32 month;  // the game month it was paid in
    };
    std::map<std::pair<i32, float>, Paid> paid;  // orders by id and stamp
    const i32 first_day = game_clock.day, first_month = game_clock.month;
    float best_month_sales = 0, second_day_sales = 0;
    float takings = 0, booked = firm->get_month_figure(0);
    float elapsed = 0, last = game_clock.minute;
    i32 visits = 0, arrivals = 0, second_day_visits = 0;
    // Until the second day ends at midnight, after its closing time.
    i32 day = first_day, day_changes = 0;
    const i32 tick_limit = 3 * i32(GAME_CLOCK_DAY_MINUTES / (kDayTickMs * kDaySpeed / 1000.0f));
    for (i32 t = 0; day_changes < 2; ++t) {
        ASSERT_LT(t, tick_limit) << "the second day never ended";
        tick();
        if (game_clock.day != day) {
            day = game_clock.day;
            ++day_changes;
        }
        elapsed += game_clock.minute >= last ? game_clock.minute - last : game_clock.minute + 1440 - last;
        last = game_clock.minute;
        // Income category 0 over the day; a new month starts its books at 0.
        const float now = firm->get_month_figure(0);
        takings += now >= booked ? now - booked : now;
        booked = now;
        // Guests: new ones, those setting out to leave, those gone.
        for (auto it = customers.begin(); it != customers.end();) {
            Unit* u = unit_array.get(it->first);
            UnitCustomer* c = u ? u->as_customer() : nullptr;
            if (!c || c->is_removed()) {
                visits += it->second.paid;
                if (game_clock.day != first_day) second_day_visits += it->second.paid;
                it = customers.erase(it);
                continue;
            }
            it->second.paid = it->second.paid || c->paid_stamp != 0;
            if (it->second.leave_at < 0 && c->task.id == UNIT_CUSTOMER_TASK_LEAVE) it->second.leave_at = elapsed;
            if (it->second.leave_at >= 0) {
                ASSERT_LT(elapsed - it->second.leave_at, kLeaveMinutes) << "customer " << it->first << " stays on";
            }
            ++it;
        }
        for (i32 id = 1; id <= unit_array.size(); ++id) {
            Unit* u = unit_array.get(id);
            if (u && u->as_customer() && !u->is_removed() && !customers.count(id)) {
                customers[id] = Seen{};
                ++arrivals;
            }
        }
        // Orders: the customers' paid ones (a paid order is then copied to
        // the kitchen's list for the books, under a new id), and none claimed
        // by a unit that is gone.
        for (i32 i = 1; i <= firm->customer_orders.count; ++i)
            if (const FoodOrder* o = firm->get_order(i); o && o->state == ORDER_PAID)
                paid.emplace(std::make_pair(i32(o->id), o->stamp), Paid{o->price, game_clock.month});
        // The statement's sales are the restaurant's income category 0 for
        // the month and the sum of the orders paid in it; its gross and net
        // follow from its lines (research is the company's alone, other
        // income adds).
        const IncomeStatement s = this_months_statement();
        float month_paid = 0;
        for (const auto& [key, order] : paid)
            if (order.month == game_clock.month) month_paid += order.price;
        ASSERT_NEAR(s.sales, firm->get_month_figure(0), 0.01f) << "tick " << t;
        ASSERT_NEAR(s.sales, month_paid, 0.01f) << "tick " << t;
        float expense_lines = 0;
        for (i32 c : kExpenseLines) expense_lines += s.line[c];
        ASSERT_NEAR(s.expenses, expense_lines, 0.01f) << "tick " << t;
        ASSERT_NEAR(s.gross, s.sales - s.cost_of_sales, 0.01f) << "tick " << t;
        ASSERT_NEAR(s.net, s.gross - expense_lines + s.line[kOtherIncome], 0.01f) << "tick " << t;
        best_month_sales = std::max(best_month_sales, s.sales);
        if (game_clock.day != first_day) second_day_sales = std::max(second_day_sales, s.sales);
        for (i32 id = 1; id <= food_order_array.size(); ++id) {
            const FoodOrder* o = food_order_array.get(id);
            for (i16 claimer : {o ? o->server : i16(0), o ? o->porter : i16(0)}) {
                const Unit* u = unit_array.get(claimer);
                ASSERT_TRUE(claimer == 0 || (u && !u->is_removed())) << "order " << id << " claimed by " << claimer;
            }
        }
    }
    float prices = 0;
    for (const auto& [key, order] : paid) prices += order.price;
    size_t second_month_orders = 0;
    for (const auto& [key, order] : paid) second_month_orders += order.month != first_month;
    std::printf(
        "sandbox days: %d guests came in, %d visits completed (%d on the second day), %zu orders paid (%zu in "
        "the second month), takings %.2f\n",
        arrivals, visits, second_day_visits, paid.size(), second_month_orders, double(takings));
    // With the kitchen and the serving staff keeping pace, several parties
    // get through their whole visit in the day, each paying for what it
    // ate. Rome's Italian guests are shared among the company's three
    // Italian restaurants, of which only this one opens.
    EXPECT_GE(visits, 3);
    EXPECT_GE(paid.size(), size_t(visits));
    EXPECT_NEAR(takings, prices, 0.01f);
    EXPECT_GT(best_month_sales, 0.0f) << "the statement showed the paid orders' sales";
    // The next morning the restaurant opens again with its staff and menu,
    // and the city sends guests after the month's close: the second day
    // has visits and sales of its own in the new month's statement.
    EXPECT_GE(second_day_visits, 2);
    EXPECT_GE(second_month_orders, size_t(second_day_visits));
    EXPECT_GT(second_day_sales, 0.0f) << "the new month's statement showed the second day's sales";
}

}  // namespace

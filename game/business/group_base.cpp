// The company record: creation, the books and their rolls, loans, and the
// lists of firms, suppliers and what else the company deals with.
#include "game/business/group_base.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/date_info.h"
#include "engine/base/mem.h"
#include "engine/base/txt_res.h"
#include "engine/texts/text_tables.h"
#include "game/business/finance_books.h"
#include "game/business/firm.h"
#include "game/business/recipe_research.h"
#include "game/city/occupier.h"
#include "game/city/occupier_array.h"
#include "game/state/economy_index.h"
#include "game/state/game_record.h"
#include "game/state/game_clock.h"
#include "game/res/game_play.h"

// Money enters through the booking methods, which move cash, the cash balance and this month's
// asset entry together, so a new path that moves only one of them makes loans and statistics
// disagree. Bookings flagged as repeating also collect in two tables; next_day replays these for
// skipped days, charges interest and empties them. next_month then closes the running month and
// next_year the year, each by copying the totals before clearing them. Firms are held as occupier
// ids and looked up again at each use, so the statistics skip an id that no longer leads to a
// firm.
float GroupBase::deftc_key = 0;

namespace {

constexpr i32 kFirmGrow = 5;
constexpr i32 kListGrow = 10;
constexpr i32 kBlendDays = 30;
constexpr i32 kYearDays = 365;

// atof gives 0 for text that does not start with a number, so a malformed key reads as 0 without
// an error.
float group_key(const char* key) { return float(std::atof(game_play_text_or_fatal("GROUP", key))); }

bool valid_category(i32 c) { return c >= 0 && c < FINANCE_CATEGORY_COUNT; }
bool valid_balance(i32 c) { return c >= 0 && c < FINANCE_BALANCE_COUNT; }

// Moves a monthly history one month into the past; the new running month
// starts at `fresh` or, when `carry`, at the month just closed.
template <class T>
void shift_history(T (&history)[FINANCE_HISTORY_MONTHS], bool carry, T fresh = T(0)) {
    // Entries 1..119 move to 0..118, which overlap, hence memmove. The oldest month drops out and
    // entry 119 keeps its value, so carrying needs no further step: a history ending 5, 7 ends 7,
    // 7 when carried and 7, 0 otherwise.
    std::memmove(history, history + 1, sizeof(T) * FINANCE_CURRENT);
    if (!carry) history[FINANCE_CURRENT] = fresh;
}

// Offset 0 reads entry 119 and -119 reads entry 0; -120 and +1 both fall outside and give 0.
float history_at(const float (&history)[FINANCE_HISTORY_MONTHS], i32 offset) {
    const i32 i = FINANCE_CURRENT + offset;
    return i >= 0 && i <= FINANCE_CURRENT ? history[i] : 0.0f;
}

// The lists of ids: membership, and entry i (0 outside the list).
bool list_has(const DynArray& list, i16 id) {
    // List positions run from 1 to count, not from 0.
    for (i32 i = 1; i <= list.count; ++i)
        if (*static_cast<const i16*>(list.get(i)) == id) return true;
    return false;
}

i16 list_id(const DynArray& list, i32 i) {
    const auto* p = static_cast<const i16*>(list.get(i));
    return i >= 1 && p ? *p : 0;
}

void copy_cut(char* to, const char* from, i32 max_len) {
    // The length is bounded before copying, so a long source is cut and a null one gives an empty
    // string. The target needs max_len + 1 bytes: a 40-character name cut to 30 puts its
    // terminator at index 30.
    const size_t n = from ? strnlen(from, size_t(max_len)) : 0;
    if (n) std::memcpy(to, from, n);
    to[n] = 0;
}

}  // namespace

GroupBase::GroupBase() {
    // The cast limits the clearing to the packed record. Clearing the whole object would also wipe
    // the virtual table pointer and the list members.
    std::memset(static_cast<GroupBaseRecord*>(this), 0, sizeof(GroupBaseRecord));
    firms.init(sizeof(i16), kFirmGrow, 0);
    suppliers.init(sizeof(i16), kListGrow, 0);
    // Unlike the id lists, this one stores pointers to separately allocated entries, so dropping a
    // slot does not free its entry; remove_supply_entry does both.
    supply_entries.init(sizeof(GroupSupplyEntry*), kListGrow, 0);
    perform_group_types.init(sizeof(i16), kListGrow, 0);
    furni_suppliers.init(sizeof(i16), kListGrow, 0);
}

// Group's destructor runs first and calls its own deinit_class_data, because a virtual call made
// from here would no longer reach the derived class.
GroupBase::~GroupBase() { deinit(); }

void GroupBase::init(u8 new_class_code, const char* new_name, const char* new_short_text, const u8 new_colour[4]) {
    class_code = new_class_code;
    copy_cut(name, new_name, GROUP_NAME_LEN);
    copy_cut(short_text, new_short_text, GROUP_SHORT_TEXT_LEN);
    char joined[GROUP_NAME_LEN + 2 + 256];
    std::snprintf(joined, sizeof joined, "%s %s", name, text_basic.get_raw("DEFAULT", 1));
    // The display name is built from the name already cut to 30 characters, then cut again to 64.
    copy_cut(display_name, joined, GROUP_DISPLAY_NAME_LEN);
    std::memcpy(colour, new_colour, sizeof colour);
    founding_day = game_clock.day;
    // as_group_ai is virtual and would answer for the base class during construction, so the
    // starting cash is chosen here and not in the constructor.
    set_starting_cash(group_key(as_group_ai() ? "CASHAI" : "CASHSAND"));
    // The key is shared by all companies and read again at each init; the figure is this company's
    // own and starts equal to it.
    deftc_key = group_key("DEFTC");
    deftc_figure = deftc_key;
}

// Each entry leaves the list as it is freed, so a second call finds nothing to do.
void GroupBase::deinit() { free_supply_entries(); }

// ---- Firms

void GroupBase::add_firm(i16 occupier_id) {
    firms.append(&occupier_id);
    // Only the player's company counts its firms here; for a computer company this history is left
    // alone.
    if (as_group()) ++firm_count_history[FINANCE_CURRENT];
}

void GroupBase::remove_firm(i32 i) {
    // The range test comes before both steps, so a bad position cannot lower the firm count
    // without removing a firm.
    if (i < 1 || i > firms.count) return;
    firms.remove(i);
    if (as_group()) --firm_count_history[FINANCE_CURRENT];
}

i16 GroupBase::get_firm_id(i32 i) const { return list_id(firms, i); }

// ---- Booking

void GroupBase::recompute_margin() {
    const float income = income_history[FINANCE_CURRENT];
    // Write-offs and licences with interest are added back, so they do not lower the margin. With
    // income 1000 and expenses 800, of which 150 fall in those two categories, it is (1000 - 800 +
    // 150) / 1000 = 0.35, a fraction and not a percentage. No income gives 0 instead of a division
    // by 0.
    history.margin[FINANCE_CURRENT] =
        income == 0.0f ? 0.0f
                       : (income - expense_history[FINANCE_CURRENT] + month_totals[FINANCE_WRITE_OFFS] +
                          month_totals[FINANCE_LICENCES_INTEREST]) /
                             income;
}

void GroupBase::add_income(i32 category, float amount, bool repeat) {
    // Negative amounts are refused, not turned into an expense; the caller picks the method by
    // direction.
    if (!valid_category(category) || amount <= 0.0f) return;
    cash += amount;
    cash_flow_total += amount;
    net_flow_history[FINANCE_CURRENT] += amount;
    net_flow_history_2[FINANCE_CURRENT] += amount;
    income_history[FINANCE_CURRENT] += amount;
    month_totals[category] += amount;
    year_totals[category] += amount;
    category_history[category][FINANCE_CURRENT] += amount;
    balance[BALANCE_CASH] += amount;
    history.asset[FINANCE_CURRENT] += amount;
    // The amount has already been booked once for today. The table only remembers it for the
    // further days of a longer step.
    if (repeat) repeat_table[category] += amount;
    recompute_margin();
}

// Mirrors add_income: cash, flows and assets fall, while the expense history and category totals
// grow by the positive amount.
void GroupBase::add_expense(i32 category, float amount, bool repeat) {
    if (!valid_category(category) || amount <= 0.0f) return;
    cash -= amount;
    cash_flow_total -= amount;
    net_flow_history[FINANCE_CURRENT] -= amount;
    net_flow_history_2[FINANCE_CURRENT] -= amount;
    expense_history[FINANCE_CURRENT] += amount;
    month_totals[category] += amount;
    year_totals[category] += amount;
    category_history[category][FINANCE_CURRENT] += amount;
    balance[BALANCE_CASH] -= amount;
    history.asset[FINANCE_CURRENT] -= amount;
    if (repeat) repeat_table[category] += amount;
    recompute_margin();
}

// Leaves the net flow and income histories alone, so this money changes neither the margin nor
// get_profit_history. Negative amounts are accepted and lower the category's totals.
void GroupBase::add_direct_income(i32 category, float amount, bool repeat) {
    if (!valid_category(category) || amount == 0.0f) return;
    cash += amount;
    cash_flow_total += amount;
    month_totals[category] += amount;
    year_totals[category] += amount;
    category_history[category][FINANCE_CURRENT] += amount;
    balance[BALANCE_CASH] += amount;
    history.asset[FINANCE_CURRENT] += amount;
    if (repeat) repeat_table[category] += amount;
}

void GroupBase::add_balance_entry(i32 category, float amount, bool repeat) {
    if (!valid_balance(category)) return;
    balance[category] += amount;
    // Loans, category 5, lie above the asset range, so a change in debt alone does not move the
    // asset history.
    if (category < BALANCE_ASSET_COUNT) history.asset[FINANCE_CURRENT] += amount;
    if (category == BALANCE_CASH) cash += amount;
    if (repeat) balance_repeat_table[category] += amount;
}

void GroupBase::transfer_between_categories(i32 to, i32 from, float amount, bool repeat) {
    // Both categories are checked before either is booked, so half a transfer cannot happen.
    // Moving 5000 from cash to fixed assets lowers cash by 5000 and leaves the asset history where
    // it was.
    if (amount == 0.0f || !valid_balance(to) || !valid_balance(from)) return;
    add_balance_entry(from, -amount, repeat);
    add_balance_entry(to, amount, repeat);
}

// ---- Queries

float GroupBase::get_figure(FinancePeriod period, i32 category) const {
    if (!valid_category(category)) return 0.0f;
    switch (period) {
    case FinancePeriod::MONTH: return month_totals[category];
    case FinancePeriod::YEAR: return year_totals[category];
    case FinancePeriod::LAST_MONTH: return last_month_totals[category];
    case FinancePeriod::LAST_YEAR: return last_year_totals[category];
    }
    return 0.0f;
}

float GroupBase::get_expenses(FinancePeriod period) const {
    float sum = 0.0f;
    // The loop relies on the cost categories lying without a gap between food cost and other
    // income.
    for (i32 c = FINANCE_FOOD_COST; c < FINANCE_OTHER_INCOME; ++c) sum += get_figure(period, c);
    return sum;
}

float GroupBase::get_categories_1_2(FinancePeriod period) const {
    return get_figure(period, 1) + get_figure(period, 2);
}

float GroupBase::get_profit(FinancePeriod period) const {
    return get_income(period) - get_expenses(period) + get_other_income(period);
}

namespace {

// Last period's figure and this one's, weighted by how far the running
// period has come (`day`, at most `days`); this one's alone while the game
// is younger than one period.
float blend(float last, float now, i32 days, i32 day) {
    if (game_clock.day - game_clock.start_day < days) return now;
    // Without the cap, day 31 of a month or day 366 of a year would give last period a negative
    // weight. With last 3000, now 600 and day 10 of 30, the result is 3000 * 20 / 30 + 600 * 10 /
    // 30 = 2200.
    day = std::min(day, days);
    return last * float(days - day) / float(days) + now * float(day) / float(days);
}

}  // namespace

float GroupBase::blend_30(float last, float now) const { return blend(last, now, kBlendDays, game_clock.month_day); }

float GroupBase::blend_365(float last, float now) const {
    return blend(last, now, kYearDays, date_info.day_of_year(game_clock.year, game_clock.month, game_clock.month_day));
}

float GroupBase::get_30_day_income() const {
    return blend_30(get_income(FinancePeriod::LAST_MONTH), get_income(FinancePeriod::MONTH));
}
float GroupBase::get_30_day_expenses() const {
    return blend_30(get_expenses(FinancePeriod::LAST_MONTH), get_expenses(FinancePeriod::MONTH));
}
float GroupBase::get_30_day_other_income() const {
    return blend_30(get_other_income(FinancePeriod::LAST_MONTH), get_other_income(FinancePeriod::MONTH));
}
float GroupBase::get_365_day_income() const {
    return blend_365(get_income(FinancePeriod::LAST_YEAR), get_income(FinancePeriod::YEAR));
}
float GroupBase::get_365_day_expenses() const {
    return blend_365(get_expenses(FinancePeriod::LAST_YEAR), get_expenses(FinancePeriod::YEAR));
}
float GroupBase::get_365_day_other_income() const {
    return blend_365(get_other_income(FinancePeriod::LAST_YEAR), get_other_income(FinancePeriod::YEAR));
}

float GroupBase::get_income_history(i32 offset) const { return history_at(income_history, offset); }
float GroupBase::get_expense_history(i32 offset) const { return history_at(expense_history, offset); }
// Unlike get_profit, this leaves out other income, which add_direct_income keeps out of the income
// history.
float GroupBase::get_profit_history(i32 offset) const {
    return get_income_history(offset) - get_expense_history(offset);
}
float GroupBase::get_net_flow_history(i32 offset) const { return history_at(net_flow_history, offset); }

float GroupBase::sum_recent_months(i32 category, i32 n) const {
    if (!valid_category(category)) return 0.0f;
    // At most 119 closed months exist. For n = 3 the sum covers entries 116 to 118; 0 or a
    // negative n gives 0.
    n = std::clamp(n, 0, FINANCE_CURRENT);
    float sum = 0.0f;
    for (i32 i = FINANCE_CURRENT - n; i < FINANCE_CURRENT; ++i) sum += category_history[category][i];
    return sum;
}

float GroupBase::sum_recent_months_1_2(i32 n) const {
    return sum_recent_months(FINANCE_FOOD_COST, n) + sum_recent_months(FINANCE_BEVERAGE_COST, n);
}

float GroupBase::sum_recent_months_expenses(i32 n) const {
    float sum = 0.0f;
    for (i32 c = FINANCE_FOOD_COST; c < FINANCE_OTHER_INCOME; ++c) sum += sum_recent_months(c, n);
    return sum;
}

float GroupBase::get_balance(i32 category) const { return valid_balance(category) ? balance[category] : 0.0f; }

// Gross assets: the loan is not subtracted, though borrowed cash is included.
float GroupBase::get_total_assets() const {
    float sum = 0.0f;
    for (i32 c = 0; c < BALANCE_ASSET_COUNT; ++c) sum += balance[c];
    return sum;
}

// ---- Loans

namespace {

float clmult() {
    // Read at the first call and kept for the rest of the run, unlike the DEFTC key, which each
    // init reads again.
    static float value = group_key("CLMULT");
    return value;
}

}  // namespace

float GroupBase::get_credit_limit() const {
    const float loan = get_loan();
    // Borrowed cash raises the assets, so the loan is taken off again to keep it from backing more
    // credit. With assets 100000, loan 20000 and a multiplier of 0.5, the limit is 80000 * 0.5 -
    // 20000 = 20000. The result can be negative, which borrow handles.
    const float base = std::max(0.0f, get_total_assets() - loan);
    float limit = base * clmult() - loan;
    if (game_record.scenario_number != 0) limit += credit_allowance;
    return limit;
}

float GroupBase::borrow(float amount) {
    if (amount <= 0.0f) return 0.0f;
    // A limit below 0 (the loan is above what the assets carry) lends
    // nothing; cutting to it would turn the loan into a repayment that never
    // asked whether the cash is there.
    amount = std::min(amount, std::max(0.0f, get_credit_limit()));
    if (amount <= 0.0f) return 0.0f;
    add_balance_entry(BALANCE_CASH, amount, false);
    balance[BALANCE_LOANS] += amount;
    loan_history[FINANCE_CURRENT] += amount;
    // A new loan uses up the scenario's allowance, down to 0 at the lowest; repay does not restore
    // it.
    if (game_record.scenario_number != 0) credit_allowance = std::max(0.0f, credit_allowance - amount);
    return amount;
}

float GroupBase::repay(float amount) {
    if (amount <= 0.0f || cash <= 0.0f) return 0.0f;
    // The smallest of request, cash and loan is paid, so neither cash nor loan goes below 0: a
    // request of 5000 with cash 3000 and loan 4000 pays 3000. The return value tells the caller
    // what was really paid.
    amount = std::min(std::min(amount, cash), get_loan());
    if (amount <= 0.0f) return 0.0f;
    add_balance_entry(BALANCE_CASH, -amount, false);
    balance[BALANCE_LOANS] -= amount;
    loan_history[FINANCE_CURRENT] -= amount;
    return amount;
}

float GroupBase::get_interest() const {
    const float rate = game_record.scenario_number != 0 ? campaign_interest_rate : economy_index.rate;
    // A loan of 12000 at a rate of 6 gives 12000 * 6 / 1200 = 60.
    const float interest = get_loan() * rate / 1200.0f;
    // A rate that is no number books nothing: it would make the cash NaN
    // for good at the first day change.
    return std::isfinite(interest) ? interest : 0.0f;
}

// ---- Steps

void GroupBase::next_day(i32 n) {
    if (as_group()) {
        recipe_research.daily_step();
        if (recipe_research.spent != 0.0f) add_expense(FINANCE_RESEARCH, recipe_research.spent, false);
    }
    if (n > 1) {
        // The first day was booked when the entry was made, so only n - 1 days remain. A repeating
        // cost of 200 in a step of 7 days adds 1200 here, 1400 in all.
        const float times = float(n - 1);
        for (i32 c = 0; c < FINANCE_CATEGORY_COUNT; ++c) {
            const float amount = repeat_table[c] * times;
            if (repeat_table[c] == 0.0f) continue;
            // The tables hold amounts without a direction, so the category decides which way the
            // cash moves. Passing false for repeat keeps the replay from adding to the table it is
            // reading.
            if (c == FINANCE_SALES)
                add_income(c, amount, false);
            else if (c == FINANCE_OTHER_INCOME)
                add_direct_income(c, amount, false);
            else
                add_expense(c, amount, false);
        }
        // The ordinary booking methods do not write to this table, so replaying both tables does
        // not move the same cash twice.
        for (i32 c = 0; c < FINANCE_BALANCE_COUNT; ++c)
            if (balance_repeat_table[c] != 0.0f) add_balance_entry(c, balance_repeat_table[c] * times, false);
    }
    // Computed after the replay, so it counts repeated changes to the loan balance. It is booked
    // once per call, whatever n is.
    const float interest = get_interest();
    if (interest != 0.0f) add_expense(FINANCE_LICENCES_INTEREST, interest, false);
    // A repeat lasts for one step only; whatever should repeat again has to be booked with the
    // flag again.
    std::memset(repeat_table, 0, sizeof repeat_table);
    std::memset(balance_repeat_table, 0, sizeof balance_repeat_table);
}

// A byte-wise shift: the packed record leaves the arrays unaligned in a firm.
void MonthlyHistory::roll(bool carry_flows) {
    // A statistic added to the struct needs its own line here, or its months stay in place while
    // the others move. The first eleven always carry; the remaining nine follow the caller's
    // choice.
    FINANCE_SHIFT(overall_rating, true);
    FINANCE_SHIFT(food_rating, true);
    FINANCE_SHIFT(service_rating, true);
    FINANCE_SHIFT(environment_rating, true);
    FINANCE_SHIFT(price_rating, true);
    FINANCE_SHIFT(complaint_level, true);
    FINANCE_SHIFT(satisfaction, true);
    FINANCE_SHIFT(attraction, true);
    FINANCE_SHIFT(dining_seats, true);
    FINANCE_SHIFT(staff_count, true);
    FINANCE_SHIFT(asset, true);
    FINANCE_SHIFT(customers_served, carry_flows);
    FINANCE_SHIFT(dishes_ordered, carry_flows);
    FINANCE_SHIFT(beverages_ordered, carry_flows);
    FINANCE_SHIFT(average_bill, carry_flows);
    FINANCE_SHIFT(seat_occupancy, carry_flows);
    FINANCE_SHIFT(customers_per_seat, carry_flows);
    FINANCE_SHIFT(fulfilment, carry_flows);
    FINANCE_SHIFT(margin, carry_flows);
    FINANCE_SHIFT(hourly_profit, carry_flows);
}

void GroupBase::roll_month() {
    // The copy must come before the clearing, or last month would read as 0. The totals restart at
    // 0 for a computer company too, even where its histories carry.
    std::memcpy(last_month_totals, month_totals, sizeof month_totals);
    std::memset(month_totals, 0, sizeof month_totals);
    const bool carry = is_computer_run();
    // Levels carry into the new month; flows start at 0 for the player and
    // carry for a computer company, whose scripts write whole months.
    history.roll(carry);
    shift_history(franchise_count_history, true);
    shift_history(firm_count_history, true);
    shift_history(market_share_history, true);
    shift_history(loan_history, true);
    shift_history(further_history[0], true);
    shift_history(further_history[1], true);
    shift_history(income_history, carry);
    shift_history(expense_history, carry);
    shift_history(net_flow_history, carry);
    shift_history(net_flow_history_2, carry);
    for (auto& column : category_history) shift_history(column, carry);
}

void GroupBase::next_month() {
    roll_month();
    // This must follow the roll: the closed month now counts as last month and the new one stands
    // at 0. If last month brought 6000 and it is day 1, the blend is 5800, so the figure is 2900
    // plus the key. The floor matters when the key is negative.
    deftc_figure = std::max(0.0f, get_30_day_income() / 2.0f + deftc_key);
}

void GroupBase::next_year() {
    std::memcpy(last_year_totals, year_totals, sizeof year_totals);
    std::memset(year_totals, 0, sizeof year_totals);
}

// ---- Lists

void GroupBase::add_supplier(i16 id) { suppliers.append_unique(&id); }

bool GroupBase::has_supplier(i16 id) const { return list_has(suppliers, id); }

i16 GroupBase::get_supplier_id(i32 i) const { return list_id(suppliers, i); }

void GroupBase::add_supply_entry(i16 supplier_position, i16 ingredient_id, i16 value) {
    // A pair already listed keeps its old value and the new one is ignored; to change it, edit the
    // entry that get_supply_entry returns.
    if (find_supply_entry(supplier_position, ingredient_id)) return;
    auto* e = static_cast<GroupSupplyEntry*>(mem.alloc(i32(sizeof(GroupSupplyEntry)), "groupb.cpp", __LINE__));
    *e = {supplier_position, ingredient_id, value};
    supply_entries.append(&e);
}

i32 GroupBase::find_supply_entry(i16 supplier_position, i16 ingredient_id) const {
    // Returns a position counted from 1, so 0 can mean not found and the result also works as a
    // yes or no.
    for (i32 i = supply_entries.count; i >= 1; --i) {
        const GroupSupplyEntry* e = get_supply_entry(i);
        if (e->supplier_position == supplier_position && e->ingredient_id == ingredient_id) return i;
    }
    return 0;
}

GroupSupplyEntry* GroupBase::get_supply_entry(i32 i) const {
    if (i < 1 || i > supply_entries.count) return nullptr;
    // The list hands out the address of its slot, and the slot holds the pointer to the entry,
    // hence the double indirection.
    return *static_cast<GroupSupplyEntry**>(supply_entries.get(i));
}

void GroupBase::remove_supply_entry(i32 i) {
    // The pointer is fetched before the slot goes, since the list holds the only lasting reference
    // to the entry.
    GroupSupplyEntry* e = get_supply_entry(i);
    if (!e) return;
    MEM_DEL(e);
    supply_entries.remove(i);
}

void GroupBase::free_supply_entries() {
    // Going from the end keeps the positions still to be visited valid while entries are removed.
    for (i32 i = supply_entries.count; i >= 1; --i) remove_supply_entry(i);
}

void GroupBase::add_perform_group_type(i16 id) { perform_group_types.append_unique(&id); }

bool GroupBase::has_perform_group_type(i16 id) const { return list_has(perform_group_types, id); }

void GroupBase::add_furni_supplier(i16 id) { furni_suppliers.append_unique(&id); }

bool GroupBase::has_furni_supplier(i16 id) const { return list_has(furni_suppliers, id); }

i16 GroupBase::get_furni_supplier_id(i32 i) const { return list_id(furni_suppliers, i); }

// ---- Statistics

namespace {

Firm* company_firm(const GroupBase& g, i32 i) {
    Occupier* o = occupier_array.get_occupier(g.get_firm_id(i));
    // Null covers both an id with no occupier and an occupier that is not a firm; callers have to
    // test for it.
    return o ? o->as_firm() : nullptr;
}

}  // namespace

void GroupBase::refresh_firms() {
    // The update calls go through the company's first firm only, so nothing is refreshed when
    // position 1 holds no firm. The totals over all firms are stored before the last three calls,
    // which therefore run with the new sums in place.
    Firm* first = company_firm(*this, 1);
    if (!first) return;
    first->update_overall_rating();
    first->update_customer_attraction();
    first->record_satisfaction();
    i32 seats = 0, dishes = 0, beverages = 0;
    for (i32 i = 1; i <= firms.count; ++i)
        if (const Firm* f = company_firm(*this, i)) {
            seats += f->history.dining_seats[FINANCE_CURRENT];
            dishes += f->history.dishes_ordered[FINANCE_CURRENT];
            beverages += f->history.beverages_ordered[FINANCE_CURRENT];
        }
    history.dining_seats[FINANCE_CURRENT] = i16(seats);
    history.dishes_ordered[FINANCE_CURRENT] = i16(dishes);
    history.beverages_ordered[FINANCE_CURRENT] = i16(beverages);
    first->update_average_bill();
    first->update_customers_per_seat();
    first->update_fulfilment();
}

void GroupBase::sum_dishes_ordered() {
    i32 sum = 0;
    for (i32 i = 1; i <= firms.count; ++i)
        if (const Firm* f = company_firm(*this, i)) sum += f->history.dishes_ordered[FINANCE_CURRENT];
    history.dishes_ordered[FINANCE_CURRENT] = i16(sum);
}

void GroupBase::sum_beverages_ordered() {
    i32 sum = 0;
    for (i32 i = 1; i <= firms.count; ++i)
        if (const Firm* f = company_firm(*this, i)) sum += f->history.beverages_ordered[FINANCE_CURRENT];
    history.beverages_ordered[FINANCE_CURRENT] = i16(sum);
}

void GroupBase::sum_repeat_orders() {
    // Starting from 0 makes the sum repeatable; calling it again does not count a firm twice.
    repeat_orders = 0;
    for (i32 i = 1; i <= firms.count; ++i)
        if (const Firm* f = company_firm(*this, i)) repeat_orders += f->visit_counts.repeat_orders;
}

// The firms' shares summed, over the number of distinct cities they stand in.
float GroupBase::update_market_share() {
    constexpr i32 kCityScratch = 64;
    if (firms.count == 0) return 0.0f;
    i16 cities[kCityScratch];
    i32 city_count = 0;
    float sum = 0.0f;
    for (i32 i = 1; i <= firms.count; ++i) {
        const Firm* f = company_firm(*this, i);
        if (!f) continue;
        sum += f->market_share_history[FINANCE_CURRENT];
        // Only the filled part of the array is searched, as the rest is uninitialised. Firms with
        // shares 20 and 10 in one city and 30 in another give 60 over 2 cities, so 30.
        if (std::find(cities, cities + city_count, f->city) == cities + city_count && city_count < kCityScratch)
            cities[city_count++] = f->city;
    }
    // The city count stays 0 when none of the listed ids leads to a firm, and the test then avoids
    // dividing by 0.
    const float share = city_count ? sum / float(city_count) : 0.0f;
    market_share_history[FINANCE_CURRENT] = share;
    return share;
}

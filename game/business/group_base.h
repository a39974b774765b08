#pragma once
// A company: its name and colour, its cash and books, its loans, its monthly
// statistics and the lists of the firms, suppliers, performance groups and
// furniture suppliers it deals with. The player's company and the computer
// companies share all of it (group.h adds the kinds).
//
// The books: money is booked under one of 13 categories (0 sales and 12
// other income are income, the rest costs); each booking goes into this
// month's and this year's totals, the 120-month histories (entry 119 is the
// running month) and, for the company, the cash. A small balance of six
// categories (0 cash, 3 fixed assets, 5 loans) records property and loans.
// Category totals hold magnitudes; only the flows and the cash are signed.
//
// The fields between the virtual table and the lists keep the order and
// widths of the saved record, so they sit in one packed block.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"
#include "game/business/finance_category.h"

constexpr i32 FINANCE_BALANCE_COUNT = 6;
constexpr i32 FINANCE_HISTORY_MONTHS = 120;
constexpr i32 FINANCE_CURRENT = FINANCE_HISTORY_MONTHS - 1;
constexpr i32 BALANCE_CASH = 0;
constexpr i32 BALANCE_FIXED_ASSETS = 3;
constexpr i32 BALANCE_LOANS = 5;
// Balance categories 0..4 make up the assets.
constexpr i32 BALANCE_ASSET_COUNT = 5;

constexpr i32 GROUP_NAME_LEN = 30;
constexpr i32 GROUP_SHORT_TEXT_LEN = 16;
constexpr i32 GROUP_DISPLAY_NAME_LEN = 64;

constexpr u8 GROUP_CLASS_PLAYER = 1;
constexpr u8 GROUP_CLASS_AI = 3;

// The monthly statistics a firm, a franchise and a company each keep, one
// entry a month (entry 119 is the running month), in the order and widths
// of their saved records. The levels (ratings, seats, staff) carry into a
// new month; the flows (customers, orders, bills) start again at 0.
#pragma pack(push, 1)
struct MonthlyHistory {
    u8 overall_rating[FINANCE_HISTORY_MONTHS];
    float food_rating[FINANCE_HISTORY_MONTHS];
    float service_rating[FINANCE_HISTORY_MONTHS];
    u8 environment_rating[FINANCE_HISTORY_MONTHS];
    u8 price_rating[FINANCE_HISTORY_MONTHS];
    u8 complaint_level[FINANCE_HISTORY_MONTHS];
    float satisfaction[FINANCE_HISTORY_MONTHS];
    u8 attraction[FINANCE_HISTORY_MONTHS];
    i16 customers_served[FINANCE_HISTORY_MONTHS];
    i16 dining_seats[FINANCE_HISTORY_MONTHS];
    i16 dishes_ordered[FINANCE_HISTORY_MONTHS];
    i16 beverages_ordered[FINANCE_HISTORY_MONTHS];
    float average_bill[FINANCE_HISTORY_MONTHS];
    float seat_occupancy[FINANCE_HISTORY_MONTHS];
    float customers_per_seat[FINANCE_HISTORY_MONTHS];
    float fulfilment[FINANCE_HISTORY_MONTHS];
    i16 staff_count[FINANCE_HISTORY_MONTHS];
    float asset[FINANCE_HISTORY_MONTHS];
    float margin[FINANCE_HISTORY_MONTHS];
    float hourly_profit[FINANCE_HISTORY_MONTHS];

    // The month roll: every entry moves one month back; the levels carry
    // into the new month, the flows start at 0 unless `carry_flows` (a
    // computer company's scripts write whole months).
    void roll(bool carry_flows);
};
#pragma pack(pop)
// Five bytes, five 16-bit counts and ten floats a month.
static_assert(sizeof(MonthlyHistory) == 55 * FINANCE_HISTORY_MONTHS, "the monthly statistics' block");

class Group;
class GroupAI;

// The four periods of the category totals.
enum class FinancePeriod : u8 { MONTH, YEAR, LAST_MONTH, LAST_YEAR };

#pragma pack(push, 1)
struct GroupBaseRecord {
    i16 id;
    u8 class_code;
    char name[GROUP_NAME_LEN + 1];
    char short_text[GROUP_SHORT_TEXT_LEN + 1];
    char display_name[GROUP_DISPLAY_NAME_LEN + 1];
    i32 founding_day;
    u8 colour[4];  // red, green, blue, alpha
    MonthlyHistory history;
    i16 franchise_count_history[FINANCE_HISTORY_MONTHS];
    i16 firm_count_history[FINANCE_HISTORY_MONTHS];
    float market_share_history[FINANCE_HISTORY_MONTHS];
    float loan_history[FINANCE_HISTORY_MONTHS];
    float category_history[FINANCE_CATEGORY_COUNT][FINANCE_HISTORY_MONTHS];
    float credit_allowance;
    float campaign_interest_rate;
    float cash;
    float cash_flow_total;
    float net_flow_history[FINANCE_HISTORY_MONTHS];
    float net_flow_history_2[FINANCE_HISTORY_MONTHS];
    float income_history[FINANCE_HISTORY_MONTHS];
    float expense_history[FINANCE_HISTORY_MONTHS];
    float further_history[2][FINANCE_HISTORY_MONTHS];
    float month_totals[FINANCE_CATEGORY_COUNT];
    float year_totals[FINANCE_CATEGORY_COUNT];
    float last_month_totals[FINANCE_CATEGORY_COUNT];
    float last_year_totals[FINANCE_CATEGORY_COUNT];
    float balance[FINANCE_BALANCE_COUNT];
    float deftc_figure;
    float repeat_table[FINANCE_CATEGORY_COUNT];
    float balance_repeat_table[FINANCE_BALANCE_COUNT];
};
#pragma pack(pop)
static_assert(sizeof(GroupBaseRecord) == 17612, "the company's saved block is 17612 bytes");

// One ingredient supply choice of the supplier panel.
#pragma pack(push, 1)
struct GroupSupplyEntry {
    i16 supplier_position;
    i16 ingredient_id;
    i16 value;
};
#pragma pack(pop)
static_assert(sizeof(GroupSupplyEntry) == 6, "a supply entry is 6 bytes");

class GroupBase : public GroupBaseRecord {
public:
    GroupBase();
    virtual ~GroupBase();
    GroupBase(const GroupBase&) = delete;
    GroupBase& operator=(const GroupBase&) = delete;

    virtual void init_class_data() {}
    virtual void deinit_class_data() {}
    virtual void next_day(i32 n);
    virtual void next_month();
    virtual void next_year();
    virtual GroupAI* as_group_ai() { return nullptr; }
    virtual Group* as_group() { return nullptr; }

    // Name and short text are cut to their fields; the cash and the DEFTC
    // figure come from the game-play table's "GROUP" section.
    void init(u8 class_code, const char* name, const char* short_text, const u8 colour[4]);
    void deinit();

    // Firms, by occupier id.
    void add_firm(i16 occupier_id);
    void remove_firm(i32 i);
    i16 get_firm_id(i32 i) const;
    i32 firm_count() const { return firms.count; }

    // Cash alone, no booking.
    float get_cash() const { return cash; }
    void add_cash(float amount) { cash += amount; }
    // The money a company starts with: its cash and its cash balance alike,
    // so that the bank measures a loan against the money the company holds.
    void set_starting_cash(float amount) {
        balance[BALANCE_CASH] += amount - cash;
        cash = amount;
    }

    // Booking. A category outside 0..12 (balance outside 0..5) books
    // nothing, as do amounts of 0 and, for income and expenses, below 0.
    void add_income(i32 category, float amount, bool repeat);
    void add_expense(i32 category, float amount, bool repeat);
    void add_direct_income(i32 category, float amount, bool repeat);
    void transfer_between_categories(i32 to, i32 from, float amount, bool repeat);
    void add_balance_entry(i32 category, float amount, bool repeat);

    // Category totals of a period; 0 outside 0..12.
    float get_figure(FinancePeriod period, i32 category) const;
    float get_month_figure(i32 c) const { return get_figure(FinancePeriod::MONTH, c); }
    float get_year_figure(i32 c) const { return get_figure(FinancePeriod::YEAR, c); }
    float get_last_month_figure(i32 c) const { return get_figure(FinancePeriod::LAST_MONTH, c); }
    float get_last_year_figure(i32 c) const { return get_figure(FinancePeriod::LAST_YEAR, c); }
    float get_income(FinancePeriod period) const { return get_figure(period, FINANCE_SALES); }
    // Categories 1..11.
    float get_expenses(FinancePeriod period) const;
    float get_categories_1_2(FinancePeriod period) const;
    float get_other_income(FinancePeriod period) const { return get_figure(period, FINANCE_OTHER_INCOME); }
    // Sales less costs plus other income, as the top bar shows it.
    float get_profit(FinancePeriod period) const;

    // Last month and this month blended by the day of the month once 30
    // days of the game have passed, this month alone before.
    float get_30_day_income() const;
    float get_30_day_expenses() const;
    float get_30_day_other_income() const;
    float get_365_day_income() const;
    float get_365_day_expenses() const;
    float get_365_day_other_income() const;

    // Histories by offset from the running month (0 now, -1 the month
    // before); 0 beyond the 120 months.
    float get_income_history(i32 offset) const;
    float get_expense_history(i32 offset) const;
    float get_profit_history(i32 offset) const;
    float get_net_flow_history(i32 offset) const;
    // The n complete months before the running one.
    float sum_recent_months(i32 category, i32 n) const;
    float sum_recent_months_1_2(i32 n) const;
    float sum_recent_months_expenses(i32 n) const;

    float get_balance(i32 category) const;
    float get_total_assets() const;
    float get_margin() const { return history.margin[FINANCE_CURRENT]; }

    // Loans.
    float get_loan() const { return balance[BALANCE_LOANS]; }
    float get_credit_limit() const;
    float borrow(float amount);
    float repay(float amount);
    float get_interest() const;

    // Suppliers and the lists of what the company deals with; lookups
    // outside a list give nothing.
    void add_supplier(i16 id);
    bool has_supplier(i16 id) const;
    i16 get_supplier_id(i32 i) const;
    void add_supply_entry(i16 supplier_position, i16 ingredient_id, i16 value);
    i32 find_supply_entry(i16 supplier_position, i16 ingredient_id) const;
    GroupSupplyEntry* get_supply_entry(i32 i) const;
    void remove_supply_entry(i32 i);
    void free_supply_entries();
    void add_perform_group_type(i16 id);
    bool has_perform_group_type(i16 id) const;
    void add_furni_supplier(i16 id);
    bool has_furni_supplier(i16 id) const;
    i16 get_furni_supplier_id(i32 i) const;

    // Statistics over the firms.
    void refresh_firms();
    void sum_dishes_ordered();
    void sum_beverages_ordered();
    void sum_repeat_orders();
    float update_market_share();

    // The DEFTC key as read at the last company's creation, for the
    // monthly update of the figure.
    static float deftc_key;

    DynArray firms;
    // The firms' repeat orders of the day; summed again when a game is loaded.
    i32 repeat_orders = 0;
    DynArray suppliers;
    DynArray supply_entries;
    DynArray perform_group_types;
    DynArray furni_suppliers;

private:
    bool is_computer_run() { return as_group_ai() != nullptr; }
    void recompute_margin();
    float blend_30(float last, float now) const;
    float blend_365(float last, float now) const;
    void roll_month();
};

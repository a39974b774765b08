#pragma once
// A franchise: a chain of one company's restaurants that share a name, a
// customer attraction and the daily training and advertising budgets, and
// report together. It keeps its own books (finance_books.h) and the firms'
// monthly statistics summed or averaged over its members, and scores how
// evenly its members are rated (its consistency), which enters every
// member's overall rating. Franchises live in `franchise_array`, named by
// their 1-based slot; the members are occupier ids in joining order. The
// record up to the member list is saved byte for byte, so it is packed.
#include "engine/base/dyn_array.h"
#include "game/business/group_base.h"

class Firm;

constexpr i32 FRANCHISE_NAME_LEN = 64;

#pragma pack(push, 1)
struct FranchiseRecord {
    i16 id;
    i16 owner_group_id;
    float income_history[FINANCE_HISTORY_MONTHS];
    float expense_history[FINANCE_HISTORY_MONTHS];
    float month_totals[FINANCE_CATEGORY_COUNT];
    float year_totals[FINANCE_CATEGORY_COUNT];
    float last_month_totals[FINANCE_CATEGORY_COUNT];
    float last_year_totals[FINANCE_CATEGORY_COUNT];
    float balance[BALANCE_ASSET_COUNT];
    float today_bookings[FINANCE_CATEGORY_COUNT];  // the repeat table
    float today_balance[BALANCE_ASSET_COUNT];
    MonthlyHistory history;
    i16 member_count_history[FINANCE_HISTORY_MONTHS];
    i16 market_share_history[FINANCE_HISTORY_MONTHS];
    float category_history[FINANCE_CATEGORY_COUNT][FINANCE_HISTORY_MONTHS];
    float training_budget;
    float advert_budget;
    u8 setting_flags[2];
    u8 attraction;
    char name[FRANCHISE_NAME_LEN + 1];
};
#pragma pack(pop)
static_assert(sizeof(FranchiseRecord) == 14660, "the franchise's saved block is 14660 bytes");

class Franchise : public FranchiseRecord {
public:
    static constexpr i32 kMemberGrow = 10;

    Franchise();
    ~Franchise() { members.release(); }
    Franchise(const Franchise&) = delete;
    Franchise& operator=(const Franchise&) = delete;

    void init_from_firm(i16 occupier_id);
    void add_member(i16 occupier_id);
    void remove_member(i32 i);
    i32 member_count() const { return members.count; }
    i16 get_member_id(i32 i) const;
    // Nothing outside 1..count or for an occupier that is no firm.
    Firm* get_firm(i32 i) const;
    i16 owner_group_id_of_members() const;
    // Its last member's owner is a computer company; true when empty.
    bool is_computer_run() const;
    void set_name(const char* text);

    i32 update_consistency() const;
    void set_training_budget(float x);
    void set_advert_budget(float x);
    u8 get_customer_attraction() const { return attraction; }

    // The books (finance_books.h).
    void add_income(i32 category, float amount, bool repeat);
    void add_expense(i32 category, float amount, bool repeat);
    void add_to_category(i32 category, float amount, bool repeat);
    void add_balance(i32 category, float amount, bool repeat);
    void transfer_between_categories(i32 to, i32 from, float amount, bool repeat);

    // The current entries over the members.
    void sum_dining_seats();
    void sum_dishes_ordered();
    void sum_beverages_ordered();
    void sum_staff_count();
    void sum_customers_served();
    void sum_repeat_orders();
    float update_market_share();

    void next_day(i32 n);
    void next_month();
    void next_year();

    DynArray members;  // i16 occupier ids
    // The members' repeat orders of the day; summed again when a game is loaded.
    i32 repeat_orders = 0;

private:
    // After a firm joined: ratings and the shared figures are refreshed.
    void refresh_members();
};

class FranchiseArray {
public:
    static constexpr i32 kGrowStep = 20;

    FranchiseArray() { franchises.init(i32(sizeof(Franchise*)), kGrowStep, 0, 0); }
    ~FranchiseArray() { clear(); }
    FranchiseArray(const FranchiseArray&) = delete;
    FranchiseArray& operator=(const FranchiseArray&) = delete;

    // The new franchise's id, founded on the firm.
    i16 add(i16 first_occupier_id, i16 owner_group_id);
    void del(i32 id);
    void clear();
    // Null outside 1..count and for a freed slot.
    Franchise* get(i32 id) const;
    i32 count() const { return franchises.count; }

    void next_day(i32 n);
    void next_month();
    void next_year();

    DynArrayB franchises;
};

extern FranchiseArray franchise_array;

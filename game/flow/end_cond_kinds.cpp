// The goal table and what each goal measures: the value of a goal's
// statistic for the player's company or for one of its restaurants, whether
// the goal is reached, and the text that shows the value.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "engine/base/error.h"
#include "engine/base/misc.h"
#include "engine/base/text_format.h"
#include "game/business/firm.h"
#include "game/business/firm_array.h"
#include "game/business/group.h"
#include "game/city/occupier.h"
#include "game/city/occupier_array.h"
#include "game/res/end_cond_res.h"
#include "game/state/opinion_array.h"
#include "game/flow/game.h"
#include "game/state/pop_rank.h"
#include "game/res/award_res.h"
#include "game/res/name_tables.h"
#include "game/res/staff_res.h"
#include "game/units/unit_array.h"
#include "game/units/unit_classes.h"

namespace {

// The fields lie at fixed offsets in a record of kSourceSize bytes. The name starts at 30 and is
// 50 wide, so it ends at 80, where the value format begins; the second target starts at 242 and is
// 12 wide, which ends exactly at 254. A change to one width has to be carried through to the
// offsets after it.
constexpr i32 kKindWidth = 30, kNameAt = 30, kNameWidth = 50, kFormatAt = 80, kFormatWidth = 50;
constexpr i32 kTargetMinAt = 230, kTargetMaxAt = 242, kTargetWidth = 12, kSourceSize = 254;
// The range a random goal's bonus is drawn from, whatever its kind.
constexpr float kMinBonus = 5.0f, kMaxBonus = 20.0f;

// The position in this list is the kind's number less one: "Game Score" is kind 1 and "Custom
// Condition" is kind 26. The order must therefore follow the END_COND constants, and the spelling
// must match the table's text exactly.
constexpr const char* kKindNames[END_COND_KIND_COUNT] = {
    "Game Score",
    "Average Satisfaction",
    "Star Status",
    "Average Rating",
    "Food Rating",
    "Service Rating",
    "Environment Rating",
    "Monthly Revenue",
    "Monthly Profit",
    "Number of Restaurants",
    "Number of Employees",
    "Number of Seats",
    "Average Seat Occupancy",
    "Operating Profit Margin",
    "Market Share",
    "Awards",
    "Number of Customers",
    "Average Spending per Customer",
    "Courses Served On Time",
    "Average Profit per Customer",
    "Number of Complaints",
    "100% Customer Satisfaction",
    "Tovald's Star Chef Ranking",
    "Tovald's Celebrity Rating",
    "Cooking Competition",
    "Custom Condition",
};

// Turns the kind's text into its number once, at load, so that the rest of the code compares
// numbers only. A text that is not in kKindNames gives kind 0, and goals of such a row measure 0.
void read_row(void* record, const char* src, i32 n) {
    ECondInfo& row = *static_cast<ECondInfo*>(record);
    char kind[kKindWidth + 1];
    TableReader::text_field(kind, src, 0, kKindWidth);
    row.kind = ECondRes::kind_of_name(kind);
    row.number = u8(n);
    TableReader::shown_text_field(row.name, src, kNameAt, kNameWidth);
    TableReader::shown_text_field(row.value_format, src, kFormatAt, kFormatWidth);
    row.target_min = TableReader::float_field(src, kTargetMinAt, kTargetWidth);
    row.target_max = TableReader::float_field(src, kTargetMaxAt, kTargetWidth);
}

// Kinds whose goal is met at or below the target.
bool compares_downward(u8 kind) { return kind == END_COND_COMPLAINTS || kind == END_COND_STAR_CHEF_RANK; }

// The placeholder code of argument 1 in a value format ("%1d", "%1,2f" ...);
// 0 when the format has none.
char first_argument_code(const char* format) {
    // "%1d" gives 'd' and "%1,2f" gives 'f', because the comma and the digits after it are stepped
    // over. Placeholders for other arguments are passed by.
    for (const char* p = format; *p; ++p) {
        if (p[0] != '%') continue;
        // A doubled percent sign is literal text. Both characters are skipped, or the second one
        // in "%%1d" would be taken for the start of a placeholder.
        if (p[1] == '%') {
            ++p;
            continue;
        }
        if (p[1] != '1') continue;
        const char* c = p + 2;
        if (*c == ',') {
            ++c;
            while (*c >= '0' && *c <= '9') ++c;
        }
        // A format that breaks off here yields its terminator, which callers see as no placeholder
        // at all.
        return *c;
    }
    return 0;
}

}  // namespace

// Drops what an earlier load left behind before it reads the table again.
void ECondRes::load() {
    deinit();
    load_records("ECOND", kSourceSize, read_row);
    // Lowering the count makes kind_of_row answer 0 for the rows beyond the limit, so goals cannot
    // reach them.
    if (count > kMaxRows) {
        error.message("The ECOND table has %d rows; goals can name the first %d.", count, kMaxRows);
        count = kMaxRows;
    }
    loaded = 1;
}

// Kinds count from 1, which leaves 0 free to mean an unknown or missing name.
u8 ECondRes::kind_of_name(const char* name) {
    if (!name) return 0;
    for (i32 k = 0; k < END_COND_KIND_COUNT; ++k)
        if (std::strcmp(kKindNames[k], name) == 0) return u8(k + 1);
    return 0;
}

i32 ECondRes::find_by_name(const char* name) const { return find_text(name, offsetof(ECondInfo, name), false); }

// The range check for goal rows. An answer other than 0 proves that the row exists, and
// current_value and format_value rely on this when they use get(row) without a test of their own.
u8 ECondRes::kind_of_row(i32 row) const { return row >= 1 && row <= count ? get(row)->kind : 0; }

static_assert(std::is_trivially_copyable_v<EndCond>, "EndCond is cleared byte by byte");
void EndCond::clear() { std::memset(this, 0, sizeof *this); }

void EndCond::set(u8 new_row, float new_target, i32 new_parameter, float new_bonus, i16 new_firm_number) {
    row = new_row;
    target = new_target;
    parameter = new_parameter;
    bonus = new_bonus;
    firm_number = new_firm_number;
}

// Draws a target from the row's range and a bonus from the common range. Parameter and firm number
// stay 0 from the clearing, so the goal is about the whole company. A row outside the table keeps
// target 0 but still gets a bonus.
void EndCond::init_random(u8 new_row) {
    clear();
    row = new_row;
    if (row >= 1 && row <= end_cond_res.count) {
        const ECondInfo* info = end_cond_res.get(row);
        target = misc.random_float(info->target_min, info->target_max);
    }
    bonus = misc.random_float(kMinBonus, kMaxBonus);
}

namespace {

// The firm of a goal's firm-name number, searched from the last firm.
Firm* goal_firm(i16 firm_number) {
    // This goes through the firms of all owners, not just the player's. If two share the name
    // number, the one with the higher index is taken.
    for (i32 i = firm_array.count(); i >= 1; --i)
        if (Firm* f = firm_array.get(i); f && f->rest_name_id == firm_number) return f;
    return nullptr;
}

// The mean of a firm figure over the company's firms; 0 without firms.
template <class Figure>
float company_mean(const GroupBase& company, Figure figure) {
    if (company.firm_count() == 0) return 0.0f;
    float sum = 0.0f;
    for (i32 i = 1; i <= company.firm_count(); ++i)
        if (const Firm* f = occupier_array.get_firm(company.get_firm_id(i))) sum += figure(*f);
    return sum / float(company.firm_count());
}

// Needs no special case for a company without firms: the loop does not run and the sum stays 0.
template <class Figure>
float company_sum(const GroupBase& company, Figure figure) {
    float sum = 0.0f;
    for (i32 i = 1; i <= company.firm_count(); ++i)
        if (const Firm* f = occupier_array.get_firm(company.get_firm_id(i))) sum += figure(*f);
    return sum;
}

// Divides a rating into stars: 70 points are 3.5 stars.
constexpr float kStarPoints = 20.0f;
constexpr i32 kChairClass = 3;
constexpr i32 kCustomerUnitType = 1;

// Counts each unit that is not a customer as staff. The result is a float so that company_sum can
// take the function as its figure.
float firm_staff(const Firm& f) {
    i32 staff = 0;
    for (i32 i = f.unit_count(); i >= 1; --i)
        if (const Unit* unit = unit_array.get(f.get_unit_id(i)); unit && unit->unit_type != kCustomerUnitType) ++staff;
    return float(staff);
}

// The story's star chef: its rank among chefs (kind 23) or its celebrity
// in stars (kind 24), by the first unit from the last that holds its staff
// record; 0 when none does.
constexpr const char* kStarChefFirstName = "Tovald";
constexpr const char* kStarChefLastName = "Dulvane";
constexpr float kCelebrityPerStar = 20.0f;

// Neither the company nor a goal's firm plays a part here: the chef is looked for among all units,
// whoever employs him.
float star_chef_value(i32 kind) {
    const i32 staff = staff_res.find_by_name(i16(unit_name_res.find_name(kStarChefFirstName)),
                                             i16(unit_name_res.find_name(kStarChefLastName)));
    if (!staff) return 0.0f;
    for (i32 id = unit_array.size(); id >= 1; --id) {
        Unit* unit = unit_array.get(id);
        UnitStaff* member = unit ? unit->as_staff() : nullptr;
        if (!member || member->staff_id != staff) continue;
        if (kind == END_COND_STAR_CHEF_RANK) return float(pop_rank.chef_rank(unit->id));
        // A unit with the right staff record that is not a chef does not end the search for the
        // celebrity. A fame of 90 gives 4.5.
        if (const UnitChef* chef = unit->as_chef()) return float(chef->fame) / kCelebrityPerStar;
    }
    return 0.0f;
}

// The month's result of the finance figures of the current or last month.
template <class Books>
float month_result(const Books& b, bool last) {
    // Adds up the categories from food cost up to, but not including, other income; that one is
    // added to the result separately below.
    float expenses = 0.0f;
    for (i32 c = FINANCE_FOOD_COST; c < FINANCE_OTHER_INCOME; ++c)
        expenses += last ? b.last_month_totals[c] : b.month_totals[c];
    auto at = [&](i32 c) { return last ? float(b.last_month_totals[c]) : float(b.month_totals[c]); };
    // Cost of sales is taken off both the sales and the expenses, so it cancels out apart from
    // rounding. With sales of 1000, expenses of 700 that include 300 cost of sales, and other
    // income of 50, the result is (1000 - 300) - (700 - 300) + 50 = 350.
    const float cost_of_sales = at(1) + at(2);
    return (at(FINANCE_SALES) - cost_of_sales) - (expenses - cost_of_sales) + at(FINANCE_OTHER_INCOME);
}

}  // namespace

// Settles the value in stages, and their order matters: first rows without a kind and missing
// restaurants, then the kinds that need no company, then the two kinds that are company-wide in
// any case, then the goal's own restaurant, and last the company as a whole.
float EndCond::current_value(i32 month) const {
    const u8 kind = end_cond_res.kind_of_row(row);
    if (kind == 0) return 0.0f;
    const Firm* firm = nullptr;
    if (firm_number != 0) {
        firm = goal_firm(firm_number);
        // A goal about a restaurant that does not exist measures 0.
        if (!firm) return 0.0f;
    }
    switch (kind) {
    // This can lead back here, because the score includes the bonuses of reached goals and asks
    // each goal with a bonus. The guard in reputation_value ends the circle.
    case END_COND_GAME_SCORE: return game.reputation_value(0, true, month == END_COND_LAST_MONTH ? u16(1) : u16(0));
    case END_COND_COOKING_COMPETITION: {
        // Holding the award named after the row with any level up to the
        // target reaches the goal.
        const char* name = end_cond_res.get(row)->name;
        // With a target of 3 the row's name is tried with 3, 2 and 1 appended. A hit returns the
        // target itself, which is just enough for is_reached; the level actually held does not
        // show in the value.
        for (i32 n = i32(target); n >= 1; --n) {
            char award[80];
            std::snprintf(award, sizeof award, "%s%d", name, n);
            if (award_array.find(award)) return target;
        }
        return 0.0f;
    }
    case END_COND_AWARDS:
    case END_COND_CUSTOM: return 0.0f;
    default: break;
    }
    const GroupBase* company = group_array.player();
    if (!company) return 0.0f;
    // Any month other than last month is treated as the current one. The histories are indexed
    // with m, while get_star_rating wants a distance back from the current month, which is 0 for
    // this month.
    const i32 m = month == END_COND_LAST_MONTH ? END_COND_LAST_MONTH : END_COND_THIS_MONTH;
    const i32 months_back = END_COND_THIS_MONTH - m;
    constexpr float kPercent = 100.0f;
    // Stands ahead of the restaurant branch, so a goal that names a restaurant still gets the
    // company's mean. The number of restaurants below works the same way.
    if (kind == END_COND_AVERAGE_RATING)
        return company_mean(*company, [m](const Firm& f) { return float(f.history.overall_rating[m]); }) / kStarPoints;
    if (kind == END_COND_RESTAURANTS) return float(company->firm_count());
    // Every case in this branch returns, so the second switch is reached only by goals without a
    // restaurant.
    if (firm) {
        switch (kind) {
        case END_COND_AVERAGE_SATISFACTION: return firm->history.satisfaction[m];
        case END_COND_STAR_STATUS: return firm->get_star_rating(months_back);
        // The food, service and environment ratings are single current figures without a history,
        // so the month asked for makes no difference to them.
        case END_COND_FOOD_RATING: return firm->food_rating / kStarPoints;
        case END_COND_SERVICE_RATING: return firm->service_rating / kStarPoints;
        case END_COND_ENVIRONMENT_RATING: return float(firm->environment_rating) / kStarPoints;
        case END_COND_MONTHLY_REVENUE: return firm->income_history[m];
        case END_COND_MONTHLY_PROFIT: return month_result(*firm, m == END_COND_LAST_MONTH);
        case END_COND_EMPLOYEES: return firm_staff(*firm);
        case END_COND_SEATS: return float(firm->count_items(kChairClass, 0));
        // Shares are kept as fractions and shown as percentages: 0.75 becomes 75. Targets for
        // these kinds must be given in percent too.
        case END_COND_SEAT_OCCUPANCY: return firm->history.seat_occupancy[m] * kPercent;
        case END_COND_PROFIT_MARGIN: return firm->history.margin[m] * kPercent;
        case END_COND_MARKET_SHARE: return firm->market_share_history[m] * kPercent;
        case END_COND_CUSTOMERS: return float(firm->history.customers_served[m]);
        case END_COND_SPENDING_PER_CUSTOMER: return firm->history.average_bill[m];
        case END_COND_COURSES_ON_TIME: return firm->history.fulfilment[m] * kPercent;
        case END_COND_PROFIT_PER_CUSTOMER: return firm->history.hourly_profit[m];
        case END_COND_COMPLAINTS: return firm->complaint_level;
        case END_COND_FULLY_SATISFIED: return float(firm->perfect_visits);
        case END_COND_STAR_CHEF_RANK:
        case END_COND_STAR_CHEF_CELEBRITY: return star_chef_value(kind);
        default: return 0.0f;
        }
    }
    switch (kind) {
    case END_COND_AVERAGE_SATISFACTION: return company->history.satisfaction[m];
    // The company has the stars of its weakest restaurant: ratings of 4, 2.5 and 3 give 2.5.
    case END_COND_STAR_STATUS: {
        if (company->firm_count() == 0) return 0.0f;
        float lowest = 0.0f;
        bool first = true;
        for (i32 i = 1; i <= company->firm_count(); ++i)
            if (const Firm* f = occupier_array.get_firm(company->get_firm_id(i))) {
                const float stars = f->get_star_rating(months_back);
                // The first restaurant found sets the minimum. Without the flag the starting 0
                // would win over every positive rating.
                lowest = first || stars < lowest ? stars : lowest;
                first = false;
            }
        return lowest;
    }
    case END_COND_FOOD_RATING:
        return company_mean(*company, [](const Firm& f) { return float(f.food_rating); }) / kStarPoints;
    case END_COND_SERVICE_RATING:
        return company_mean(*company, [](const Firm& f) { return float(f.service_rating); }) / kStarPoints;
    case END_COND_ENVIRONMENT_RATING:
        return company_mean(*company, [](const Firm& f) { return float(f.environment_rating); }) / kStarPoints;
    case END_COND_MONTHLY_REVENUE: return company->income_history[m];
    case END_COND_MONTHLY_PROFIT: return month_result(*company, m == END_COND_LAST_MONTH);
    case END_COND_EMPLOYEES: return company_sum(*company, firm_staff);
    case END_COND_SEATS:
        return company_sum(*company, [](const Firm& f) { return float(f.count_items(kChairClass, 0)); });
    case END_COND_SEAT_OCCUPANCY: return company->history.seat_occupancy[m] * kPercent;
    case END_COND_PROFIT_MARGIN: return company->history.margin[m] * kPercent;
    case END_COND_MARKET_SHARE: return company->market_share_history[m] * kPercent;
    case END_COND_CUSTOMERS: return float(company->history.customers_served[m]);
    case END_COND_SPENDING_PER_CUSTOMER: return company->history.average_bill[m];
    case END_COND_COURSES_ON_TIME: return company->history.fulfilment[m] * kPercent;
    case END_COND_PROFIT_PER_CUSTOMER: return company->history.hourly_profit[m];
    // Gathers the visits from all firms not owned by a computer player instead of from the
    // company's own list, and for either month.
    case END_COND_FULLY_SATISFIED: {
        float sum = 0.0f;
        for (i32 i = 1; i <= firm_array.count(); ++i)
            if (const Firm* f = firm_array.get(i); f && !f->is_ai_owned()) sum += float(f->perfect_visits);
        return sum;
    }
    case END_COND_STAR_CHEF_RANK:
    case END_COND_STAR_CHEF_CELEBRITY: return star_chef_value(kind);
    // For the company this is the number of live opinions, whereas a single restaurant uses its
    // complaint level. A target therefore means different things in the two cases.
    case END_COND_COMPLAINTS: return float(opinion_array.live_count());
    default: return 0.0f;
    }
}

// Meeting the target exactly counts in both directions. With a target of 5, complaints of 5 or 3
// reach the goal and 6 do not; for a kind that compares upward, 5 or 6 reach it and 3 does not.
bool EndCond::is_reached(i32 month) const {
    const float value = current_value(month);
    return compares_downward(end_cond_res.kind_of_row(row)) ? target >= value : value >= target;
}

// Gives null for a row without a kind, so callers must test the result before showing it.
const char* EndCond::format_value(i32 month) const {
    if (end_cond_res.kind_of_row(row) == 0) return nullptr;
    const char* format = end_cond_res.get(row)->value_format;
    const float value = current_value(month);
    // The value goes in as the kind of argument its placeholder reads, so a
    // format from the table never makes the formatter read what it was not
    // given.
    // A damaged table's format may also ask for arguments beyond the one
    // given: those show nothing.
    switch (first_argument_code(format)) {
    case 'f': return format_given_args(format, 1, double(value));
    // A text placeholder needs a string, so the number is written out first.
    case 's': return format_given_args(format, 1, format_float_text(double(value), 1));
    case 0: return format_given_args(format, 0);
    // The remaining codes take a whole number, and the conversion cuts off the fraction: 7.9 shows
    // as 7.
    default: return format_given_args(format, 1, i32(value));
    }
}

// Franchises and the franchise array: founding, members, the shared
// budgets, the consistency score, the figures summed over the members and
// the day, month and year steps.
#include "game/business/franchise.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/mem.h"
#include "game/business/finance_books.h"
#include "game/business/firm.h"
#include "game/business/group.h"
#include "game/city/occupier.h"
#include "game/city/occupier_array.h"

namespace {

// Keeps a chain's own figures beside those of its member firms. Members are stored as occupier ids
// and looked up at each use, so the loops have to allow for an id that yields no firm. Figures
// flow up, as sums over the members written into the current history entry, while budgets flow
// down from the franchise to the firms. Bookings and the rolling of periods are left to
// finance_books, and the array passes the date steps on to its franchises and keeps the owning
// company's franchise count in step.
constexpr i32 kConsistencyTop = 100;
constexpr i32 kRatingsScored = 3;
// Scratch room for the distinct cities of the members' market share.
constexpr i32 kCityScratch = 64;

}  // namespace

Franchise::Franchise() {
    // The cast limits the clearing to the plain saved record; the member list lies outside it and
    // is set up separately.
    std::memset(static_cast<FranchiseRecord*>(this), 0, sizeof(FranchiseRecord));
    members.init(i32(sizeof(i16)), kMemberGrow, 0);
}

void Franchise::init_from_firm(i16 occupier_id) {
    Occupier* o = occupier_array.get_occupier(occupier_id);
    Firm* firm = o ? o->as_firm() : nullptr;
    if (!firm) return;
    // The sum is cut to a whole number, not rounded: 60 with a bonus of 7.8 gives 67.
    attraction = u8(i32(float(firm->attraction) + firm->level_attraction_bonus));
    set_name(firm->get_name());
    setting_flags[0] = setting_flags[1] = 1;
    // The firm is given this franchise's id, so the id must be set before this method runs.
    firm->set_franchise(id);
}

// A longer name is cut to 64 characters and still terminated; null gives an empty name.
void Franchise::set_name(const char* text) { std::snprintf(name, sizeof name, "%s", text ? text : ""); }

void Franchise::add_member(i16 occupier_id) {
    members.append(&occupier_id);
    ++member_count_history[FINANCE_CURRENT];
    // Runs after the append so that the newcomer is part of the ratings and sums. The budgets are
    // not handed to it here.
    refresh_members();
}

// Takes a position in the list, not an occupier id. The sums and ratings are not refreshed, and
// the firm itself is not told.
void Franchise::remove_member(i32 i) {
    if (i < 1 || i > members.count) return;
    members.remove(i);
    --member_count_history[FINANCE_CURRENT];
}

i16 Franchise::get_member_id(i32 i) const {
    const void* p = i >= 1 && i <= members.count ? members.get(i) : nullptr;
    return p ? *static_cast<const i16*>(p) : 0;
}

Firm* Franchise::get_firm(i32 i) const {
    Occupier* o = occupier_array.get_occupier(get_member_id(i));
    return o ? o->as_firm() : nullptr;
}

i16 Franchise::owner_group_id_of_members() const {
    const Firm* first = get_firm(1);
    return first ? first->group_id : 0;
}

// A last member that no longer resolves to a firm also counts as computer-run.
bool Franchise::is_computer_run() const {
    const Firm* last = get_firm(members.count);
    return !last || last->is_ai_owned();
}

// Every member's rating is brought up to date first; the remaining firm updates are asked of the
// first member only. Staff count, customers served and repeat orders are not summed here.
void Franchise::refresh_members() {
    for (i32 i = 1; i <= members.count; ++i)
        if (Firm* f = get_firm(i)) f->update_overall_rating();
    Firm* first = get_firm(1);
    if (!first) return;
    first->update_customer_attraction();
    first->record_satisfaction();
    sum_dining_seats();
    sum_dishes_ordered();
    sum_beverages_ordered();
    first->update_average_bill();
    first->update_customers_per_seat();
    first->update_fulfilment();
}

// For each of the food, service and environment ratings: 100 less twice the
// mean absolute deviation less the spread below the mean.
i32 Franchise::update_consistency() const {
    const i32 n = members.count;
    if (n == 0) return kConsistencyTop;
    i32 sum_scores = 0;
    for (i32 rating = 0; rating < kRatingsScored; ++rating) {
        auto value = [&](i32 i) -> float {
            const Firm* f = get_firm(i);
            // A member without a firm scores 0 yet still counts in n, so it pulls the mean down.
            if (!f) return 0.0f;
            return rating == 0 ? f->food_rating : rating == 1 ? f->service_rating : float(f->environment_rating);
        };
        float mean = 0.0f, low = 0.0f;
        for (i32 i = 1; i <= n; ++i) {
            const float v = value(i);
            mean += v;
            // The first member seeds the minimum; starting from 0 would keep it at 0 for all
            // positive ratings.
            low = i == 1 ? v : std::min(low, v);
        }
        mean /= float(n);
        float deviation = 0.0f;
        for (i32 i = 1; i <= n; ++i) deviation += std::fabs(value(i) - mean);
        deviation /= float(n);
        // Ratings of 80 and 60 have mean 70, deviation 10 and lowest value 10 below the mean,
        // giving 100 - 20 - 10 = 70. Ratings of 100 and 0 would come to -50 and are held at 0, so
        // one uneven rating costs at most a third of the total.
        sum_scores += std::clamp(i32(100.0f - 2.0f * deviation - (mean - low)), 0, kConsistencyTop);
    }
    // Whole-number division: scores of 70, 100 and 95 sum to 265 and give 88.
    return std::clamp(sum_scores / kRatingsScored, 0, kConsistencyTop);
}

void Franchise::set_training_budget(float x) {
    training_budget = x;
    for (i32 i = 1; i <= members.count; ++i)
        if (Firm* f = get_firm(i)) f->set_training_budget(x);
}

void Franchise::set_advert_budget(float x) {
    advert_budget = x;
    for (i32 i = 1; i <= members.count; ++i)
        if (Firm* f = get_firm(i)) f->set_advert_budget(x);
}

// ---- books

void Franchise::add_income(i32 c, float amount, bool repeat) {
    finance_books::add_flow(*this, finance_books::INCOME, c, amount, repeat);
}
void Franchise::add_expense(i32 c, float amount, bool repeat) {
    finance_books::add_flow(*this, finance_books::EXPENSE, c, amount, repeat);
}
void Franchise::add_to_category(i32 c, float amount, bool repeat) {
    finance_books::add_to_category(*this, c, amount, repeat);
}
void Franchise::add_balance(i32 c, float amount, bool repeat) { finance_books::add_balance(*this, c, amount, repeat); }
// The destination comes first in the argument list. The two bookings cancel out, so the sum over
// the balance categories stays the same.
void Franchise::transfer_between_categories(i32 to, i32 from, float amount, bool repeat) {
    if (amount == 0.0f) return;
    add_balance(from, -amount, repeat);
    add_balance(to, amount, repeat);
}

// ---- figures over the members

namespace {

// Adds in 32 bits and narrows only at the end, so the total must not exceed 32767 to fit the
// history entry.
template <class Get>
i16 sum_members(const Franchise& fr, Get get) {
    i32 sum = 0;
    for (i32 i = 1; i <= fr.member_count(); ++i)
        if (const Firm* f = fr.get_firm(i)) sum += get(*f);
    return i16(sum);
}

}  // namespace

void Franchise::sum_dining_seats() {
    history.dining_seats[FINANCE_CURRENT] =
        sum_members(*this, [](const Firm& f) { return f.history.dining_seats[FINANCE_CURRENT]; });
}
void Franchise::sum_dishes_ordered() {
    history.dishes_ordered[FINANCE_CURRENT] =
        sum_members(*this, [](const Firm& f) { return f.history.dishes_ordered[FINANCE_CURRENT]; });
}
void Franchise::sum_beverages_ordered() {
    history.beverages_ordered[FINANCE_CURRENT] =
        sum_members(*this, [](const Firm& f) { return f.history.beverages_ordered[FINANCE_CURRENT]; });
}
void Franchise::sum_staff_count() {
    history.staff_count[FINANCE_CURRENT] =
        sum_members(*this, [](const Firm& f) { return f.history.staff_count[FINANCE_CURRENT]; });
}
// Has its own loop because the total is a 32-bit field, not a history entry.
void Franchise::sum_repeat_orders() {
    repeat_orders = 0;
    for (i32 i = 1; i <= member_count(); ++i)
        if (const Firm* f = get_firm(i)) repeat_orders += f->visit_counts.repeat_orders;
}
void Franchise::sum_customers_served() {
    history.customers_served[FINANCE_CURRENT] =
        sum_members(*this, [](const Firm& f) { return f.history.customers_served[FINANCE_CURRENT]; });
}

// The members' shares summed, over the number of distinct cities they stand
// in.
float Franchise::update_market_share() {
    // Returns before the history is written, so an empty franchise keeps its last recorded share.
    if (members.count == 0) return 0.0f;
    i16 cities[kCityScratch];
    i32 city_count = 0;
    float sum = 0.0f;
    for (i32 i = 1; i <= members.count; ++i) {
        const Firm* f = get_firm(i);
        if (!f) continue;
        sum += f->market_share_history[FINANCE_CURRENT];
        // A city is added only when not yet found, and the bound keeps the write inside the
        // scratch array.
        if (std::find(cities, cities + city_count, f->city) == cities + city_count && city_count < kCityScratch)
            cities[city_count++] = f->city;
    }
    // Shares of 12 and 8 in one city and 5 in another make 25 over 2 cities, so 12.5 is returned
    // while the history keeps 12.
    const float share = city_count ? sum / float(city_count) : 0.0f;
    market_share_history[FINANCE_CURRENT] = i16(share);
    return share;
}

// ---- date steps

void Franchise::next_day(i32 n) { finance_books::repeat_day(*this, n); }

void Franchise::next_month() {
    const bool computer = is_computer_run();
    finance_books::roll_month(*this, computer);
    FINANCE_SHIFT(member_count_history, true);
}

void Franchise::next_year() { finance_books::roll_year(*this); }

// ---- FranchiseArray

i16 FranchiseArray::add(i16 first_occupier_id, i16 owner_group_id) {
    Franchise* fr = mem_new<Franchise>("franchia.cpp", __LINE__);
    fr->id = i16(franchises.add(&fr));
    fr->owner_group_id = owner_group_id;
    // Id and owner are already set, as the firm is given the id in this call. If the occupier is
    // no firm, the franchise still exists, with an empty name and zero attraction.
    fr->init_from_firm(first_occupier_id);
    if (GroupBase* g = group_array.get(owner_group_id); g && g->as_group())
        ++g->franchise_count_history[FINANCE_CURRENT];
    return fr->id;
}

// Member firms are not told, so whoever deletes a franchise must see to their link to it.
void FranchiseArray::del(i32 id) {
    Franchise* fr = get(id);
    if (!fr) return;
    if (GroupBase* g = group_array.get(fr->owner_group_id); g && g->as_group())
        --g->franchise_count_history[FINANCE_CURRENT];
    // The slot is emptied before the record is freed, so get cannot hand out a dead pointer.
    franchises.remove(id);
    mem_delete(fr, "franchia.cpp", __LINE__);
}

void FranchiseArray::clear() {
    // Going through del lowers the owners' counts too, so group_array must still be usable here,
    // also when the destructor calls this.
    for (i32 id = franchises.count; id >= 1; --id) del(id);
    franchises.clear(true);
}

Franchise* FranchiseArray::get(i32 id) const {
    if (id < 1 || id > franchises.count) return nullptr;
    const void* p = franchises.get(id);
    return p ? *static_cast<Franchise* const*>(p) : nullptr;
}

void FranchiseArray::next_day(i32 n) {
    for (i32 id = franchises.count; id >= 1; --id)
        if (Franchise* fr = get(id)) fr->next_day(n);
}

void FranchiseArray::next_month() {
    for (i32 id = franchises.count; id >= 1; --id)
        if (Franchise* fr = get(id)) fr->next_month();
}

void FranchiseArray::next_year() {
    for (i32 id = franchises.count; id >= 1; --id)
        if (Franchise* fr = get(id)) fr->next_year();
}

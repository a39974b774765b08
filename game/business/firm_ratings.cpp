// A restaurant's ratings: each recomputed by the event that changes it, a
// few moved every tick. Every update writes the running month's entry of its
// history and refreshes the averages the franchise keeps over its members
// and the player's company over its firms, so that reports and goals read
// the same figure wherever they look. Firms of computer companies keep what
// their script or creation gave them.
#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "game/business/company_recipe.h"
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
#include "game/state/game_record.h"
#include "game/state/game_clock.h"
#include "game/state/front_end.h"
#include "game/state/pop_rank.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/item_set.h"
#include "game/interior/room.h"
#include "game/interior/seating.h"
#include "game/res/firm_upgrade_res.h"
#include "game/res/id_list.h"
#include "game/res/item_res.h"
#include "game/res/recipe_res.h"
#include "game/res/perform_group_res.h"
#include "game/res/unit_types.h"

namespace {

// Serves both as the upper end of the ratings and as the base of the percentages.
constexpr float kTop = 100.0f;
// A price rating this high brings the overall rating down to 0, see update_overall_rating.
constexpr float kPriceTop = 200.0f;
constexpr i32 kMaxStars = 5;
// Levels run from 1 to one past this value. The tables of targets and bonuses are read at 1 to
// kTopLevel, and a firm past that is at the top.
constexpr i32 kTopLevel = FIRM_SATISFACTION_LEVELS;
// Chefs and recipes ranked 1..10 make a firm popular.
constexpr i32 kRankedPlaces = 10;
constexpr i32 kMusicClass = 5;
constexpr i32 kMaxSampleMinutes = 5;

// The service staff kinds the service rating sums apart: 0 servers, 1
// captains, 2 receptionists; -1 for every other unit type.
i32 service_kind(i16 unit_type) {
    switch (unit_type) {
    case UNIT_SERVER: return 0;
    case UNIT_CAPTAIN: return 1;
    case UNIT_RECEPT: return 2;
    default: return -1;
    }
}

float clamp100(float v) { return std::clamp(v, 0.0f, kTop); }

// Writes the mean of a history's running entry over the members into the
// franchise's and, for the player's company, the company's running entry.
// `entry` reads the running entry of a firm, a franchise or a company alike
// and, given a value, writes it first; the records are packed, so it works
// on values, never on references into them.
template <class Entry>
void share_average(const Firm& f, Entry entry) {
    // Owners without members are skipped, which also keeps the division below from zero. The mean
    // is taken from the members' running entries, so the caller must write its own entry first.
    if (Franchise* fr = f.get_franchise(); fr && fr->member_count()) {
        float sum = 0.0f;
        for (i32 i = 1; i <= fr->member_count(); ++i)
            if (Firm* m = fr->get_firm(i)) sum += entry(*m, nullptr);
        const float mean = sum / float(fr->member_count());
        entry(*fr, &mean);
    }
    if (GroupBase* g = f.get_player_company(); g && g->firm_count()) {
        float sum = 0.0f;
        for (i32 i = 1; i <= g->firm_count(); ++i)
            if (Firm* m = occupier_array.get_firm(g->get_firm_id(i))) sum += entry(*m, nullptr);
        const float mean = sum / float(g->firm_count());
        entry(*g, &mean);
    }
}

// Makes the accessor for share_average. A null pointer only reads; otherwise the value is first
// cast to the type of the field, so a mean of 72.8 lands in a u8 field as 72. A generic lambda is
// needed because firm, franchise and company are different types.
#define HISTORY(name)                                                                                       \
    [](auto& r, const float* value) -> float {                                                              \
        if (value) r.name[FINANCE_CURRENT] = static_cast<std::remove_cvref_t<decltype(r.name[0])>>(*value); \
        return float(r.name[FINANCE_CURRENT]);                                                              \
    }

// The minutes-weighted mean of the members' occupancy, 0 without minutes.
template <class Each>
float weighted_occupancy(Each each) {
    // Weighting by open minutes keeps a firm that was open briefly from counting as much as a busy
    // one: 0.5 over 100 minutes and 1.0 over 300 give 350 / 400 = 0.875.
    float weighted = 0.0f, minutes = 0.0f;
    each([&](const Firm& m) {
        weighted += m.history.seat_occupancy[FINANCE_CURRENT] * float(m.month_open_minutes);
        minutes += float(m.month_open_minutes);
    });
    return minutes > 0.0f ? weighted / minutes : 0.0f;
}

bool seat_taken(const Item& item) { return item.user_slot_count > 0 && item.user_slots[0] != 0; }

// Whether a dining chair of the set is occupied: the chairs of a table are
// the dining chairs of its item set, and each counts as taken when one is.
bool set_chair_taken(const ItemSet& set) {
    for (i32 n = 1; n <= set.member_count; ++n) {
        const Item* other = item_array.get(set.get_member(n));
        if (other && is_dining_chair(*other) && seat_taken(*other)) return true;
    }
    return false;
}

}  // namespace

// ---- helpers shared by the ratings

namespace {

// The overall rating of every other member of the firm's franchise.
void refresh_siblings(const Firm& f) {
    // A change in one member can move the franchise's consistency, which enters the overall rating
    // of the others. update_overall_rating does not call back here, so this cannot recurse.
    Franchise* fr = f.get_franchise();
    if (!fr) return;
    for (i32 i = 1; i <= fr->member_count(); ++i) {
        Firm* m = fr->get_firm(i);
        if (m && m != &f) m->update_overall_rating();
    }
}

}  // namespace

// ---- overall rating and stars

u8 Firm::update_overall_rating() {
    // While such a screen is up the caller gets 100, and neither the stored rating nor the history
    // is touched.
    if (front_end_screen_up(true)) return u8(kTop);
    if (is_ai_owned()) return overall_rating;
    const FirmRatingConstants& k = firm_constants;
    Franchise* fr = get_franchise();
    // The weights are divided by their own sum. The franchise weight joins it only for a member,
    // so a single firm is not marked down for having no consistency. A positive modifier makes the
    // sum smaller and the rating higher; the floor of 1 keeps the division valid.
    float h = k.food_weight + k.environment_weight + k.service_weight;
    if (fr) h += k.franchise_weight;
    h -= firm_optional_keys().weight_modifier;
    h = std::max(h, 1.0f);
    // Prices up to 100 have no effect, and above that they scale the result down: a weighted 80 at
    // price rating 150 becomes 80 * 50 / 100 = 40, from which the complaints are then taken.
    const float p = std::max(float(price_rating), kTop);
    const float c = fr ? float(fr->update_consistency()) : 0.0f;
    const float weighted = k.food_weight / h * food_rating + k.environment_weight / h * float(environment_rating) +
                           k.service_weight / h * service_rating + k.franchise_weight / h * c;
    const float v = weighted * (kPriceTop - p) / kTop - complaint_level * k.complaint_points;
    // Clamped as an i32 before the cast, since a result pushed below 0 by complaints would wrap in
    // a u8.
    overall_rating = u8(std::clamp(i32(v), 0, i32(kTop)));
    history.overall_rating[FINANCE_CURRENT] = overall_rating;
    share_average(*this, HISTORY(history.overall_rating));
    return overall_rating;
}

float Firm::get_star_rating(i32 months_back) const {
    // A fixed number of 0 to 5 stars overrides everything, computer firms included; a value
    // outside that range switches it off.
    const i32 fixed = firm_optional_keys().fixed_stars;
    if (fixed >= 0 && fixed <= kMaxStars) return float(fixed);
    u8 half = 0;
    if (is_ai_owned()) return GameRecord::rating_to_stars(float(overall_rating), &half);
    // The running month is the last entry read here and older months lie below it. Asking too far
    // back gives the oldest one, and a negative count gives the running month.
    const i32 at = std::clamp(FINANCE_CURRENT - months_back, 0, FINANCE_CURRENT);
    return GameRecord::rating_to_stars(float(history.overall_rating[at]), &half);
}

float Firm::rating_score() const { return float(overall_rating) * rent_value(); }

// ---- food, service, complaints

void Firm::add_food_rating_sample(float quality, bool uncounted) {
    if (is_ai_owned()) return;
    const float w = firm_optional_keys().food_sample_weight;
    // The count stops growing at the limit, so from then on each new sample keeps the same share
    // instead of fading away. With four samples at 60, a fifth of 85 and a weight of 1, the mean
    // is (4 * 60 + 85) / 5 = 65.
    if (food_samples < firm_constants.max_samples && food_samples < 255) ++food_samples;
    const float n = std::max(1.0f, float(food_samples));
    food_rating = clamp100(((n - 1.0f) * food_rating + quality * w) / n);
    // An uncounted sample moves the mean but gives its place back, so the next one weighs as much
    // as if this had not been counted.
    if (uncounted && food_samples > 0) --food_samples;
    history.food_rating[FINANCE_CURRENT] = food_rating;
    share_average(*this, HISTORY(history.food_rating));
    update_overall_rating();
    refresh_siblings(*this);
}

void Firm::update_staff_rating() {
    if (is_ai_owned()) return;
    // Each server, captain and receptionist adds its skill, weighted by
    // TSWEIGHT, TCWEIGHT and TRWEIGHT over their sum, to the sum of its
    // kind; each sum is divided by its count.
    const FirmRatingConstants& k = firm_constants;
    const float w = float(k.server_weight) + float(k.captain_weight) + float(k.receptionist_weight);
    float sums[3] = {}, counts[3] = {};
    // With all three weights 0 the loop does not run, which avoids dividing by their sum and
    // leaves the rating at 0.
    for (i32 i = w != 0.0f ? people_hooks.staff_list_count(*this) : 0; i >= 1; --i) {
        StaffView staff;
        if (!people_hooks.get_staff_view(*this, i, &staff)) continue;
        const i32 kind = service_kind(staff.unit_type);
        if (kind < 0) continue;
        const float weights[3] = {float(k.server_weight), float(k.captain_weight), float(k.receptionist_weight)};
        sums[kind] += weights[kind] / w * staff.skill;
        ++counts[kind];
    }
    // Each kind adds its mean, so more staff of equal skill gain nothing, while a kind without
    // staff adds 0. With weights 50, 30 and 20, servers of skill 60 and 80 give (30 + 40) / 2 =
    // 35, a captain of 90 gives 27 and a receptionist of 50 gives 10: 72 in all.
    for (i32 kind = 0; kind < 3; ++kind)
        if (counts[kind] != 0.0f) sums[kind] /= counts[kind];
    const float servers = sums[0], captains = sums[1], receptionists = sums[2];
    service_rating = clamp100(servers + captains + receptionists);
    history.service_rating[FINANCE_CURRENT] = service_rating;
    share_average(*this, HISTORY(history.service_rating));
    update_overall_rating();
    refresh_siblings(*this);
}

// The step is signed: a positive one raises the level and lowers the overall rating, a negative
// one does the reverse. The level stays within 0 to 100 and keeps its fraction, which the history
// drops.
void Firm::adjust_complaint_level(i8 step) {
    if (is_ai_owned()) return;
    complaint_level = clamp100(complaint_level + float(step) * firm_optional_keys().seriousness_points);
    history.complaint_level[FINANCE_CURRENT] = u8(i32(complaint_level));
    share_average(*this, HISTORY(history.complaint_level));
    update_overall_rating();
}

// ---- environment and its parts

void Firm::calc_comfort_rating() {
    const FirmRatingConstants& k = firm_constants;
    float sum = 0.0f, free_area = 0.0f;
    i32 count = 0, seats = 0;
    for (i32 s = 1; s <= floors.count; ++s) {
        Floor* floor = get_floor(s);
        if (!floor) continue;
        free_area += float(floor->floor_cell_count);
        // What the rooms cover is taken off the floor's cells, so only the space outside them
        // counts for the seats.
        for (i32 r = 1; r <= floor->rooms.count; ++r)
            if (const Room* room = floor->get_room(r)) free_area -= float(room->area());
        for (i32 i = 1; i <= floor->all_items.count; ++i) {
            const Item* item = floor->get_item(i);
            const ItemInfo* info = item ? item->get_info() : nullptr;
            // Items with comfort 0 are left out altogether: they neither pull the mean down nor,
            // if chairs, count as seats.
            if (!info || info->comfort == 0) continue;
            sum += float(info->comfort);
            ++count;
            if (item->item_class == ITEM_CLASS_CHAIR) ++seats;
        }
    }
    const float items = count ? sum / float(count) : sum;
    float space = 0.0f;
    // Space per chair is scored against the best value: with 10 cells best and 6 per chair the
    // shortfall is 40 and the score 60. More than the best gives no extra, and a firm without
    // counted chairs scores 0.
    if (seats > 0) {
        const float per_seat = free_area / float(seats);
        const float best = k.comfort_best_free_cells;
        const float shortfall = best != 0.0f ? std::max(0.0f, (best - per_seat) * kTop / best) : 0.0f;
        space = clamp100(kTop - shortfall);
    }
    float v = space * k.comfort_spaces + items * k.comfort_items;
    if (table_sharing) v -= float(k.share_penalty);
    comfort_rating = u8(clamp100(v));
}

void Firm::calc_decoration_rating() {
    const FirmRatingConstants& k = firm_constants;
    // Distinct definitions, without a theme and of the firm's theme. The
    // marks are kept from call to call: a rating follows every item taken
    // off a floor (a dish off a table), and none of them should allocate.
    static std::vector<u8> seen;
    // One mark per definition, indexed from 1, hence the extra place. assign clears the marks of
    // the previous call, and as the vector is shared by all firms nothing may be carried over in
    // it.
    seen.assign(size_t(item_res.info_count) + 1, 0);
    i32 plain = 0, themed = 0, count = 0;
    float sum = 0.0f;
    for (i32 s = 1; s <= floors.count; ++s) {
        Floor* floor = get_floor(s);
        if (!floor) continue;
        for (i32 i = 1; i <= floor->all_items.count; ++i) {
            const Item* item = floor->get_item(i);
            const ItemInfo* info = item ? item->get_info() : nullptr;
            if (!info || info->decoration == 0) continue;
            sum += float(info->decoration);
            ++count;
            const i32 at = item->info;
            // Every decorated item has by now counted for the sum and the number. From here a
            // definition counts once, so ten equal vases add one to the variety. One made only for
            // other themes adds to neither variety.
            if (at < 1 || at > item_res.info_count || seen[size_t(at)]) continue;
            if (info->theme_count == 0) {
                seen[size_t(at)] = 1;
                ++plain;
            } else if (info->has_theme(firm_type)) {
                seen[size_t(at)] = 1;
                ++themed;
            }
        }
    }
    const float a = count ? sum / float(count) : 0.0f;
    const float untheme = float(item_res.untheme_decoration_count);
    const float of_theme = firm_type < ITEM_THEME_COUNT ? float(item_res.decoration_per_theme[firm_type]) : 0.0f;
    // Variety is the share of the available definitions that the firm shows: 20 of 100 at a factor
    // of 40 gives 8. The themed part works alike, and the checks for 0 cover a theme without any
    // decoration.
    const float x = untheme > 0.0f ? float(plain) * k.decoration[0] / untheme : 0.0f;
    const float y = of_theme > 0.0f ? float(themed) * k.decoration[1] / of_theme : 0.0f;
    // The reward for sheer number has a ceiling of its own, so filling the floor with copies stops
    // paying.
    const float z = std::min(float(count) * k.decoration[2], k.decoration[4]);
    decoration_rating = u8(clamp100(x + y + z + a * k.decoration[3]));
}

void Firm::calc_music_rating() {
    float sum = 0.0f;
    i32 count = 0;
    for (i32 s = 1; s <= floors.count; ++s) {
        Floor* floor = get_floor(s);
        if (!floor) continue;
        for (i32 i = 1; i <= floor->all_items.count; ++i) {
            const Item* item = floor->get_item(i);
            const ItemInfo* info = item ? item->get_info() : nullptr;
            // Music items count only when their room is 0; one that belongs to a room adds
            // nothing. The mean, not the sum, makes the rating, so a weaker second item lowers it.
            if (!info || item->room != 0 || item->item_class != kMusicClass) continue;
            sum += float(info->music);
            ++count;
        }
    }
    music_rating = u8(clamp100(float(i32(count ? sum / float(count) : sum))));
}

void Firm::calc_view_rating() {
    const FirmRatingConstants& k = firm_constants;
    float u = 0.0f;
    for (i32 n = 1; n <= upgrades.count; ++n)
        if (const FirmUpgradeEntry* e = firm_upgrade_array.get(get_upgrade_item(n)))
            if (const FirmUpgradeItemInfo* info = firm_upgrade_item_res.get(e->upgrade)) u += float(info->score);
    // A third of the total for the firm's type is enough for the full upgrade score: upgrades
    // worth 20 against a third of 40 give 50. When there is no total to measure against, the plain
    // sum is used.
    const float t = firm_type < firm_upgrade_item_res.total_count && firm_upgrade_item_res.totals
                        ? float(firm_upgrade_item_res.totals[firm_type] / 3)
                        : 0.0f;
    const float v = clamp100(t == 0.0f ? u : u * kTop / t);
    view_rating_score = u8(i16(clamp100(float(view_rating) * k.view_site + v * k.view_upgrades)));
}

// Each further group fills its percentage of what is still open up to 100: 50 and 40 give 50 + 50
// * 0.4 = 70, and a third of 20 gives 70 + 30 * 0.2 = 76. More groups thus help less and less.
// Without groups the result is 0.
float combine_group_ratings(const float* ratings, i32 n) {
    if (n <= 0) return 0.0f;
    float combined = ratings[0];
    for (i32 i = 1; i < n; ++i) combined += (kTop - combined) / kTop * ratings[i];
    return clamp100(combined);
}

// Type 0 or one without a row raises nothing, but the cap and the environment rating are still
// brought up to date. The limit of 255 only protects the cast to u8; the cap then sets the real
// bound.
void Firm::calc_performance_rating(i32 group_type) {
    if (const PerfGroup* row = group_type ? perform_group_res.get_group(group_type) : nullptr)
        performance_rating =
            u8(std::min(255.0f, float(performance_rating) + row->rating * firm_tuning_float("ENVIRATI", "PERFINC")));
    cap_performance_rating();
    update_environment_rating();
}

// This can only lower the rating. When the last group is gone the cap is 0, and so is the rating.
void Firm::cap_performance_rating() {
    const float cap = performance_cap();
    performance_rating = u8(std::min(float(performance_rating), cap));
}

void Firm::update_environment_rating() {
    if (is_ai_owned()) return;
    const FirmRatingConstants& k = firm_constants;
    const bool perform = game_record.performances_available();
    // While performances are not available their weight is missing from the sum as well as from
    // the rating, so the other four parts share the full range and the firm loses nothing.
    float f = k.env_comfort + k.env_decoration + k.env_music + k.env_view;
    if (perform) f += k.env_perform;
    // The four parts are computed afresh before the sum reads them. They only store their scores;
    // the history, the averages and the overall rating are written here.
    calc_comfort_rating();
    calc_decoration_rating();
    calc_music_rating();
    calc_view_rating();
    if (f == 0.0f) f = 1.0f;
    const float v = k.env_comfort / f * comfort_rating + k.env_decoration / f * decoration_rating +
                    k.env_music / f * music_rating + k.env_view / f * view_rating_score +
                    (perform ? k.env_perform / f : 0.0f) * performance_rating;
    environment_rating = u8(std::clamp(i32(i16(v)), 0, i32(kTop)));
    history.environment_rating[FINANCE_CURRENT] = environment_rating;
    share_average(*this, HISTORY(history.environment_rating));
    update_overall_rating();
    refresh_siblings(*this);
}

// ---- price and exclusivity

void Firm::update_price_rating() {
    if (is_ai_owned()) return;
    // Each dish with a company recipe counts; one whose recipe has a
    // standard price adds its discounted price over it, times PRICERAT.
    float sum = 0.0f;
    i32 count = 0;
    if (const FoodMenu* menu = get_food_menu())
        for (i32 i = 1; i <= menu->dish_count(); ++i) {
            const FoodMenuDish* dish = menu->get_dish(i);
            const Recipe* recipe = dish->get_recipe();
            if (!recipe) continue;
            const RecipeInfo* def = recipe->get_definition();
            if (def && def->standard_price != 0.0f)
                sum += dish->discounted_price() / def->standard_price * firm_constants.price_rating_scale;
            ++count;
        }
    // Without a counted dish the rating is 0. With a scale of 100, a dish at 12 against a standard
    // 10 gives 120 and one at 9 gives 90, so the rating is 105. The ceiling of 200 also lets the
    // value fit the u8 of the history.
    price_rating = i16(count ? std::clamp(float(i16(sum / float(count))), 0.0f, kPriceTop) : 0.0f);
    history.price_rating[FINANCE_CURRENT] = u8(price_rating);
    share_average(*this, HISTORY(history.price_rating));
    update_overall_rating();
}

// Only the stored figure changes: no history entry is written and the overall rating is not
// recomputed.
void Firm::update_exclusivity_rating() {
    if (is_ai_owned()) return;
    const FoodMenu* menu = get_food_menu();
    const i32 class_1 = menu ? menu->count_dishes_exclusive(1) : 0;
    const i32 class_2 = menu ? menu->count_dishes_exclusive(2) : 0;
    exclusivity_rating = u8(clamp100(float(class_1) * firm_constants.recipe_exclusivity +
                                     float(class_2) * firm_constants.group_exclusivity));
}

// ---- satisfaction and its levels

void Firm::add_satisfaction_sample(float value) {
    // A value of exactly 0 is no sample, so it does not drag the mean down.
    if (is_ai_owned() || value == 0.0f) return;
    const float v = clamp100(value);
    if (satisfaction_samples < firm_constants.max_samples && satisfaction_samples < 255) ++satisfaction_samples;
    const float n = std::max(1.0f, float(satisfaction_samples));
    satisfaction = clamp100(((n - 1.0f) * satisfaction + v) / n);
    // Sets only the target; drift_attraction moves the part itself towards it.
    calc_satisfaction_part();
    // A perfect visit is a sample that reaches 100 after clamping. A firm at the top level
    // collects none, as it has no level left to pay for.
    if (is_top_level() || v < kTop) return;
    if (!game_record.stage_opened(firm_optional_keys().perfect_visit_stage)) return;
    ++perfect_visits;
    if (game_record.scenario_number > 0) ++stage_perfect_visits;
}

void Firm::record_satisfaction(bool share) {
    if (is_ai_owned()) return;
    history.satisfaction[FINANCE_CURRENT] = satisfaction;
    if (share) share_average(*this, HISTORY(history.satisfaction));
}

bool Firm::is_top_level() const { return satisfaction_level > kTopLevel; }

// The clamp lets a top-level firm read the last target instead of running past the table; whether
// it may rise is for can_level_up to say.
float Firm::level_target_of(i32 level) { return firm_optional_keys().level_target[std::clamp(level, 1, kTopLevel)]; }

float Firm::level_target() const { return level_target_of(satisfaction_level); }

bool Firm::can_level_up() const { return !is_top_level() && float(perfect_visits) >= level_target(); }

// The caller checks can_level_up first; nothing is tested here. The bonuses and the target must be
// read before the level goes up, or they would be those of the next level. Surplus visits are
// kept: 13 against a target of 10 leave 3.
void Firm::level_up() {
    const i32 level = std::clamp(i32(satisfaction_level), 1, kTopLevel);
    level_attraction_bonus += firm_optional_keys().level_attraction[level];
    level_customer_bonus += firm_optional_keys().level_customers[level];
    perfect_visits = i16(float(perfect_visits) - level_target());
    ++satisfaction_level;
    update_customer_attraction();
}

// ---- customer attraction

void Firm::add_awareness(float spend, float bonus_percent) {
    const FirmRatingConstants& k = firm_constants;
    // Spend counts as a share of the largest campaign: 500 of 2000 at a gain of 40 adds 10, and a
    // bonus of 50 percent makes that 15.
    const float gain = k.max_advert != 0.0f ? spend / k.max_advert * k.awareness_gain : 0.0f;
    awareness = clamp100(awareness + gain * (bonus_percent + kTop) / kTop);
    update_customer_attraction();
}

void Firm::calc_chef_reputation() {
    // The three highest levels (reputations) of the firm's chefs; missing ones are 0.
    float best[3] = {};
    for (i32 i = people_hooks.staff_list_count(*this); i >= 1; --i) {
        StaffView staff;
        if (!people_hooks.get_staff_view(*this, i, &staff) || !staff.chef) continue;
        float level = float(staff.reputation);
        // Keeps the three sorted from high to low: a swap leaves the displaced value in hand for
        // the next place. With 5, 3, 1 and a new 4, the 4 takes the second place, the 3 moves to
        // the third and the 1 drops out.
        for (float& b : best)
            if (level > b) std::swap(level, b);
    }
    const float b1 = best[0], b2 = best[1], b3 = best[2];
    const FirmRatingConstants& k = firm_constants;
    chef_reputation_target =
        k.chef_divisor != 0.0f ? clamp100((b1 + b2 * k.chef_second + b3 * k.chef_third) / k.chef_divisor) : 0.0f;
}

void Firm::calc_satisfaction_part() {
    const float cutoff = firm_constants.satisfaction_cutoff;
    // Satisfaction up to the cutoff earns nothing, and the rest is stretched to the full range:
    // with a cutoff of 40, a satisfaction of 70 gives 30 * 100 / 60 = 50.
    const float s = std::max(0.0f, satisfaction - cutoff);
    satisfaction_part_target = s > 0.0f && kTop - cutoff > 0.0f ? clamp100(s * kTop / (kTop - cutoff)) : s;
}

namespace {

// Lands on the target when it lies within one step, so the value neither overshoots nor swings
// around it: with a step of 3, 48 goes to 50 for a target of 50, and to 51 for a target of 60.
float approach(float value, float target, float step) {
    if (std::fabs(target - value) <= step) return target;
    return value + (target > value ? step : -step);
}

}  // namespace

void Firm::drift_attraction() {
    const FirmRatingConstants& k = firm_constants;
    // Nothing moves until more than one interval has passed since the last drift. Reputation and
    // satisfaction can move either way, while awareness only fades here and has to be renewed
    // through add_awareness.
    if (game_clock.minutes_since(last_drift_time) <= k.attraction_interval) return;
    calc_chef_reputation();
    const float step = attraction_drift_rate * k.attraction_interval;
    chef_reputation = approach(chef_reputation, chef_reputation_target, step);
    satisfaction_part = approach(satisfaction_part, satisfaction_part_target, step);
    awareness = std::max(0.0f, awareness - k.awareness_loss * k.attraction_interval);
    update_customer_attraction();
    last_drift_time = game_clock.minute;
}

void Firm::update_customer_attraction() {
    if (is_ai_owned()) return;
    const FirmRatingConstants& k = firm_constants;
    i32 a = i16(awareness * k.awareness_weight + chef_reputation * k.chef_weight +
                satisfaction_part * k.satisfaction_weight);
    // The bonus needs dishes in both set menus; one filled menu alone earns none.
    if (const FoodMenu* menu = get_food_menu(); menu && menu->set1.item_count() && menu->set2.item_count())
        a = i16(float(a) + k.set_menu_bonus);
    attraction = u8(std::clamp(a + i32(level_attraction_bonus), 0, i32(kTop)));
    history.attraction[FINANCE_CURRENT] = attraction;
    share_average(*this, HISTORY(history.attraction));
    // share_average has just written the new mean into the franchise's history. It is copied here
    // because get_customer_attraction reads the franchise's own field.
    if (Franchise* fr = get_franchise()) fr->attraction = fr->history.attraction[FINANCE_CURRENT];
}

u8 Firm::get_customer_attraction() const {
    const Franchise* fr = get_franchise();
    // In the player's company all members of a franchise draw customers with the same shared
    // figure; any other firm uses its own.
    if (fr && get_player_company()) return fr->attraction;
    return attraction;
}

i32 Firm::popularity_bonus() const {
    i32 a = 0;
    for (i32 i = people_hooks.staff_list_count(*this); i >= 1; --i) {
        StaffView staff;
        if (!people_hooks.get_staff_view(*this, i, &staff) || !staff.chef) continue;
        const i32 rank = pop_rank.chef_rank(staff.unit_id);
        // Rank 1 is worth 10 points and rank 10 is worth 1, so chefs at ranks 1 and 4 give 10 + 7
        // = 17. Recipes on the menu are scored the same way below.
        if (rank >= 1 && rank <= kRankedPlaces) a += kRankedPlaces + 1 - rank;
    }
    i32 b = 0;
    if (const FoodMenu* menu = get_food_menu())
        for (i32 rank = 1; rank <= kRankedPlaces && rank <= pop_rank.recipe_count; ++rank)
            if (menu->find_dish(i16(pop_rank.recipe_entry(rank)))) b += kRankedPlaces + 1 - rank;
    const FirmOptionalKeys& keys = firm_optional_keys();
    const float v = std::trunc(float(b) * keys.recipe_rank_points) + std::trunc(float(a) * keys.chef_rank_points);
    return std::clamp(i32(v), 0, i32(kTop));
}

// ---- seat occupancy and hourly profit

float Firm::get_seat_occupancy() const {
    if (is_ai_owned()) return float(history.dining_seats[FINANCE_CURRENT]) / kTop;
    i32 chairs = 0, taken = 0;
    // Without table sharing a chair counts as taken when any chair of its
    // table (its item set) is: every chair of a set answers alike, so the
    // answer is kept while the chairs listed one after another share the
    // set (nothing changes during the count) rather than the set's chairs
    // looked at again for each of them.
    i32 last_set = 0;
    bool last_set_taken = false;
    for (i32 s = 1; s <= floors.count; ++s) {
        const Floor* floor = get_floor(s);
        if (!floor) continue;
        floor->read_ahead_seats();
        const DynArray& seats = floor->seat_items();
        for (i32 i = 1; i <= seats.count; ++i) {
            const Item* item = item_array.get(id_list_at(seats, i));
            if (!item || !is_dining_chair(*item)) continue;
            ++chairs;
            // With sharing each chair stands for itself. A table of four with one guest is then a
            // quarter taken, and without sharing it is fully taken.
            if (table_sharing) {
                taken += seat_taken(*item);
            } else if (item->set_id != 0 && item->set_id == last_set) {
                taken += last_set_taken;
            } else {
                // A chair without a set is a table of its own.
                const ItemSet* set = item_set_array.get(item->set_id);
                const bool answer = set ? set_chair_taken(*set) : seat_taken(*item);
                taken += answer;
                // A chair without a set stores 0, which the test above never accepts, so its
                // answer is not passed on to the next chair without a set.
                last_set = set ? item->set_id : 0;
                last_set_taken = answer;
            }
        }
    }
    return chairs ? float(taken) / float(chairs) : 0.0f;
}

void Firm::sample_seat_occupancy(bool share) {
    if (open_state != FIRM_OPEN) return;
    // Only whole minutes are taken, and the last time moves on by just these, so the fraction is
    // left for a later tick. A negative difference means the clock has passed midnight, and a day
    // is added.
    i32 k = i32(game_clock.minute - last_occupancy_time);
    if (k < 0) k = i32(game_clock.minute + FIRM_DAY_MINUTES - last_occupancy_time);
    if (k <= 0) return;
    last_occupancy_time += float(k);
    if (last_occupancy_time >= FIRM_DAY_MINUTES) last_occupancy_time -= FIRM_DAY_MINUTES;
    // The cut comes after the last time has moved on by the whole gap, so a long gap, such as the
    // hours closed, weighs as 5 minutes at most and is not made up later.
    k = std::min(k, kMaxSampleMinutes);
    const float before = history.seat_occupancy[FINANCE_CURRENT];
    // A mean weighted by minutes: 0.4 over 95 minutes and 0.8 over the next 5 give (38 + 4) / 100
    // = 0.42. As k is at least 1 here, the divisor is not 0 even in a new month.
    history.seat_occupancy[FINANCE_CURRENT] =
        (float(month_open_minutes) * before + get_seat_occupancy() * float(k)) / float(month_open_minutes + k);
    month_open_minutes += k;
    if (share) share_tick_averages(get_franchise(), get_player_company());
}

namespace {

// Hours open so far today: 0 before opening, and no more than the full opening hours once the firm
// has closed. Opened at 10:00, it has 3.5 at 13:30.
float open_hours(const Firm& f) {
    const float since = (firm_day_time(game_clock.minute) - firm_day_time(f.open_time)) / FIRM_MINUTES_PER_HOUR;
    return std::max(0.0f, std::min(since, f.get_opening_hours()));
}

float gross(const Firm& f) {
    return f.get_month_figure(FINANCE_SALES) - f.get_month_figure(FINANCE_FOOD_COST) -
           f.get_month_figure(FINANCE_BEVERAGE_COST);
}

// Sums first and divides last, so this is not the mean of the members' own figures: a total of 300
// over 10 hours and 15 customers gives 300 / 10 / 15 = 2.
template <class Each>
float pooled_hourly_profit(Each each) {
    float g = 0.0f, hours = 0.0f, customers = 0.0f;
    each([&](const Firm& m) {
        g += gross(m);
        hours += open_hours(m);
        customers += float(m.history.customers_served[FINANCE_CURRENT]);
    });
    return hours != 0.0f && customers != 0.0f ? g / hours / customers : 0.0f;
}

}  // namespace

void Firm::update_hourly_profit(bool share) {
    const float hours = open_hours(*this);
    const float customers = float(history.customers_served[FINANCE_CURRENT]);
    // Early in the day or without customers the figure is 0, which also avoids dividing by zero.
    history.hourly_profit[FINANCE_CURRENT] = hours != 0.0f && customers != 0.0f ? gross(*this) / hours / customers : 0;
    if (share) share_tick_averages(get_franchise(), get_player_company());
}

namespace {

// The tick's figures over members that `each` walks, `count` of them.
template <class Each, class Owner>
void write_tick_averages(Owner& owner, Each each, i32 count) {
    float satisfaction = 0.0f;
    each([&](const Firm& m) { satisfaction += m.history.satisfaction[FINANCE_CURRENT]; });
    if (count) owner.history.satisfaction[FINANCE_CURRENT] = satisfaction / float(count);
    owner.history.seat_occupancy[FINANCE_CURRENT] = weighted_occupancy(each);
    owner.history.hourly_profit[FINANCE_CURRENT] = pooled_hourly_profit(each);
}

}  // namespace

// Either owner may be null and is then passed over, so a firm outside a franchise can hand over
// both pointers unchecked.
void Firm::share_tick_averages(Franchise* fr, GroupBase* g) {
    if (fr)
        write_tick_averages(
            *fr, [&](auto fn) { each_member(*fr, fn); }, fr->member_count());
    if (g)
        write_tick_averages(
            *g, [&](auto fn) { each_company_firm(*g, fn); }, g->firm_count());
}

// Franchises and companies are walked apart, with null for the other owner, so each is written
// once and not again for every firm it holds.
void Firm::share_all_tick_averages() {
    for (i32 i = 1; i <= franchise_array.count(); ++i)
        if (Franchise* fr = franchise_array.get(i); fr && fr->member_count() && !fr->is_computer_run())
            share_tick_averages(fr, nullptr);
    for (i32 i = 1; i <= group_array.count(); ++i)
        if (GroupBase* g = group_array.get(i); g && g->as_group()) share_tick_averages(nullptr, g);
}

// ---- served orders

namespace {

// A running mean taking one more sample, of the count it now has (at least
// 1, at most MCOUNTER).
float fold(float mean, float sample, i32 count) {
    // The count already includes the new sample. A mean of 10 and a sample of 16 at count 3 give
    // (2 * 10 + 16) / 3 = 12. Past the limit each sample keeps the same share, so old prices and
    // ratings fade out.
    const float n = float(std::clamp(count, 1, std::max(1, firm_constants.max_samples)));
    return ((n - 1.0f) * mean + sample) / n;
}

}  // namespace

void Firm::book_served_order(i32 order_id) {
    const FoodOrder* order = food_order_array.get(order_id);
    if (!order) return;
    // Only an item that is gone keeps the order from being booked; an order with another fault
    // still counts as served.
    const i32 fault = order->validate();
    if (order->is_beverage_order()) {
        if (fault != ORDER_BEVERAGE_GONE && order->beverage) record_beverage_served(*order->beverage, order->price);
        return;
    }
    if (fault != ORDER_DISH_GONE && order->dish) record_dish_served(*order);
}

void Firm::record_beverage_served(FoodMenuBeverage& beverage, float price) {
    // Counted first because fold expects a count that includes this order. The first one of the
    // month thus sets the mean to its own price, whatever stood there before.
    const i16 served = ++beverage.served[FOOD_MENU_CURRENT];
    beverage.mean_price[FOOD_MENU_CURRENT] = fold(beverage.mean_price[FOOD_MENU_CURRENT], price, served);
}

void Firm::record_dish_served(const FoodOrder& order) {
    FoodMenuDish* dish = order.dish;
    const Recipe* recipe = dish->get_recipe();
    // A negative rating means the order carries none; the recipe's own rating stands in for it, or
    // 0 when there is no recipe.
    const float quality = order.food_rating >= 0 ? float(order.food_rating)
                          : recipe ? float(people_hooks.recipe_food_rating(*recipe, 0, Recipe::RATE_OWN_STOCK, false))
                                   : 0.0f;
    add_food_rating_sample(quality, false);
    City* c = get_city();
    RecipeStats* stats = c && recipe ? c->get_entry(c->find_entry(recipe->definition)) : nullptr;
    if (stats) {
        stats->add_score(i32(quality));
        // An order with price 0 adds its score to the city's figures but no ratio of quality to
        // price.
        if (order.price != 0.0f) stats->add_ratio(quality, order.price);
    }
    ++dish->total_served;
    const i16 served = ++dish->served[FOOD_MENU_CURRENT];
    dish->food_rating[FOOD_MENU_CURRENT] =
        u8(clamp100(fold(float(dish->food_rating[FOOD_MENU_CURRENT]), quality, served)));
    dish->mean_price[FOOD_MENU_CURRENT] = fold(dish->mean_price[FOOD_MENU_CURRENT], order.price, served);
}

// What one customer orders from its firm's menu: the set menu of the hour,
// or a dish for each course it wants by the course plan of the firm's
// cuisine group and the time of day, each course picked from a list of the
// menu's dishes ranked by quality, preferences, fame and price, and paid
// out of a budget; and the favourite recipe a customer arrives with.
//
// Candidates live in two parallel scratch lists of the unit array (course
// type and menu index packed in one, the score in the other) so that a
// choice allocates nothing once they have grown. They are ordered by an
// insertion sort: scores less than 1 apart compare equal, which is no
// consistent order, and an insertion sort stays safe and deterministic
// with it (equal neighbours keep the menu's order).
#include <cstring>

#include "engine/base/misc.h"
#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/business/food_menu.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/state/game_clock.h"
#include "game/state/pop_rank.h"
#include "game/res/beverage_res.h"
#include "game/res/recipe_res.h"
#include "game/res/unit_constants.h"
#include "game/units/customer_tuning.h"
#include "game/units/unit_array.h"
#include "game/units/unit_customer.h"

// Turns a plan of wanted courses into ordered dishes. choose_dishes empties the order and, unless
// a dish is being repeated, first tries the set menu; failing that, it hands over to the planner
// of the firm's cuisine group. A planner rolls how many picks each course type gets in
// DishPicker::want, bends that plan toward the favourite recipe, and passes it to run_picks, which
// trims, gathers, sorts and picks in that order. Picks reach the customer through add_dish, which
// stores ids, so that is_dish_available can find the items again later. The pickers share the unit
// array's scratch lists, so two must not gather at the same time.
i16 cuisine_type_for_firm(const RecipeInfo* info, const Firm* firm);

namespace {

// A key carries the type in its high 16 bits and the 1-based menu index in its low 16. Soup (type
// 3) at index 5 is 3 * 65536 + 5 = 196613. Shifting right gives the type back and masking gives
// the index.
constexpr i32 kTypeShift = 16, kIndexMask = 0xFFFF;
constexpr i32 kTypeCount = 17;  // cuisine types 1..15 and the beverage kinds 16, 17
constexpr float kFreeValue = 100.0f;
constexpr i32 kPercent = 100;
constexpr i32 kRankedPlaces = 10;
constexpr i32 kMaxClasses = 16;
// These double as section numbers of the menu and as the value choose_dishes stores in the
// MSG_SET_KIND bits, so they must fit in that mask and stay nonzero: 0 means no set was taken.
constexpr i16 kLunchSet = 1, kDinnerSet = 2;
constexpr float kBeverageQuality = 100.0f;
constexpr float kSetDrinkScoreLow = 40, kSetDrinkScoreHigh = 60, kSetDrinkValueLow = 1, kSetDrinkValueHigh = 4;
// Course types of the groups.
constexpr i16 BREAKFAST_DISH = 1, APPETIZER = 2, SOUP = 3, MAIN = 4, DESSERT = 5;
constexpr i16 kGroup2First = 6, kGroup2Last = 10, kGroup3First = 11, kGroup3Last = 15, kRepeatedType = 10;
constexpr i16 kCold = DishEntry::kColdBeverage, kHot = DishEntry::kHotBeverage;

// The draw runs from 0 to 99, so a chance of 0 never succeeds, 100 always does, and 30 succeeds
// for the draws 0 to 29.
bool roll(i32 chance) { return misc.random(kPercent) < chance; }

// The firm's staff that are chefs.
template <class F>
void for_each_chef(const Firm& firm, F&& visit) {
    // Unit ids in a firm count from 1. An id that yields no unit, or a unit that is no chef, is
    // passed over.
    for (i32 i = 1; i <= firm.unit_count(); ++i) {
        Unit* u = unit_array.get(firm.get_unit_id(i));
        if (u && u->as_chef()) visit(*u);
    }
}

}  // namespace

// The working state of one choice: the customer, its firm and menu and the
// scored candidates.
struct DishPicker {
    UnitCustomer& c;
    Firm& firm;
    FoodMenu& menu;
    const CustomerTuning& t;
    // Handed through to add_dish, where it decides whether the firm counts the item as asked for.
    bool count_demand;
    // A story character skips the quality expectation, the minimum value for money and the budget,
    // but still goes through the same ranking and random walk.
    bool story;
    i16 favourite;
    // A working copy: each pick reduces it, while the customer's own budget is left alone by the
    // picker.
    float budget;
    // Reasons for refusal, tallied in score_dish and weighed against each other in answer().
    i32 too_poor = 0, mismatches = 0;
    // Entry n of keys and entry n of scores describe the same candidate, so anything that moves or
    // appends one must do the same to the other.
    DynArray& keys = unit_array.scratch_a;    // type << 16 | menu index
    DynArray& scores = unit_array.scratch_b;  // float
    // How many picks each type gets, indexed by type; slot 0 is unused. gather() ignores types
    // whose count is 0, so the plan must be complete before it runs.
    i32 want[kTypeCount + 1] = {};

    DishPicker(UnitCustomer& customer, Firm& f, FoodMenu& m, bool demand)
        : c(customer),
          firm(f),
          menu(m),
          t(customer_tuning()),
          count_demand(demand),
          story(customer.get_story_character() != 0),
          favourite(customer.get_favourite_recipe()),
          budget(customer.get_budget()) {}

    // The score a dish of the menu has for this customer; false when the
    // customer would not consider it.
    bool score_dish(i32 index, float* score, float* h_out) {
        // Quality comes first: the assigned cook's rating or, without one, the best among the
        // firm's chefs, but never less than the recipe's rating without a chef or the rating kept
        // on the menu. Multipliers for exclusivity, favourite and fame follow, then the cuisine
        // penalty, and only the last step brings in price. Neither output is written when the dish
        // is refused, so a caller must not rely on them then.
        const FoodMenuDish* dish = menu.get_dish(index);
        const Recipe* recipe = dish ? recipe_array.get(dish->recipe_id) : nullptr;
        const RecipeInfo* info = recipe ? recipe_res.get_recipe(recipe->definition) : nullptr;
        if (!info) return false;
        float r = 0;
        const Unit* best_chef = nullptr;
        Unit* cook = unit_array.get(dish->cook);
        if (cook && cook->as_chef()) {
            r = float(recipe->food_rating(cook->id, 0, true));
        } else {
            // The flag makes the first chef's rating replace the initial 0 even if it is lower, so
            // that best_chef is set whenever the firm has a chef.
            bool first = true;
            for_each_chef(firm, [&](Unit& chef) {
                const float rating = float(recipe->food_rating(chef.id, 0, true));
                if (first || rating > r) r = rating, best_chef = &chef;
                first = false;
            });
        }
        const float plain = float(recipe->food_rating(0, 0, true));
        if (plain > r) r = plain;
        const float kept = float(i8(dish->food_rating[FOOD_MENU_CURRENT]));
        if (kept > r) r = kept;
        float f = r;
        if (recipe->exclusivity_level == 1) f *= t.reexclur;
        if (recipe->exclusivity_level == 2) f *= t.grexclur;
        if (recipe->definition == favourite) f *= unit_constants.fareciqm;
        if (best_chef) {
            // Place 1 weighs 10 and place 10 weighs 1, so place 3 multiplies by 8 * popranch +
            // poprancb. A rank outside 1 to 10 leaves the score unchanged. The recipe's own rank
            // below works the same way with its own constants.
            const i32 rank = pop_rank.chef_rank(best_chef->id);
            if (rank >= 1 && rank <= kRankedPlaces)
                f *= float(kRankedPlaces + 1 - rank) * unit_constants.popranch + unit_constants.poprancb;
        }
        const i32 rank = pop_rank.recipe_rank(recipe->id);
        if (rank >= 1 && rank <= kRankedPlaces)
            f *= float(kRankedPlaces + 1 - rank) * unit_constants.popranco + unit_constants.popranbc;
        // f is the quality before the cuisine penalty and h the quality after it. Both are needed
        // to tell a poor dish from one that merely belongs to the wrong cuisine.
        float h = f;
        if (!info->find_cuisine_class(c.get_preferred_cuisine())) {
            h = f * unit_constants.dismfqmu;
            ++mismatches;
        }
        const float expectation = c.get_quality_expectation();
        // too_poor tests f, so it counts dishes that would fail even without the penalty. With an
        // expectation of 40, an f of 50 and a penalty factor of 0.7, h is 35: the dish is refused,
        // yet counted only as a mismatch.
        if (!story) {
            if (f < expectation) ++too_poor;
            if (h < expectation) return false;
        }
        const float price = dish->discounted_price();
        // Value for money, with a fixed value for a free dish to avoid dividing by zero.
        float k = price == 0 ? kFreeValue : h / price;
        const City* city = city_array.get_city(firm.city);
        const i32 entry = city ? city->find_entry(recipe->definition) : 0;
        const RecipeStats* stats = entry ? city->get_entry(entry) : nullptr;
        // A known city average scales the value by how far the dish beats it. With h 60 and price
        // 20 the value is 3; against an average of 50 it becomes 60 / 50 * 3 = 3.6. An average of
        // 0 is skipped, as it would be a division by zero.
        if (stats && stats->average_score) k = h / float(stats->average_score) * k;
        *score = k;
        if (h_out) *h_out = h;
        return true;
    }

    void add_candidate(i32 type, i32 index, float score) {
        const i32 key = (type << kTypeShift) | (index & kIndexMask);
        keys.append(&key);
        scores.append(&score);
    }

    // Every dish of the menu of a wanted type and every wanted beverage.
    void gather() {
        // The scratch lists may still hold an earlier choice, so they are emptied before anything
        // is appended.
        keys.clear(false);
        scores.clear(false);
        for (i32 i = 1; i <= menu.dish_count(); ++i) {
            const FoodMenuDish* dish = menu.get_dish(i);
            const Recipe* recipe = dish ? recipe_array.get(dish->recipe_id) : nullptr;
            const i16 type = recipe ? cuisine_type_for_firm(recipe_res.get_recipe(recipe->definition), &firm) : 0;
            // Type 0 stands for a missing recipe or one with no course in this firm. The range
            // test must come before want is indexed.
            if (type < 1 || type > kGroup3Last || !want[type]) continue;
            float score;
            if (score_dish(i, &score, nullptr) && (story || score >= unit_constants.min_quality_per_price))
                add_candidate(type, i, score);
        }
        for (i32 i = 1; i <= menu.beverage_count(); ++i) {
            const FoodMenuBeverage* b = menu.get_beverage(i);
            const BeverageInfo* info = b ? b->get_info() : nullptr;
            if (!info || (info->cuisine_type != kCold && info->cuisine_type != kHot) || !want[info->cuisine_type])
                continue;
            const float price = b->discounted_price();
            // Drinks have no quality rating, so they rank by price alone: the fixed quality works
            // out to 100 / price, or 4 for a drink costing 25.
            const float score = price == 0 ? kFreeValue : (kBeverageQuality * kBeverageQuality / 100) / price;
            if (story || score >= unit_constants.min_quality_per_price_b) add_candidate(info->cuisine_type, i, score);
        }
        sort();
    }

    float score_at(i32 n) const { return *static_cast<float*>(scores.get(n)); }
    i32 key_at(i32 n) const { return *static_cast<i32*>(keys.get(n)); }

    // By type, then by score, highest first; scores less than 1 apart are
    // equal and keep their order.
    void sort() {
        // Lists count from 1, so the first entry is already in place. Sorting by type first leaves
        // each type as one unbroken run, which pick() depends on to find the run's end.
        for (i32 n = 2; n <= keys.count; ++n) {
            const i32 key = key_at(n);
            const float score = score_at(n);
            i32 at = n;
            while (at > 1) {
                const i32 prev = key_at(at - 1);
                // The cast cuts the difference to a whole number, so a candidate moves ahead only
                // if it scores at least 1 more than its neighbour. Scores 3.0, 3.6 and 4.2 stay in
                // that order: 4.2 stops at 3.6 and is never compared with 3.0.
                const bool before = (key >> kTypeShift) < (prev >> kTypeShift) ||
                                    ((key >> kTypeShift) == (prev >> kTypeShift) && i32(score - score_at(at - 1)) > 0);
                if (!before) break;
                *static_cast<i32*>(keys.get(at)) = prev;
                *static_cast<float*>(scores.get(at)) = score_at(at - 1);
                --at;
            }
            *static_cast<i32*>(keys.get(at)) = key;
            *static_cast<float*>(scores.get(at)) = score;
        }
    }

    bool is_favourite_at(i32 n) const {
        const i32 type = key_at(n) >> kTypeShift;
        // A drink's index refers to the beverage list, so looking it up among the dishes would
        // compare an unrelated recipe.
        if (type >= kCold) return false;
        const FoodMenuDish* dish = menu.get_dish(key_at(n) & kIndexMask);
        const Recipe* r = dish ? recipe_array.get(dish->recipe_id) : nullptr;
        return r && r->definition == favourite;
    }

    // One pick of a course from its list.
    void pick(i32 type) {
        // Once the money is gone the remaining courses are skipped, which is why the order in
        // which run_picks asks for them matters.
        if (budget <= 0 && !story) return;
        i32 chosen = 0;
        for (i32 n = 1; n <= keys.count; ++n) {
            if ((key_at(n) >> kTypeShift) != type) continue;
            chosen = n;
            i32 last = n;
            while (last < keys.count && (key_at(last + 1) >> kTypeShift) == type) ++last;
            // Walks the run from the best candidate down, stopping at the favourite, at the last
            // one, or with chance foodrand at each step. With foodrand 0.6 and three ordinary
            // candidates, they are taken 60%, 24% and 16% of the time. The last is taken without a
            // successful draw, so a nonempty run always yields a choice.
            if (is_favourite_at(n) || n == last || float(misc.random(kPercent)) / kPercent < t.foodrand) break;
        }
        if (!chosen) return;
        const i32 index = key_at(chosen) & kIndexMask;
        const bool dish = type < kCold;
        const float price =
            dish ? menu.get_dish(index)->discounted_price() : menu.get_beverage(index)->discounted_price();
        // A choice that costs more than what is left ends this pick; no cheaper candidate is tried
        // in its place.
        if (price > budget && !story) return;
        c.add_dish(i16(index), dish, count_demand);
        budget -= price;
        // The key becomes type 0, which no course has, so a second pick of this type cannot return
        // the same entry. The slot itself stays, and positions in both lists still match. Other
        // types keep their candidates and may yield the same dish twice, which is how a repeated
        // favourite gets a second portion.
        if (type == kRepeatedType) {
            // The taken candidate leaves its list.
            const i32 gone = (0 << kTypeShift);
            *static_cast<i32*>(keys.get(chosen)) = gone;
        }
    }

    i16 answer() const {
        if (c.dish_count) return CHOICE_DISHES;
        // Poor quality is the answer only when at least as many dishes failed on quality as missed
        // the preferred cuisine; on a tie of, say, 2 and 2 quality wins.
        if (too_poor && too_poor >= mismatches) return CHOICE_TOO_POOR;
        return CHOICE_NOTHING_FITS;
    }

    bool wants_anything() const {
        for (i32 t2 = 1; t2 <= kTypeCount; ++t2)
            if (want[t2]) return true;
        return false;
    }

    // The empty menu's courses go; true when something is still wanted.
    bool trim_to_menu() {
        // Wants the menu cannot serve are dropped first, so that run_picks can report that nothing
        // was wanted instead of that nothing fitted.
        if (!menu.dish_count())
            for (i32 t2 = 1; t2 <= kGroup3Last; ++t2) want[t2] = 0;
        if (!menu.beverage_count()) want[kCold] = want[kHot] = 0;
        return wants_anything();
    }
};

// ---- the dish list ------------------------------------------------------------------------------

i32 UnitCustomer::add_dish(i16 menu_index, bool dish, bool count_demand) {
    // menu_index counts from 1, while the dishes array starts at 0. The result is the new length
    // of the order; an unchanged length tells the caller that the item was not added.
    Firm* firm = get_firm();
    FoodMenu* menu = firm ? firm->get_food_menu() : nullptr;
    if (!menu || dish_count >= kMaxDishes) return dish_count;
    DishEntry& d = dishes[dish_count];
    d = DishEntry{};
    // The slot is filled before it counts as part of the order. If the lookup below fails,
    // dish_count has not moved and the half-filled slot stays outside the list.
    d.score = -1;
    if (dish) {
        const FoodMenuDish* m = menu->get_dish(menu_index);
        const Recipe* r = m ? recipe_array.get(m->recipe_id) : nullptr;
        if (!r) return dish_count;
        d.item = m->recipe_id;
        d.kind = u8(cuisine_type_for_firm(recipe_res.get_recipe(r->definition), firm));
        // The repeated dish keeps its repeat_price instead of the menu's current one. The test of
        // repeat_dish against 0 keeps an unset value from matching.
        d.price = m->recipe_id == repeat_dish && repeat_dish ? repeat_price : m->discounted_price();
    } else {
        const FoodMenuBeverage* b = menu->get_beverage(menu_index);
        const BeverageInfo* info = b ? b->get_info() : nullptr;
        if (!info) return dish_count;
        d.item = b->beverage_id;
        d.kind = u8(info->cuisine_type);
        d.price = b->discounted_price();
    }
    ++dish_count;
    if (count_demand) firm->count_asked(dish);
    return dish_count;
}

void UnitCustomer::remove_dish(i32 i) {
    // i counts from 1. Later entries move down one place, so their positions change and a caller
    // removing while looping must allow for that.
    if (i < 1 || i > dish_count) return;
    for (i32 k = i - 1; k < dish_count - 1; ++k) dishes[k] = dishes[k + 1];
    dishes[dish_count - 1] = DishEntry{};
    --dish_count;
}

void UnitCustomer::clear_dishes() {
    while (dish_count) remove_dish(1);
}

// Gives the item's present menu index, or 0 when it can no longer be had. A dish must also still
// belong to the course type recorded when it was ordered, so being on the menu is not enough.
i32 UnitCustomer::is_dish_available(i32 i) const {
    if (i < 1 || i > dish_count) return 0;
    const Firm* firm = get_firm();
    const FoodMenu* menu = firm ? firm->get_food_menu() : nullptr;
    if (!menu) return 0;
    const DishEntry& d = dishes[i - 1];
    if (d.kind <= 0 || d.kind > RecipeRes::available_cuisine_types()) return menu->find_beverage(d.item);
    const i32 index = menu->find_dish(d.item);
    const Recipe* r = index ? recipe_array.get(d.item) : nullptr;
    if (!r || cuisine_type_for_firm(recipe_res.get_recipe(r->definition), firm) != d.kind) return 0;
    return index;
}

// ---- the choice --------------------------------------------------------------------------------------

i16 UnitCustomer::choose_dishes(bool count_demand) {
    clear_dishes();
    // The old set kind is cleared before the new choice, otherwise a customer now ordering by
    // course would still be marked as having a set.
    message_flags &= u8(~MSG_SET_KIND);
    // A customer repeating a dish skips the set menu, since a set need not contain that dish.
    if (!repeat_dish) {
        const i16 kind = choose_set_menu(count_demand);
        message_flags = u8(message_flags | (kind & MSG_SET_KIND));
        if (kind) return CHOICE_SET_MENU;
    }
    const Firm* firm = get_firm();
    switch (firm ? RecipeRes::cuisine_class_group(firm->cuisine_class) : 0) {
    case 1: return choose_dishes_group1(count_demand);
    case 2: return choose_dishes_group2(count_demand);
    case 3: return choose_dishes_group3(count_demand);
    default: return CHOICE_NOTHING_WANTED;
    }
}

// Returns the set's number, or 0 to fall back on single courses. Every refusal comes before the
// first add_dish, so a planner that runs afterwards starts with an empty order.
i16 UnitCustomer::choose_set_menu(bool count_demand) {
    Firm* firm = get_firm();
    FoodMenu* menu = firm ? firm->get_food_menu() : nullptr;
    if (!menu) return 0;
    const CustomerTuning& t = customer_tuning();
    const i32 r = misc.random(kPercent);
    // selsetp is a fraction: at 0.3 the draws 0 to 29 go on and 30 to 99 refuse.
    if (t.selsetp <= float(r) / kPercent) return 0;
    i16 kind = 0;
    if (t.in_lunch(game_clock.minute) && menu->get_section(kLunchSet)->item_count())
        kind = kLunchSet;
    else if (t.in_dinner(game_clock.minute) && menu->get_section(kDinnerSet)->item_count())
        kind = kDinnerSet;
    if (!kind) return 0;
    FoodMenuSection* set = menu->get_section(kind);
    if (get_spending_level() == 0 || get_budget() < set->price) return 0;
    DishPicker p(*this, *firm, *menu, count_demand);
    float prices = 0, values = 0, scores = 0;
    for (i32 i = 1; i <= set->item_count(); ++i) {
        const FoodMenuSectionItem* item = set->get_item(i);
        if (item->is_dish()) {
            const i32 index = menu->find_dish(item->id);
            float k = 0, h = 0;
            const FoodMenuDish* dish = menu->get_dish(index);
            if (!dish) return 0;
            // A dish the customer would refuse on its own does not veto the set. It enters the
            // averages with its rating without a chef, and that rating divided by its price.
            if (!p.score_dish(index, &k, &h)) {
                const Recipe* r = recipe_array.get(dish->recipe_id);
                h = r ? float(r->food_rating(0, 0, true)) : 0;
                k = dish->discounted_price() ? h / dish->discounted_price() : kFreeValue;
            }
            prices += dish->discounted_price();
            scores += h;
            values += k;
        } else {
            const FoodMenuBeverage* b = menu->get_beverage(menu->find_beverage(item->id));
            if (!b) return 0;
            prices += b->discounted_price();
            scores += misc.random_float(kSetDrinkScoreLow, kSetDrinkScoreHigh);
            values += misc.random_float(kSetDrinkValueLow, kSetDrinkValueHigh);
        }
    }
    const float n = float(set->item_count());
    // The set must cost no more than its items bought singly, and its average value and average
    // quality must reach their minimums. Items at 20 and 15 justify a set price of 30 but not 40.
    // The test of n comes first, as it guards the divisions.
    if (!n || prices < set->price || values / n < t.minsetcr || scores / n < float(get_quality_expectation())) return 0;
    // The bill is the price of the set, although add_dish still records each item with its single
    // price.
    bill_amount = set->price;
    for (i32 i = 1; i <= set->item_count(); ++i) {
        const FoodMenuSectionItem* item = set->get_item(i);
        if (item->is_dish())
            add_dish(i16(menu->find_dish(item->id)), true, count_demand);
        else
            add_dish(i16(menu->find_beverage(item->id)), false, count_demand);
    }
    return kind;
}

namespace {

// The favourite's course type in the firm, 0 when it has none there; -1
// when the customer has no favourite.
i32 favourite_type(const UnitCustomer& c, const Firm& firm) {
    const RecipeInfo* info = recipe_res.get_recipe(c.get_favourite_recipe());
    return info ? cuisine_type_for_firm(info, &firm) : -1;
}

// Picks every wanted course in the group's order.
i16 run_picks(DishPicker& p, const i16* order, i32 n) {
    // The order list decides who gets the budget first: an early course can use up the money for a
    // later one. Types left out of it are not picked even if wanted.
    if (!p.trim_to_menu()) return CHOICE_NOTHING_WANTED;
    p.gather();
    for (i32 k = 0; k < n; ++k)
        for (i32 times = p.want[order[k]]; times > 0; --times) p.pick(order[k]);
    p.keys.clear(false);
    p.scores.clear(false);
    return p.answer();
}

}  // namespace

i16 UnitCustomer::choose_dishes_group1(bool count_demand) {
    Firm* firm = get_firm();
    FoodMenu* menu = firm ? firm->get_food_menu() : nullptr;
    if (!menu) return CHOICE_NOTHING_FITS;
    const i32 fav = favourite_type(*this, *firm);
    // A 0 means the customer has a favourite but this firm gives it no course, and then nothing is
    // ordered. Without a favourite the value is -1, which passes here and fails the range tests
    // below.
    if (fav == 0) return CHOICE_NOTHING_FITS;
    const CustomerTuning& t = customer_tuning();
    DishPicker p(*this, *firm, *menu, count_demand);
    i32* w = p.want;
    const i32 period = t.period(game_clock.minute);
    switch (period) {
    case CustomerTuning::PERIOD_BREAKFAST:
        w[BREAKFAST_DISH] = roll(t.bbreak);
        w[kHot] = roll(t.bhot);
        if (fav == BREAKFAST_DISH) w[fav] = 1;
        break;
    case CustomerTuning::PERIOD_LUNCH:
        // Success means a starter, either appetizer or soup, with the main course left to chance.
        // Failure means soup and main course together.
        if (roll(t.lsounapp)) {
            if (roll(t.lapp))
                w[APPETIZER] = 1;
            else
                w[SOUP] = 1;
            w[MAIN] = roll(t.lmain);
        } else {
            w[SOUP] = w[MAIN] = 1;
        }
        w[DESSERT] = roll(t.ldess);
        w[kCold] = roll(t.lbev);
        if (fav >= APPETIZER && fav <= DESSERT) w[fav] = 1;
        break;
    case CustomerTuning::PERIOD_TEA:
        w[APPETIZER] = roll(t.aapp);
        w[DESSERT] = roll(t.adess);
        w[kHot] = roll(t.ahot);
        if (fav == APPETIZER || fav == DESSERT) w[fav] = 1;
        break;
    default:
        w[APPETIZER] = roll(t.dapp);
        w[SOUP] = roll(t.dsoup);
        w[MAIN] = roll(t.dmain);
        w[DESSERT] = roll(t.ddess);
        w[kCold] = roll(t.dbev);
        w[kHot] = roll(t.dhot);
        if (fav >= APPETIZER && fav <= DESSERT) w[fav] = 1;
        break;
    }
    // One more portion for the repeated dish, but only if its course is in this period's plan. The
    // pick stops at the favourite on reaching it, so both portions can be the same dish.
    if (repeat_dish && fav > 0 && w[fav]) ++w[fav];
    static constexpr i16 kOrder[] = {BREAKFAST_DISH, APPETIZER, SOUP, MAIN, DESSERT, kCold, kHot};
    return run_picks(p, kOrder, i32(sizeof kOrder / sizeof kOrder[0]));
}

i16 UnitCustomer::choose_dishes_group2(bool count_demand) {
    Firm* firm = get_firm();
    FoodMenu* menu = firm ? firm->get_food_menu() : nullptr;
    if (!menu) return CHOICE_NOTHING_FITS;
    const i32 fav = favourite_type(*this, *firm);
    if (fav == 0) return CHOICE_NOTHING_FITS;
    DishPicker p(*this, *firm, *menu, count_demand);
    struct Row {
        i32 threshold, then_below, else_below;
        bool two_of_ten;
    };
    // One row per period: breakfast, lunch, tea, then the rest. r1 chooses between the pairs 7/9
    // and 6/8, r2 within the pair. Breakfast gives type 6 in 48% of cases (80% * 60%), type 8 in
    // 32%, type 7 in 14% and type 9 in 6%.
    static constexpr Row kRows[] = {{80, 70, 60, false}, {60, 30, 40, true}, {40, 30, 60, false}, {30, 70, 40, true}};
    const i32 period = customer_tuning().period(game_clock.minute);
    const Row& row = kRows[period == CustomerTuning::PERIOD_BREAKFAST ? 0
                           : period == CustomerTuning::PERIOD_LUNCH   ? 1
                           : period == CustomerTuning::PERIOD_TEA     ? 2
                                                                      : 3];
    const i32 r1 = misc.random(kPercent), r2 = misc.random(kPercent);
    if (r1 >= row.threshold)
        p.want[r2 < row.then_below ? 7 : 9] = 1;
    else
        p.want[r2 < row.else_below ? 6 : 8] = 1;
    p.want[kRepeatedType] = row.two_of_ten ? misc.random_range(1, 2) : 1;
    // The favourite's type joins the plan if the draws left it out, and a repeat then adds one
    // more on top.
    if (fav >= kGroup2First && fav <= kGroup2Last && !p.want[fav]) p.want[fav] = 1;
    if (repeat_dish && fav >= kGroup2First && fav <= kGroup2Last) ++p.want[fav];
    static constexpr i16 kOrder[] = {6, 7, 8, 9, 10};
    return run_picks(p, kOrder, 5);
}

i16 UnitCustomer::choose_dishes_group3(bool count_demand) {
    Firm* firm = get_firm();
    FoodMenu* menu = firm ? firm->get_food_menu() : nullptr;
    if (!menu) return CHOICE_NOTHING_FITS;
    const i32 fav = favourite_type(*this, *firm);
    if (fav == 0) return CHOICE_NOTHING_FITS;
    DishPicker p(*this, *firm, *menu, count_demand);
    i32* w = p.want;
    const i32 period = customer_tuning().period(game_clock.minute);
    // Types 11 or 12: the first draw chooses which, the second whether.
    const auto first_pair = [&](i32 pick_11_below, i32 yes_below) {
        const i32 r1 = misc.random(kPercent), r2 = misc.random(kPercent);
        if (r2 < yes_below) w[r1 < pick_11_below ? 11 : 12] = 1;
    };
    // Types 13 and 14 at lunch and other times: one, and the other perhaps.
    const auto both_of_second_pair = [&]() {
        const i32 r3 = misc.random(kPercent), r4 = misc.random(kPercent);
        const i32 a = r3 < 50 ? 13 : 14;
        w[a] = 1;
        if (r4 < 70) w[a == 13 ? 14 : 13] = 1;
    };
    switch (period) {
    case CustomerTuning::PERIOD_BREAKFAST:
        // 50% take one of the pair, split 20 to 80: type 11 in 10% of cases, type 12 in 40%,
        // neither in 50%.
        first_pair(20, 50);
        w[misc.random(kPercent) < 20 ? 13 : 14] = 1;
        break;
    case CustomerTuning::PERIOD_LUNCH:
        first_pair(40, 70);
        both_of_second_pair();
        break;
    case CustomerTuning::PERIOD_TEA:
        first_pair(60, 50);
        w[misc.random(kPercent) < 80 ? 13 : 14] = 1;
        break;
    default:
        first_pair(80, 70);
        both_of_second_pair();
        break;
    }
    w[15] = misc.random(kPercent) < 95;
    if (fav >= kGroup3First && fav <= kGroup3Last) {
        // An existing count is kept, so the favourite alone adds no second portion; only a repeat
        // does.
        w[fav] = w[fav] ? w[fav] : 1;
        if (repeat_dish) ++w[fav];
    }
    static constexpr i16 kOrder[] = {11, 12, 13, 14, 15};
    return run_picks(p, kOrder, 5);
}

// ---- favourite recipe -----------------------------------------------------------------------------

void UnitCustomer::favourite_class_group1(i16* cuisine_class, i16* type) {
    // The caller passes in the preferred cuisine, and it survives half of the time for a firm of
    // any class but 4. Otherwise another class of the group replaces it, if there is one besides
    // the firm's own.
    const Firm* firm = get_firm();
    const i16 own = firm ? firm->cuisine_class : 0;
    constexpr i16 kAlwaysOwnClass = 4;
    if (own == kAlwaysOwnClass) {
        *cuisine_class = kAlwaysOwnClass;
    } else if (misc.random(2) != 0) {
        i16 others[kMaxClasses] = {};
        i32 n = 0;
        for (i16 k = 1; k <= RecipeRes::available_cuisine_classes() && n < kMaxClasses; ++k)
            if (RecipeRes::cuisine_class_group(k) == 1 && k != own) others[n++] = k;
        if (n) *cuisine_class = others[misc.random(n)];
    }
    const CustomerTuning& t = customer_tuning();
    switch (t.period(game_clock.minute)) {
    case CustomerTuning::PERIOD_BREAKFAST: *type = BREAKFAST_DISH; break;
    case CustomerTuning::PERIOD_TEA: *type = misc.random(2) ? APPETIZER : DESSERT; break;
    default: *type = i16(misc.random_range(APPETIZER, DESSERT)); break;
    }
}

void UnitCustomer::favourite_class_group2(i16* cuisine_class, i16* type) {
    *cuisine_class = 5;
    *type = i16(misc.random_range(kGroup2First, kGroup2Last));
}

void UnitCustomer::favourite_class_group3(i16* cuisine_class, i16* type) {
    *cuisine_class = 6;
    *type = i16(misc.random_range(kGroup3First, kGroup3Last));
}

i16 UnitCustomer::choose_favourite_recipe() {
    // The favourite is settled once: a later call returns the stored recipe without drawing again.
    // A customer without a visitor gets 0, and nothing is stored.
    if (const i16 kept = get_favourite_recipe()) return kept;
    if (!get_visitor()) return 0;
    const Firm* firm = get_firm();
    i16 cuisine_class = get_preferred_cuisine(), type = 0;
    switch (firm ? RecipeRes::cuisine_class_group(firm->cuisine_class) : 0) {
    case 1: favourite_class_group1(&cuisine_class, &type); break;
    case 2: favourite_class_group2(&cuisine_class, &type); break;
    case 3: favourite_class_group3(&cuisine_class, &type); break;
    default: break;
    }
    // A third scratch list, separate from the two that hold the candidates of a dish choice.
    DynArray& found = unit_array.scratch_c;
    found.clear(false);
    for (i32 id = 1; id <= recipe_res.count; ++id) {
        const RecipeInfo* info = recipe_res.get_recipe(id);
        if (info && info->find_cuisine_class(cuisine_class) && info->find_cuisine_type(type)) {
            const i16 id16 = i16(id);
            found.append(&id16);
        }
    }
    i16 chosen = 0;
    // If no recipe has both the class and the type, any recipe will do, and 0 is stored only when
    // there are none at all. The draw starts at 0 but the list at 1, hence the added 1.
    if (found.count)
        chosen = *static_cast<i16*>(found.get(misc.random(found.count) + 1));
    else if (recipe_res.count > 0)
        chosen = i16(misc.random_range(1, recipe_res.count));
    found.clear(false);
    set_favourite_recipe(chosen);
    return chosen;
}

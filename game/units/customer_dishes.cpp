// A customer's dish list in use: the food orders it places and finds again
// (an order id that was reused for someone else's order reads as none),
// the questions the staff, the panels and the rules ask of the list, the
// decision to order a liked dish once more, the satisfaction that enters
// the firm's customer rating, the payment display over a customer who has
// paid, and the bill itself, booked into the firm's, its company's and its
// franchise's books.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/base/misc.h"
#include "engine/ui2d/font.h"
#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/business/food_menu.h"
#include "game/business/food_order.h"
#include "game/business/franchise.h"
#include "game/business/group_base.h"
#include "game/state/game_clock.h"
#include "game/state/opinion_array.h"
#include "game/state/pop_rank.h"
#include "game/res/beverage_res.h"
#include "game/res/recipe_res.h"
#include "game/res/unit_constants.h"
#include "game/units/customer_tuning.h"
#include "game/units/unit_customer.h"

namespace {

// Keeps a customer's dishes as a list of DishEntry records whose status moves on as they are
// chosen, ordered and eaten, and answers questions from that list. place_dish_order turns an entry
// into a food order in the firm and stores the order's id in the entry, through which the order is
// found again later. Scores, complaints and the firm's ratings flow into satisfaction, which also
// picks the colour of the payment display. pay_bill settles served orders and leaves bill_amount,
// without which payment_display shows nothing. Dish positions passed in or returned count from 1,
// so 0 can mean none.
constexpr i32 kInvalidRepeatMood = 0;
// Two values of the MSG_REPEAT_MOOD bits in message_flags; with neither bit set, the customer has
// not made up its mind yet.
constexpr u8 kMoodKeep = 0x40, kMoodRefuse = 0x80;
constexpr float kMaxScore = 100.0f, kNearlyPerfect = 99.99f, kBestWithoutRepeat = 99.0f;
// satisfaction multiplies by (200 - p) / 100, where p is at least 100: a price rating of 100 keeps
// the whole score, 150 halves it and 200 leaves nothing.
constexpr float kLowestPriceRating = 100.0f, kPriceRatingSpan = 200.0f;
constexpr i32 kMaxComplaint = 100;
constexpr const char* kMixedCasserole = "MIXEDCAS";
// Payment display timings in real milliseconds at speed 1.
constexpr float kShowMs = 7000, kFadeMs = 6000, kStepMs = 250, kFadeInMs = 1000;
// There are more steps than coins: after the third step the coins go out one by one until the last
// stands alone.
constexpr i32 kCoins = 3, kCoinSteps = 5;
constexpr float kAmountGreenAbove = 50.0f;
constexpr const char* kCoinText = "$";
constexpr u32 kGold = 0xFFD52Bu, kAmountGreen = 0x99FF00u, kAmountOrange = 0xFF9900u;
constexpr float kLabelLift = 10.0f;
constexpr i32 kAmountShiftX = -15, kAmountShiftY = -36, kAmountStyle = 1;

}  // namespace

// The cuisine type a recipe has in a firm: the last of its types that fits
// the firm's cuisine class.
i16 cuisine_type_for_firm(const RecipeInfo* info, const Firm* firm) {
    // Gives 0 when the recipe info or the firm is missing.
    return info && firm ? info->cuisine_type_for_class(firm->cuisine_class) : 0;
}

// ---- food orders -----------------------------------------------------------------------------

namespace {

// Trusts a stored id just when the order exists, validates and carries this customer's id;
// otherwise the caller gets nullptr. pay_bill does its own checks instead, because it must also
// close orders whose dish is gone.
FoodOrder* own_order(const UnitCustomer& c, i16 id) {
    FoodOrder* order = food_order_array.get(id);
    if (!order || order->validate() != ORDER_VALID || order->customer != i16(c.id)) return nullptr;
    return order;
}

}  // namespace

FoodOrder* UnitCustomer::get_current_food_order() const { return own_order(*this, current_food_order); }

float UnitCustomer::get_current_order_price() const {
    const FoodOrder* order = get_current_food_order();
    return order ? order->price : 0.0f;
}

FoodOrder* UnitCustomer::get_dish_food_order(i32 i) const {
    if (i < 1 || i > dish_count) return nullptr;
    // i counts from 1, the array from 0.
    return own_order(*this, dishes[i - 1].food_order);
}

// Builds the order from entry i of the list and returns the id that the firm gives it, or 0
// without a menu or with i out of range. The id is also kept in the entry, where
// get_dish_food_order and pay_bill look for it.
i16 UnitCustomer::place_dish_order(i32 i, i32 course) {
    Firm* firm = get_firm();
    FoodMenu* menu = firm ? firm->get_food_menu() : nullptr;
    if (!menu || i < 1 || i > dish_count) return 0;
    DishEntry& entry = dishes[i - 1];
    FoodOrderSpec spec;
    // One number range covers dishes and beverages: kinds up to the count of available cuisine
    // types are dishes, higher ones are beverages.
    if (entry.kind <= RecipeRes::available_cuisine_types())
        spec.dish = menu->get_dish(menu->find_dish(entry.item));
    else
        spec.beverage = menu->get_beverage(menu->find_beverage(entry.item));
    spec.customer = i16(id);
    spec.time_ordered = game_clock.minute;
    spec.table = target_items[kSeatItem];
    spec.firm = i16(firm->id);
    spec.course = u8(course);
    // The price comes from the list entry, not from the menu, so a later change of the menu price
    // does not alter it.
    spec.price = entry.price;
    spec.set_menu = message_flags & MSG_SET_KIND;
    FoodOrder order;
    order.clear();
    order.init(spec);
    entry.food_order = i16(firm->add_customer_order(order));
    return entry.food_order;
}

// Returns the first entry with this status, or 0. A search for CHOSEN also changes the list:
// entries that can no longer be had become DROPPED on the way. If entry 1 is unavailable and entry
// 2 is available, entry 1 is dropped and 2 is returned; if the firm is not open, each CHOSEN entry
// is dropped and the result is 0.
i32 UnitCustomer::find_dish_by_status(i32 status) {
    const Firm* firm = get_firm();
    for (i32 i = 1; i <= dish_count; ++i) {
        DishEntry& d = dishes[i - 1];
        if (d.status != status) continue;
        if (status == DishEntry::CHOSEN && (!firm || firm->open_state != FIRM_OPEN || !is_dish_available(i))) {
            d.status = DishEntry::DROPPED;
            continue;
        }
        return i;
    }
    return 0;
}

// ---- queries on the list -----------------------------------------------------------------------

bool UnitCustomer::has_eaten_dish() const {
    for (i32 i = 0; i < dish_count; ++i)
        if (!dishes[i].is_beverage() && dishes[i].status == DishEntry::EATEN) return true;
    return false;
}

namespace {

// Compares recipe definitions, not recipe ids, so two recipes made from the same definition both
// count. A favourite of 0 means there is none, and a recipe that no longer exists does not match.
bool is_favourite(const DishEntry& d, i16 favourite) {
    if (d.is_beverage() || !favourite) return false;
    const Recipe* r = recipe_array.get(d.item);
    return r && r->definition == favourite;
}

}  // namespace

// The status is not looked at, so an entry that was dropped counts as well.
bool UnitCustomer::ordered_favourite_recipe() const {
    const i16 favourite = get_favourite_recipe();
    for (i32 i = dish_count - 1; i >= 0; --i)
        if (is_favourite(dishes[i], favourite)) return true;
    return false;
}

i16 UnitCustomer::favourite_dish_score() const {
    const i16 favourite = get_favourite_recipe();
    // Searching from the end gives the latest favourite entry. Its score is returned as it stands,
    // and 0 means that there is no such entry.
    for (i32 i = dish_count - 1; i >= 0; --i)
        if (is_favourite(dishes[i], favourite)) return dishes[i].score;
    return 0;
}

// Averages the entries with a score of 0 or more; a negative score marks a dish without one. A
// beverage counts as 100 or not at all. Scores 60 and 81 plus one beverage give 241 / 3 = 80 with
// beverages and 141 / 2 = 70 without, both rounded down.
i16 UnitCustomer::mean_dish_score(bool beverages_count) const {
    i32 sum = 0, n = 0;
    for (i32 i = 0; i < dish_count; ++i) {
        const DishEntry& d = dishes[i];
        if (d.is_beverage()) {
            if (!beverages_count) continue;
            sum += i32(kMaxScore);
            ++n;
        } else if (d.score >= 0) {
            sum += d.score;
            ++n;
        }
    }
    return n ? i16(sum / n) : 0;
}

i16 UnitCustomer::best_eaten_dish() const {
    i16 best = 0;
    i32 best_score = 0;
    for (i32 i = dish_count - 1; i >= 0; --i) {
        const DishEntry& d = dishes[i];
        // Searching from the end and skipping equal scores lets the later dish win a tie. A dish
        // needs a score above 0 to be returned at all.
        if (d.is_beverage() || d.status != DishEntry::EATEN || d.score <= best_score) continue;
        best = d.item;
        best_score = d.score;
    }
    return best;
}

// Returns the last eaten dish whose recipe lacks an ingredient of its definition, or 0. The recipe
// named by kMixedCasserole is exempt from the comparison.
i16 UnitCustomer::find_dish_missing_ingredient() const {
    const i16 mixed = recipe_res.find_recipe(kMixedCasserole);
    for (i32 i = dish_count - 1; i >= 0; --i) {
        const DishEntry& d = dishes[i];
        if (d.is_beverage() || d.status != DishEntry::EATEN) continue;
        const Recipe* r = recipe_array.get(d.item);
        const RecipeInfo* info = r ? recipe_res.get_recipe(r->definition) : nullptr;
        if (!info || r->definition == mixed) continue;
        for (i32 k = 1; k <= info->ingredient_count; ++k)
            if (!r->find_ingredient(info->get_ingredient(k)->ingredient)) return d.item;
    }
    return 0;
}

// ---- repeat dish ----------------------------------------------------------------------------------

i16 UnitCustomer::can_add_repeat_dish(bool choose) const {
    const i16 favourite = get_favourite_recipe();
    if (repeat_dish || phase > 3 || !recipe_res.get_recipe(favourite)) return 0;
    if (!choose) return 1;
    i16 best = 0;
    i32 best_rating = -1;
    for (i32 id = recipe_array.size(); id >= 1; --id) {
        const Recipe* r = recipe_array.get(id);
        if (!r || r->definition != favourite) continue;
        const i32 rating = r->food_rating(0, 0, true);
        // The start value of -1 lets a rating of 0 qualify. Ids run downwards, so on equal ratings
        // the higher id is kept.
        if (rating > best_rating) {
            best = i16(id);
            best_rating = rating;
        }
    }
    return best;
}

// The tests run from general to particular, and the first that fails decides the answer. Nothing
// but the mood bits changes before the offer is accepted.
i16 UnitCustomer::try_add_repeat_dish(i16 recipe, float price, i32 chef) {
    const Recipe* r = recipe_array.get(recipe);
    if (!r || price < 0 || !can_add_repeat_dish(false)) return REPEAT_REFUSED;
    if (dish_count >= kMaxDishes) return REPEAT_LIST_FULL;
    const RecipeInfo* info = recipe_res.get_recipe(r->definition);
    const i16 kind = cuisine_type_for_firm(info, get_firm());
    const i16 favourite = get_favourite_recipe();
    bool same_kind = false, same_dish = false;
    for (i32 i = 0; i < dish_count; ++i) {
        const DishEntry& d = dishes[i];
        if (d.is_beverage()) continue;
        if (is_favourite(d, favourite)) return REPEAT_HAS_FAVOURITE;
        if (d.kind == kind) {
            same_kind = true;
            same_dish |= d.item == recipe;
        }
    }
    if (same_kind) {
        // The mood is decided once and stored, so repeating the offer cannot get a new roll. A
        // different dish of the same kind on the list means refusal; if this very recipe is there,
        // the chance is even.
        if (!(message_flags & MSG_REPEAT_MOOD)) {
            const u8 mood = !same_dish || misc.random_float(0, 1) <= 0.5f ? kMoodRefuse : kMoodKeep;
            message_flags = u8((message_flags & ~MSG_REPEAT_MOOD) | mood);
        }
        if ((message_flags & MSG_REPEAT_MOOD) == kMoodRefuse) return REPEAT_NOT_IN_MOOD;
    }
    // A free dish counts as value 100, which also avoids a division by zero. A rating of 60 at
    // price 12 gives 5.
    const float value = price == 0 ? kMaxScore : float(r->food_rating(chef, 0, true)) / price;
    if (value < unit_constants.min_quality_per_price) return REPEAT_POOR_VALUE;
    repeat_dish = recipe;
    repeat_price = price;
    // In these two phases the dish joins the list at once; in others just repeat_dish and
    // repeat_price are remembered. The check against kMaxDishes above keeps the new index inside
    // the array.
    if (phase == PHASE_WAITING || phase == PHASE_EATING) {
        DishEntry& d = dishes[dish_count++];
        d.item = recipe;
        d.price = price;
        d.kind = u8(kind);
        d.status = DishEntry::CHOSEN;
        d.food_order = 0;
        if (Firm* firm = get_firm()) firm->count_repeat_order();
    }
    (void)kInvalidRepeatMood;
    return REPEAT_ACCEPTED;
}

// ---- opinions and satisfaction ------------------------------------------------------------------

Opinion* UnitCustomer::get_opinion(i32 i) const {
    // The list holds i16 opinion ids, which have to be looked up in opinion_array. A missing entry
    // gives nullptr.
    const void* entry = opinions.get(i);
    return entry ? opinion_array.get(*static_cast<const i16*>(entry)) : nullptr;
}

i16 UnitCustomer::complaint_weight() const {
    i32 sum = 0;
    for (i32 i = 1; i <= opinions.count; ++i)
        if (const Opinion* o = get_opinion(i)) sum += o->seriousness();
    // Seriousness values of 70 and 45 add up to 115 and are cut to 100.
    return i16(std::clamp(sum, 0, kMaxComplaint));
}

// Weighs food, environment, service and consistency, scales the result by price, takes off
// complaints and adds bonuses for dishes above expectation and for the favourite. The result lies
// between 0 and 100, and is 0 without a firm.
float UnitCustomer::satisfaction() const {
    const Firm* firm = get_firm();
    if (!firm) return 0;
    const CustomerTuning& t = customer_tuning();
    Franchise* franchise = firm->get_franchise();
    // The franchise weight joins the sum just for a franchise firm, so the shares add up to 1
    // either way. Weights of 4, 3, 2 and 1 make the food share 0.4 with a franchise and 4 / 9
    // without.
    const float w = t.food + t.envir + t.service + (franchise ? t.francons : 0.0f);
    const float food_w = w ? t.food / w : 0, envir_w = w ? t.envir / w : 0, service_w = w ? t.service / w : 0,
                fran_w = w && franchise ? t.francons / w : 0;
    const float p = std::max(kLowestPriceRating, float(firm->price_rating));
    const float food = mean_dish_score(false);
    const float c = complaint_weight();
    const float expectation = get_quality_expectation();
    const i16 favourite = get_favourite_recipe();
    const FoodMenu* menu = firm->get_food_menu();
    float g = 0, f = 0;
    i32 eaten = 0;
    for (i32 i = 0; i < dish_count; ++i) {
        const DishEntry& d = dishes[i];
        if (d.is_beverage()) continue;
        if (d.status == DishEntry::EATEN) {
            // Becomes the mean distance from expectation once divided by eaten below: scores 70
            // and 90 against 60 give 20.
            g += float(d.score) - expectation;
            ++eaten;
        }
        if (!is_favourite(d, favourite)) continue;
        const Recipe* r = recipe_array.get(d.item);
        // A score of -1 means not scored yet, so the recipe's rating stands in for it.
        const float s = d.score == -1 && r ? float(r->food_rating(0, 0, true)) : float(d.score);
        const float weight = d.status == DishEntry::CHOSEN || d.status == DishEntry::ORDERED ? unit_constants.farecior
                             : d.status == DishEntry::EATEN                                  ? unit_constants.fareciea
                                                                                             : 0.0f;
        // With a score of 80, an expectation of 60 and a weight of 0.5 this gives (20 + 20) * 0.5
        // / 5 = 4.
        if (s - expectation > 0) f = (s - expectation + 20) * weight / 5;
        if (repeat_dish && recipe_array.get(repeat_dish) && menu) {
            const FoodMenuDish* m = menu->get_dish(menu->find_dish(d.item));
            // Despite its name this is a price: the menu's present one. If it is 12 and the
            // customer's entry says 10, the saving of 2 times fareprice is added.
            const float ratio = m ? m->discounted_price() : 0;
            if (m && ratio > d.price) f += (ratio - d.price) * unit_constants.fareprice;
        }
        if (f < 0) f = 0;
    }
    if (eaten) g /= float(eaten);
    const float k = franchise ? float(franchise->update_consistency()) : 0.0f;
    float s =
        (food * food_w + firm->service_rating * service_w + float(firm->environment_rating) * envir_w + k * fran_w) *
            (kPriceRatingSpan - p) / 100 -
        c * t.comprat + g * unit_constants.foradimu + f;
    s = std::clamp(s, 0.0f, kMaxScore);
    // The very top is kept for customers with a repeat dish; without one, a score above 99.99
    // becomes 99.
    if (!repeat_dish && s > kNearlyPerfect) s = kBestWithoutRepeat;
    return s;
}

// ---- the payment display ------------------------------------------------------------------------

bool UnitCustomer::payment_display(PaymentDisplay* out) {
    // Returns false, with out untouched, as long as there is nothing to show: not stood up, no
    // bill, or the time is over.
    if (stood_up_stamp == 0 || bill_amount == 0) return false;
    // Converts milliseconds to game minutes, since minutes_since measures the elapsed time in
    // those.
    const float per_ms = customer_tuning().prospeed / 1000.0f;
    const float total = kShowMs * per_ms, fade = kFadeMs * per_ms, step = kStepMs * per_ms, text = 3 * step,
                fade_in = kFadeInMs * per_ms;
    const float e = game_clock.minutes_since(stood_up_stamp);
    if (e > total) return false;
    // The first call inside the time window just sets the flag; drawing begins with the next call.
    if (!(message_flags & MSG_PAYMENT_SHOWN)) {
        message_flags |= MSG_PAYMENT_SHOWN;
        return false;
    }
    float m = 1;
    // Full strength until 6000 ms, then down to 0 at 7000 ms, so 0.5 at 6500 ms. The divisor
    // cannot be 0 here, because e is above fade and not above total.
    if (e > fade) m = std::clamp(1 - (e - fade) / (total - fade), 0.0f, 1.0f);
    const i32 steps = step > 0 ? i32(e / step) : kCoinSteps;
    // One step lasts 250 ms. Steps 1 to 3 show coin 1, coins 1 and 2, then all three; step 4 shows
    // coins 2 and 3; from step 5 on coin 3 stays alone. As masks: 1, 3, 7, 6, 4.
    const i32 a = std::clamp(steps, 1, kCoins), b = std::clamp(steps, 1, kCoinSteps);
    u8 coins = 0;
    for (i32 i = 1; i <= a; ++i)
        if (b <= a || i > b - a) coins |= u8(1 << (i - 1));
    out->coins = coins;
    out->fade = m;
    // The amount starts after three steps, at 750 ms, and is solid at 1750 ms; the final fade
    // applies to it too.
    out->amount_alpha = e > text && fade_in > 0 ? std::clamp((e - text) / fade_in, 0.0f, 1.0f) * m : 0.0f;
    out->amount_green = satisfaction() > kAmountGreenAbove;
    return true;
}

void UnitCustomer::draw_payment_popup(LabelBoxes* boxes) {
    PaymentDisplay d;
    if (!payment_display(&d)) return;
    NameLabel label;
    label.bone_offset[2] = kLabelLift;
    // The amount's font is set before measuring, because the box below is sized with it; the coins
    // then switch to the larger font, and the amount sets it back.
    label.font = &font_futura_xblk_12_bold_shadow_crop;
    i32 x = 0, y = 0;
    if (!name_label_anchor(label, &x, &y)) return;
    // Guests of one table pay together: where this amount would cover one
    // already shown, it moves up above it (the coins stay, a coin over a
    // coin hides nothing). Its place is kept from the first coin on, so
    // nothing jumps when it shows.
    char amount[32];
    std::snprintf(amount, sizeof amount, "%s", misc.format_float(bill_amount, kAmountStyle));
    i32 lift = 0;
    if (boxes) {
        const i32 ax = x + kAmountShiftX, ay = y + kAmountShiftY;
        const i32 w = label.font->text_width(amount, -1, 0, 0, 1.0f), h = label.font->font_height;
        // The box includes its corner pixels, hence the - 1. The returned shift is added to the
        // amount's vertical offset; without boxes it stays 0.
        lift = boxes->place({ax, ay, ax + w - 1, ay + h - 1});
    }
    // The coins rise one after another above the head, each larger and
    // more solid than the one before.
    static constexpr u8 kCoinAlpha[kCoins] = {80, 160, 255};
    static constexpr float kCoinSize[kCoins] = {0.33f, 0.66f, 1.0f};
    static constexpr i32 kCoinShift[kCoins] = {0, -20, -40};
    // Clamps before the shift, so that alpha cannot run over its eight bits; the rgb constants
    // leave those bits empty.
    auto argb = [](float alpha, u32 rgb) { return u32(std::clamp(alpha, 0.0f, 255.0f)) << 24 | rgb; };
    for (i32 i = 0; i < kCoins; ++i) {
        if (!(d.coins & (1 << i))) continue;
        label.text = kCoinText;
        label.font = &font_futura_xblk_20_bold_shadow_crop;
        label.colour = argb(float(kCoinAlpha[i]) * d.fade, kGold);
        label.size = kCoinSize[i];
        label.dx = label.dy = kCoinShift[i];
        put_name_label(label, x, y);
    }
    if (d.amount_alpha <= 0) return;
    label.text = amount;
    label.font = &font_futura_xblk_12_bold_shadow_crop;
    label.colour = argb(d.amount_alpha * 255.0f, d.amount_green ? kAmountGreen : kAmountOrange);
    label.size = 1.0f;
    label.dx = kAmountShiftX;
    label.dy = kAmountShiftY + lift;
    put_name_label(label, x, y);
}

// ---- the bill -----------------------------------------------------------------------------------------

void UnitCustomer::pay_bill() {
    Firm* firm = get_firm();
    if (!firm) return;
    FoodMenu* menu = firm->get_food_menu();
    const u8 set_kind = message_flags & MSG_SET_KIND;
    if (!set_kind) bill_amount = 0;
    float ordered = 0, bill = 0, takings = 0, food_cost = 0, beverage_cost = 0;
    for (i32 i = 0; i < dish_count; ++i) {
        const DishEntry& d = dishes[i];
        // Counts each entry, eaten or not, because it is the base for the served share of a set.
        ordered += d.price;
        FoodOrder* order = food_order_array.get(d.food_order);
        if (d.status != DishEntry::EATEN || !order || order->customer != i16(id) || order->state != ORDER_SERVED)
            continue;
        // Marking the order as paid keeps it from being charged again, since just ORDER_SERVED
        // passes the test above.
        order->state = ORDER_PAID;
        firm->book_served_order(order->id);
        const i32 fault = order->validate();
        if (!order->is_beverage_order()) {
            // The order is already paid and booked as served by now, but a dish that is gone adds
            // neither price nor cost.
            if (fault == ORDER_DISH_GONE) continue;
            bill += order->price;
            if (!set_kind) takings += order->price, bill_amount += order->price;
            if (const Recipe* r = recipe_array.get(order->recipe_id)) {
                food_cost += r->ingredient_cost();
                // Popularity rises just for recipes that have a rank.
                if (pop_rank.recipe_rank(order->recipe_id))
                    recipe_array.get(order->recipe_id)->add_popularity(customer_tuning().recipop);
            }
        } else {
            if (fault == ORDER_BEVERAGE_GONE) continue;
            bill += order->price;
            if (!set_kind) takings += order->price, bill_amount += order->price;
            if (const BeverageInfo* b = beverage_res.get(order->beverage_id)) beverage_cost += b->cost;
        }
    }
    if (set_kind && ordered != 0) {
        if (FoodMenuSection* set = menu ? menu->get_section(set_kind) : nullptr) {
            // The counter itself goes on growing; just the weight f is limited to mcounter, so
            // that new bills keep their influence on the mean.
            const i32 f = std::clamp(++set->customers[FOOD_MENU_CURRENT], i16(1), i16(customer_tuning().mcounter));
            float& average = set->mean_bill[FOOD_MENU_CURRENT];
            // A running mean: with f = 3, an average of 20 and a bill of 26 it becomes (2 * 20 +
            // 26) / 3 = 22. It has to come before the scaling below, as it uses the full price of
            // the set.
            average = (float(f - 1) * average + bill_amount) / float(f);
            set->food_rating[FOOD_MENU_CURRENT] = u8(set->mean_dish_rating());
        }
        // For a set price of 30, entries worth 40 in total and 30 of them served, the customer
        // pays 30 / 40 * 30 = 22.5.
        bill_amount = bill / ordered * bill_amount;
        takings = bill_amount;
    }
    // Reached even when nothing was served; the amounts are then 0.
    firm->book_bill(takings, food_cost, beverage_cost);
    firm->add_customer_takings(takings);
}

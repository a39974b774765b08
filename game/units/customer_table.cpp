// What a seated customer does at its table while it waits: talking with a
// neighbour, raising a glass together, a gesture with its drink, an
// impatient gesture, three pastimes and a cake for the whole party; the
// partner searches they share; the table food that the drinking order
// takes into the hand and puts back; and the drinking order 17 and the cup
// orders 115 to 121 themselves. Every activity sets the task parameter to
// its own code before it starts anything, so that the visit knows what is
// finishing. A seated unit that is no customer is passed over by every
// search.
#include <cstdio>
#include <iterator>
#include <cstring>
#include <initializer_list>

#include "engine/base/misc.h"
#include "game/business/firm.h"
#include "game/business/food_order.h"
#include "game/state/game_clock.h"
#include "game/interior/item.h"
#include "game/interior/item_set.h"
#include "game/interior/seating.h"
#include "game/res/beverage_res.h"
#include "game/res/item_res.h"
#include "game/res/unit_constants.h"
#include "game/city/visitor.h"
#include "game/units/customer_tasks.h"
#include "game/units/prop_ids.h"
#include "game/units/unit_array.h"

namespace {

// table_set turns away sets of any other type, so a chair outside a set of this type offers
// neither a talk partner nor a celebration.
constexpr i16 kTableSetType = 1;
constexpr i16 kModelClassA = 1, kModelClassB = 6;
// Table items by type code: a drink, a plate of food, a cover, a cake.
constexpr i16 kDrinkType = 133, kPlateType = 1, kCoverType = 64, kCakeType = 5, kCupType = 65;
constexpr i16 kDishType = SEAT_TYPE_DISH;
constexpr i32 kPropFade = 10, kRightHand = 0;
constexpr i32 ORDER_TABLE_DRINK = 17, ORDER_PASTIME_20 = 20, ORDER_PASTIME_21 = 21, ORDER_PASTIME_22 = 22;
constexpr i16 kToastVariant = 0x5000;
// An order parameter packs two values: the variant in the top four bits and a duration in the
// lower twelve. 0x5078 splits into variant 0x5000 and duration 120, so a duration can't exceed
// 4095.
constexpr i16 kVariantMask = i16(0xF000), kDurationMask = 0x0FFF;
// Task parameter codes of the activities.
constexpr i16 PARAM_TALK = 1, PARAM_GESTURE = 3, PARAM_IMPATIENT = 6, PARAM_TOAST = 7, PARAM_PASTIME_20 = 8,
              PARAM_PASTIME_21 = 9, PARAM_PASTIME_22 = 10, PARAM_CELEBRATE = 20;
// Variants of a recipe food item: plain, in the hand, glass, on a plate.
constexpr const char* kVariantSuffix[] = {"", "_HA", "_GL", "_PL"};
// The first two are positions in kVariantSuffix and must follow its order. The third is also 3,
// but is compared with the stage of a recipe entry and has nothing to do with the suffixes.
constexpr i32 kHandVariant = 1, kPlateVariant = 3, kRecipeItemKindPlate = 3;
// Drink kinds of order 17.
constexpr i16 DRINK_NONE = 0, DRINK_TABLE = 1, DRINK_MUG = 2, DRINK_TEA = 3;
constexpr const char* kMugDrinks[] = {"BEER", "CCOFFEE"};

UnitCustomer* seated_customer(const ItemDiningChair& chair) {
    Unit* u = unit_array.get(chair.customer);
    return u ? u->as_customer() : nullptr;
}

ItemDiningChair* chair_of(const ItemSet& set, i32 n) {
    Item* item = item_array.get(set.get_member(n));
    return item ? item->as_dining_chair() : nullptr;
}

// Accepts a null chair, so callers can pass the result of seat_chair() straight in and test only
// the set.
const ItemSet* table_set(const ItemDiningChair* chair) {
    const ItemSet* set = chair ? item_set_array.get(chair->set_id) : nullptr;
    return set && set->set_type == kTableSetType ? set : nullptr;
}

void issue(Unit& u, i32 order, i16 param) { u.issue_order(UnitOrder::set(order, 0, 0, 0, param)); }

// The task id is tested first because the listed states mean something only within the meal task.
bool runs_meal_in(const Unit& u, std::initializer_list<i32> states) {
    if (u.task.id != UNIT_CUSTOMER_TASK_HAVE_MEAL) return false;
    for (i32 s : states)
        if (u.task.state == s) return true;
    return false;
}

bool food_served(const UnitCustomer& c) {
    const FoodOrder* order = c.get_current_food_order();
    return order && order->state == ORDER_SERVED;
}

// The recipe food item the chair's place is served: the dish on the table.
i32 recipe_food_item(const ItemDiningChair& chair) {
    const Item* dish = chair.get_table_item(kDishType);
    return dish ? dish->info : 0;
}

}  // namespace

// Finds a variant by name: an item named SOUP with variant 1 is looked up as SOUP_HA. Variant 0
// gives back info itself. An unknown item or a variant outside the suffix table gives 0.
i32 item_variant(i32 info, i32 variant) {
    const ItemInfo* def = item_res.get_info(info);
    if (!def || variant < 0 || variant >= i32(std::size(kVariantSuffix))) return 0;
    if (variant == 0) return info;
    // The four extra bytes hold the longest suffix, which has three characters. A longer suffix
    // would be cut off by snprintf and the lookup would use the wrong name, so enlarge this with
    // the table.
    char name[sizeof def->name + 4];
    std::snprintf(name, sizeof name, "%s%s", def->name, kVariantSuffix[variant]);
    return item_res.find_info_by_name(name);
}

// Customers of these two model classes are kept out of toasts, impatience, order 20, cakes and
// dish reactions, but not out of plain talk.
bool UnitCustomer::is_model_class_1_or_6() const {
    return look.model_class == kModelClassA || look.model_class == kModelClassB;
}

ItemDiningChair* UnitCustomer::seat_chair() const {
    Item* item = item_array.get(target_items[kSeatItem]);
    return item ? item->as_dining_chair() : nullptr;
}

// A customer without a group matches nobody here, not even itself, unless any_customer is set.
// That is why try_celebrate compares with this before it asks.
bool UnitCustomer::same_party(const UnitCustomer& other, bool any_customer) const {
    if (any_customer) return true;
    const VisitorGroup* mine = get_group();
    return mine && mine == other.get_group();
}

// ---- activities ----------------------------------------------------------------------------

i32 UnitCustomer::try_partner_talk() {
    // Any setting but 'Y' limits the search to the customer's own group. When the search succeeds
    // it has already linked both partner fields, so only the two tasks remain to be started.
    Unit* partner_unit = unit_array.get(find_talk_partner(unit_constants.party != 'Y'));
    if (!partner_unit) return 0;
    // The two sides get opposite parameters: if t is 0 the partner gets 1. sit_talk_process picks
    // the talk order by this value, so the pair never plays the same one.
    const i16 t = i16(misc.random(2));
    // This marks the task about to be interrupted, so it has to be written before push_task;
    // afterwards task.param belongs to the talk, which start_task gives its own value.
    task.param = PARAM_TALK;
    push_task(0);
    start_task(UNIT_CUSTOMER_TASK_SIT_TALK, t);
    partner_unit->task.param = PARAM_TALK;
    partner_unit->push_task(0);
    partner_unit->start_task(UNIT_CUSTOMER_TASK_SIT_TALK, i16(1 - t));
    return 1;
}

i32 UnitCustomer::try_gesture() {
    if (!has_food_on_table()) return 0;
    task.param = PARAM_GESTURE;
    // Parameter 0 carries no toast variant, so order 17 runs without the toast action.
    issue(*this, ORDER_TABLE_DRINK, 0);
    return 1;
}

i32 UnitCustomer::try_toast() {
    // The pair is linked by the search, and both units then get the same order with the toast
    // variant. Order 17 clears each unit's partner field when it ends.
    Unit* partner_unit = unit_array.get(find_toast_partner(unit_constants.toast != 'Y'));
    if (!partner_unit) return 0;
    task.param = PARAM_TOAST;
    issue(*this, ORDER_TABLE_DRINK, kToastVariant);
    partner_unit->task.param = PARAM_TOAST;
    issue(*partner_unit, ORDER_TABLE_DRINK, kToastVariant);
    return 1;
}

i32 UnitCustomer::try_impatient_gesture() {
    if (!can_show_impatience()) return 0;
    task.param = PARAM_IMPATIENT;
    issue(*this, ORDER_WAIT_ORDER_TOO_LONG, 1);
    return 1;
}

// The number drawn from a to b travels as the order's parameter. If the condition fails, neither
// the task parameter nor the running order is touched. The next two functions follow the same
// pattern.
i32 UnitCustomer::try_order_20(i32 a, i32 b) {
    if (!can_do_order_20()) return 0;
    task.param = PARAM_PASTIME_20;
    issue(*this, ORDER_PASTIME_20, i16(misc.random_range(a, b)));
    return 1;
}

i32 UnitCustomer::try_order_21(i32 a, i32 b) {
    if (!can_do_order_21()) return 0;
    task.param = PARAM_PASTIME_21;
    issue(*this, ORDER_PASTIME_21, i16(misc.random_range(a, b)));
    return 1;
}

i32 UnitCustomer::try_order_22(i32 a, i32 b) {
    if (!can_do_order_22()) return 0;
    task.param = PARAM_PASTIME_22;
    issue(*this, ORDER_PASTIME_22, i16(misc.random_range(a, b)));
    return 1;
}

// One customer starts the celebration for the whole table. can_celebrate has already checked
// everybody, so this loop only hands out the tasks, the caller's own among them.
i32 UnitCustomer::try_celebrate() {
    const bool same_group = unit_constants.celebrate != 'Y';
    if (!can_celebrate(same_group)) return 0;
    const ItemSet* set = table_set(seat_chair());
    for (i32 n = 1; set && n <= set->member_count; ++n) {
        ItemDiningChair* chair = chair_of(*set, n);
        UnitCustomer* c = chair ? seated_customer(*chair) : nullptr;
        if (!c || (c != this && !same_party(*c, !same_group))) continue;
        // The host is marked by holding its own id as partner, and guests hold 0. The celebrate
        // handlers tell the two roles apart by this alone.
        c->partner = c == this ? i16(id) : 0;
        c->task.param = PARAM_CELEBRATE;
        c->push_task(0);
        c->start_task(UNIT_CUSTOMER_TASK_CELEBRATE, 0);
    }
    return 1;
}

// ---- conditions and partner searches ----------------------------------------------------------

i16 UnitCustomer::find_talk_partner(bool same_group) {
    // A partner that still exists means the customer is already engaged. An id whose unit is gone
    // doesn't block the search and is reset on the next line.
    if (unit_array.get(partner)) return 0;
    partner = 0;
    const ItemDiningChair* own = seat_chair();
    // No talk starts while a server is at the customer's own chair; the loop below applies the
    // same rule to the neighbour's chair.
    if (!own || own->server) return 0;
    const ItemSet* set = table_set(own);
    if (!set) return 0;
    for (i32 n = set->member_count; n >= 1; --n) {
        const ItemDiningChair* chair = chair_of(*set, n);
        if (!chair || chair == own || chair->server) continue;
        UnitCustomer* m = seated_customer(*chair);
        if (!m || m == this || unit_array.get(m->partner)) continue;
        if (!runs_meal_in(*m, {MEAL_WAIT_ORDER, MEAL_WAIT_FOOD, MEAL_WAIT_BILL, MEAL_READY})) continue;
        // The neighbour must be sitting idle with no served food, so that the talk doesn't cut
        // into another order or a meal.
        if (m->order.id != ORDER_SIT_IDLE || food_served(*m) || !own->is_neighbour(*chair)) continue;
        if (same_group && (!get_group() || get_group() != m->get_group())) return 0;
        partner = i16(m->id);
        m->partner = i16(id);
        return partner;
    }
    return 0;
}

bool UnitCustomer::has_food_on_table() const {
    const ItemDiningChair* chair = seat_chair();
    return chair && recipe_food_item(*chair) &&
           (chair->can_place_table_item(kDrinkType) || chair->can_place_table_item(kPlateType));
}

// The tests on the customer itself come first because find_talk_partner links the pair as soon as
// it succeeds. The partner's own fitness can be judged only after that.
i16 UnitCustomer::find_toast_partner(bool same_group) {
    if (is_model_class_1_or_6() || !has_food_on_table()) return 0;
    const i16 p = find_talk_partner(same_group);
    Unit* u = unit_array.get(p);
    UnitCustomer* other = u ? u->as_customer() : nullptr;
    if (!other) return 0;
    if (!other->is_model_class_1_or_6() && other->has_food_on_table()) return p;
    // The partner can't toast, so the link made by the search is undone on both sides. Left in
    // place, it would keep both customers out of later searches.
    other->partner = 0;
    partner = 0;
    return 0;
}

// The limit itself already counts: with wait_food_limit at 30, the gesture is possible from minute
// 30 on, but not at minute 29. A set VISIT_FOOD_WAIT flag rules it out.
bool UnitCustomer::can_show_impatience() const {
    return !is_model_class_1_or_6() && !(visit_flags & VISIT_FOOD_WAIT) &&
           game_clock.minutes_since(order_placed_stamp) >= unit_constants.wait_food_limit;
}

// True when order is the customer's last dish and enough dishes lead up to it. With atm_count 4,
// the third of three dishes gives before = 3 and after = 0, which passes; the second gives before
// = 2 and after = 1, which fails. Any opinion already held rules it out.
bool UnitCustomer::ate_much(const FoodOrder* order) const {
    if (is_model_class_1_or_6() || opinions.count || !order || order->is_beverage_order()) return false;
    i32 before = 0, after = 0;
    bool found = false;
    for (i32 i = 1; i <= dish_count; ++i) {
        const FoodOrder* o = get_dish_food_order(i);
        if (!found) {
            // Counts every slot up to and including the order's own, empty ones too, whereas after
            // counts only slots that hold an order.
            ++before;
            found = o == order;
        } else if (o) {
            ++after;
        }
    }
    return found && before >= unit_constants.atm_count - 1 && after == 0;
}

bool UnitCustomer::can_react_to_dish(const FoodOrder* order) const {
    return !is_model_class_1_or_6() && order && !order->is_beverage_order();
}

// Keeps direct neighbours from doing order 20 at the same time. The occupant's order is read from
// the unit itself, so this holds for any seated unit, customer or not.
bool UnitCustomer::can_do_order_20() const {
    if (is_model_class_1_or_6()) return false;
    const ItemDiningChair* own = seat_chair();
    if (!own || !own->can_place_table_item(kCoverType)) return false;
    const ItemDiningTable* table = own->get_table();
    if (!table) return false;
    for (i32 n = 1; n <= ItemDiningTable::kChairSlots; ++n) {
        const ItemDiningChair* chair = table->get_chair(n);
        if (!chair || chair == own || !own->is_neighbour(*chair)) continue;
        const Unit* u = unit_array.get(chair->customer);
        if (u && u->order.id == ORDER_PASTIME_20) return false;
    }
    return true;
}

// The cake concerns the whole table, so a single unfit seat refuses it for all. At least one other
// customer must take part: someone sitting alone gets false, because diner is never set.
bool UnitCustomer::can_celebrate(bool same_group) const {
    if (is_model_class_1_or_6() || unit_array.get(partner)) return false;
    const ItemDiningChair* own = seat_chair();
    if (!own || !own->can_place_table_item(kCakeType) || own->server) return false;
    const ItemSet* set = table_set(own);
    if (!set) return false;
    bool diner = false;
    for (i32 n = set->member_count; n >= 1; --n) {
        const ItemDiningChair* chair = chair_of(*set, n);
        if (!chair || chair == own) continue;
        // Tested before the occupant, so even an empty chair refuses the cake if its place can't
        // take one or a server is there.
        if (!chair->can_place_table_item(kCakeType) || chair->server) return false;
        if (!chair->customer) continue;
        const UnitCustomer* m = seated_customer(*chair);
        if (!m) {
            // A seated unit that is no customer takes no part.
            continue;
        }
        if (unit_array.get(m->partner) || !runs_meal_in(*m, {MEAL_WAIT_BILL, MEAL_READY})) return false;
        if (m->order.id != ORDER_SIT_IDLE || food_served(*m)) return false;
        // If the celebration is limited to one group, a customer of another group at the table
        // prevents it altogether instead of being left out.
        if (same_group && (!get_group() || get_group() != m->get_group())) return false;
        diner = true;
    }
    return diner;
}

// ---- table food -----------------------------------------------------------------------------------

void UnitCustomer::take_table_food() {
    ItemDiningChair* chair = seat_chair();
    if (!chair) return;
    if (chair->get_table_item(kDrinkType)) {
        chair->remove_table_item(kDrinkType, false);
        attach_prop_to_hand(PROP_GLASS_IN_HAND, 'r', kPropFade, nullptr, false, nullptr);
        return;
    }
    // The dish item tells which food it is. Without one the plate is still cleared away, but
    // nothing goes into the hand.
    const i32 food = recipe_food_item(*chair);
    chair->remove_table_item(kPlateType, false);
    if (!food) return;
    if (const i32 hand = item_variant(food, kHandVariant))
        attach_prop_info(hand, kRightHand, kPropFade, nullptr, false, nullptr);
    const RecipeItemEntry* entry = item_res.find_recipe_item_entry(food);
    // Only food whose recipe entry has the plate stage leaves something behind: its _PL variant
    // stands on the table while the _HA variant is in the hand. A variant that doesn't exist is
    // left out.
    if (entry && entry->stage == kRecipeItemKindPlate)
        if (const i32 plate = item_variant(food, kPlateVariant)) chair->add_table_item(plate, false, false);
}

void UnitCustomer::finish_table_food() {
    ItemDiningChair* chair = seat_chair();
    Firm* firm = get_firm();
    if (!chair) return;
    // Nothing records whether a drink or a plate was taken, so both types are cleared. What the
    // two calls return is added to the firm's count of dirty items.
    i32 removed = chair->remove_table_item(kDrinkType, false);
    removed += chair->remove_table_item(kPlateType, false);
    if (firm) firm->dirty_items = i16(firm->dirty_items + removed);
    release_list_props(kRightHand, -kPropFade, false);
    // The dish decides what is set down again: its plain variant if there is one, otherwise a
    // drink.
    if (const i32 food = recipe_food_item(*chair))
        chair->add_table_item(item_variant(food, 0), false, false);
    else
        chair->place_tableware(kDrinkType, false, false);
}

// ---- order 17: drinking at the table ---------------------------------------------------------------

void Unit::order_drink_start(ItemPlacement&) {
    const i16 variant = i16(order.param & kVariantMask);
    ItemDiningChair* chair = nullptr;
    if (Item* seat = item_array.get(target_items[kUseItem])) chair = seat->as_dining_chair();
    i16 kind = DRINK_NONE;
    // A drink already on the table settles the kind; only without one is the chair's beverage
    // looked up.
    if (chair && chair->get_table_item(kDrinkType)) {
        kind = DRINK_TABLE;
    } else if (const BeverageInfo* b = chair ? beverage_res.get(chair->beverage) : nullptr) {
        // A cold beverage is a table drink unless its code is exactly one in kMugDrinks; a hot one
        // counts as tea. With no beverage the kind stays DRINK_NONE, which runs through the same
        // actions as a table drink.
        if (b->cuisine_type == DishEntry::kColdBeverage) {
            kind = DRINK_TABLE;
            for (const char* mug : kMugDrinks)
                if (std::strcmp(b->code, mug) == 0) kind = DRINK_MUG;
        } else if (b->cuisine_type == DishEntry::kHotBeverage) {
            kind = DRINK_TEA;
        }
    }
    order.param = kind;
    set_action(UnitAction::set(kind == DRINK_TEA ? 90 : 84, variant, 0, 0), 0);
}

// Each call moves on from the current action to the next and returns 1 once the order is over. A
// table drink runs 84, 85, 86, 88, 89; a mug has 87 in place of 86; tea runs 90 to 94. A toast
// puts 361 after 85 or 91.
i32 Unit::order_drink_process() {
    const i16 variant = action.param;
    const i16 kind = order.param;
    const auto next = [&](i32 a) { set_action(UnitAction::set(a, variant, 0, 0), 0); };
    UnitCustomer* self = as_customer();
    switch (action.id) {
    case 84:
    case 90:
        // A unit that is no customer goes through the same actions, but no table food is moved.
        if (self) self->take_table_food();
        next(kind == DRINK_TEA ? 91 : 85);
        return 0;
    case 85:
    case 91:
    case 361:
        // Action 361 shares this case, so its id is excluded; otherwise a toast would lead to
        // itself forever.
        if (variant == kToastVariant && action.id != 361)
            next(361);
        else
            next(kind == DRINK_TEA ? 92 : kind == DRINK_MUG ? 87 : 86);
        return 0;
    case 86:
    case 87:
    case 92: next(kind == DRINK_TEA ? 93 : 88); return 0;
    case 88:
    case 93:
        if (self) self->finish_table_food();
        next(kind == DRINK_TEA ? 94 : 89);
        return 0;
    case 89:
    case 94:
    default:
        // Frees the unit for the next partner search. An unexpected action also lands here and
        // ends the order.
        partner = 0;
        set_action(UnitAction::set(ACTION_SIT_IDLE, 0, 0, 0), 0);
        return 1;
    }
}

// ---- orders 115 to 121: drinking from a cup ---------------------------------------------------------

namespace {

// first_action opens a block of six consecutive actions, which order_cup_drink_process numbers as
// steps 0 to 5. The two vectors are handed on when the cup is attached to the hand.
struct CupKind {
    i32 first_action;
    float offset[3];
    float values[3];
};
constexpr i32 kFirstCupOrder = 115;
// Indexed by order number minus 115, so the rows must stay in the sequence of the orders: order
// 118 uses row 3 and starts at action 478.
constexpr CupKind kCups[] = {
    {466, {6.854f, 3.389f, 0}, {1.1182499f, -0.3082426f, 0}},       // hot
    {466, {6.854f, 3.389f, 0}, {1.1182499f, -0.3082426f, 0}},       // hot
    {472, {4.05f, 2.1f, -3.19f}, {1.1808897f, -0.046425756f, 0}},   // iced
    {478, {7.68f, 2.8f, -2.92f}, {1.1625638f, -0.13631022f, 0}},    // latte
    {484, {6.4f, 4, -1.53f}, {1.1260865f, -0.17278759f, 0}},        // mug
    {490, {4.83f, 2.19f, -2.37f}, {1.1705923f, -0.044505894f, 0}},  // sparkling
    {496, {4.59f, 2.23f, -2.92f}, {1.2569861f, 0.17872171f, 0}},    // straw
};
constexpr i32 kCupCount = i32(sizeof kCups / sizeof kCups[0]);
constexpr float kCupStageOne = 0.45f, kCupStageTwo = 0.95f;

// Orders outside the table give null, such as 114 (k = -1) or 122 (k = 7).
const CupKind* cup_of(i32 order) {
    const i32 k = order - kFirstCupOrder;
    return k >= 0 && k < kCupCount ? &kCups[k] : nullptr;
}

}  // namespace

void Unit::order_cup_drink_start(ItemPlacement&) {
    // The variant has to be taken out before the next line cuts the parameter down to its
    // duration.
    const i16 variant = i16(order.param & kVariantMask);
    order.param = i16(order.param & kDurationMask);
    // Start of the whole drink, not of a single sip; how empty the cup is and when to stop are
    // both measured from here.
    wait_stamp = game_clock.minute;
    const CupKind* cup = cup_of(order.id);
    set_action(UnitAction::set(cup ? cup->first_action : ACTION_SIT_IDLE, variant, 0, 0), 0);
}

// One round is a sip: step 0 takes the cup, steps 1 and 2 play on, step 3 sets it down, step 4
// tests for the end and step 5 pauses before step 0 comes again. Rounds repeat until a cup at
// stage 3 is set down.
i32 Unit::order_cup_drink_process() {
    const CupKind* cup = cup_of(order.id);
    ItemDiningChair* chair = nullptr;
    if (Item* seat = item_array.get(target_items[kUseItem])) chair = seat->as_dining_chair();
    const i16 variant = action.param;
    const auto next = [&](i32 a) { set_action(UnitAction::set(a, variant, 0, 0), 0); };
    const i32 b = cup ? cup->first_action : -1;
    const i32 step = action.id - b;
    // An order without a cup, or an action outside its block of six, ends here, so the switch sees
    // only steps 0 to 5.
    if (!cup || step < 0 || step > 5) {
        set_action(UnitAction::set(ACTION_SIT_IDLE, 0, 0, 0), 0);
        return 1;
    }
    const float elapsed = game_clock.minutes_since(wait_stamp);
    switch (step) {
    case 0:
        if (chair) {
            if (const Item* held = chair->get_table_item(kCupType)) {
                attach_prop_info(held->info, kRightHand, kPropFade, cup->offset, false, cup->values);
                // Remembers the cup while it is off the table, as step 3 needs it to find the
                // recipe. It is read from held before the table item is removed.
                chair->cup_info = held->info;
                chair->remove_table_item(kCupType, false);
            }
        }
        next(b + 1);
        return 0;
    case 1:
    case 2: next(action.id + 1); return 0;
    case 3: {
        release_list_props(kRightHand, kPropFade, false);
        // Without a remembered cup there is nothing to set down, so the order ends instead of
        // going round again.
        if (!chair || !chair->cup_info) {
            set_action(UnitAction::set(ACTION_SIT_IDLE, 0, 0, 0), 0);
            return 1;
        }
        const float d = float(order.param);
        // The stage follows the elapsed share of the duration. For 60 minutes, a cup set down
        // after 20 is at stage 1, after 40 at stage 2 and after 58 at stage 3.
        i32 stage = 3;
        if (elapsed <= kCupStageOne * d)
            stage = 1;
        else if (elapsed <= kCupStageTwo * d)
            stage = 2;
        const i32 recipe = item_res.get_recipe_of_item(chair->cup_info);
        if (const i32 info = item_res.get_recipe_item(recipe, stage)) chair->add_table_item(info, false, false);
        // A duration of 0 tells step 4 that this was the last sip.
        if (stage == 3) order.param = 0;
        chair->cup_info = 0;
        next(b + 4);
        return 0;
    }
    case 4:
        if (order.param == 0) {
            set_action(UnitAction::set(ACTION_SIT_IDLE, 0, 0, 0), 0);
            return 1;
        }
        next(b + 5);
        return 0;
    default:
        // While time remains, one draw in three prolongs the pause and the others start a new sip.
        // Once time is up a sip always follows; it sets the cup down at stage 3, and that is what
        // ends the order.
        if (elapsed <= float(order.param) && misc.random(3) == 0)
            next(b + 5);
        else
            next(b);
        return 0;
    }
}

// The delivery list, the carried dish and the carrying animations shared by
// the server and the kitchen porter (unit_carrier.h). Dropping a delivery at
// any point gives the order back, so that another carrier may claim it.
#include <cstring>

#include "engine/base/mem.h"
#include "engine/model/anim_def.h"
#include "game/business/food_menu.h"
#include "game/business/food_order.h"
#include "game/business/company_recipe.h"
#include "game/interior/item.h"
#include "game/res/animation_res.h"
#include "game/res/beverage_res.h"
#include "game/res/item_res.h"
#include "game/units/action_animation.h"
#include "game/units/unit_carrier.h"
#include "game/units/unit_porter.h"
#include "game/units/unit_server.h"

namespace {

// The skill the tray's room is made for at the hire.
constexpr float kTopSkill = 100;

// kFadeNow goes with releasing props. A new dish is attached with kShown when the hand already
// held something and with kFadeIn when it was empty.
constexpr i32 kFadeNow = -10, kShown = 10, kFadeIn = 8;
constexpr i32 kTrayType = 82;
constexpr float kDishOffset[3] = {0, 0, 3.0f};
// The item classes and types a carrier holds in its carrying animations.
constexpr i16 kFoodClass = 8, kBeverageClass = 1, kCarriedA = 106, kCarriedB = 107;

bool holds_carried_item(Unit& u) {
    // Only the first prop list is searched, and one matching item is enough.
    for (const UnitProp& p : u.props[0]) {
        const Item* item = item_array.get(p.item);
        if (item && (item->item_class == kFoodClass || item->item_class == kBeverageClass || item->type == kCarriedA ||
                     item->type == kCarriedB))
            return true;
    }
    return false;
}

// The carrying variant of a standing or walking animation, 0 for none.
i32 carrying_animation(i32 code) {
    // The carrying codes have no case of their own, so passing one back in, such as 17, gives 0.
    switch (code) {
    case 0: return 10;
    case 11: return 17;
    case 18: return 19;
    case 20: return 21;
    case 42:
    case 44:
    case 45:
    case 46:
    case 48:
    case 49:
    case 51:
    case 52:
    case 53:
    case 55: return 17;
    case 43:
    case 47: return 70;
    case 50:
    case 54: return 71;
    default: return 0;
    }
}

}  // namespace

UnitCarrier* carrier_of(Unit& unit) {
    if (UnitServer* s = unit.as_server()) return s;
    if (UnitPorter* p = unit.as_porter()) return p;
    return nullptr;
}

UnitCarrier::~UnitCarrier() {
    // The deliveries are dropped first, because clearing each order's claim needs the list that
    // set_capacity(0) then frees. The reserve is a separate block and still exists only if no trip
    // has taken it.
    purge_deliveries(false);
    set_capacity(0);
    if (put_by) MEM_DEL(put_by);
}

// ---- the list ----------------------------------------------------------------------------------

void UnitCarrier::init_class(i32 staff_id, i32 b, i32 c) {
    UnitStaff::init_class(staff_id, b, c);
    // The reserve is sized for the top skill of the actual class, server or porter, so growth of
    // the skill up to that level needs no larger block.
    const i16 most = as_server() ? UnitServer::tray_capacity(kTopSkill) : UnitPorter::lift_capacity(kTopSkill);
    if (put_by || most <= 0) return;
    put_by = static_cast<DeliveryEntry*>(MEM_ALLOC_ZERO(i32(sizeof(DeliveryEntry)) * most));
    put_by_room = most;
}

void UnitCarrier::set_capacity(i16 value) {
    // Zero or less frees the list but leaves delivery_count alone, so the deliveries must have
    // been purged before.
    if (value <= 0) {
        if (deliveries) MEM_DEL(deliveries);
        deliveries = nullptr;
        capacity = room = 0;
        return;
    }
    capacity = value;
    // Capacity is the limit for this trip and room is what the block holds. With room for 6, going
    // from 6 to 4 and back to 5 changes only the limit.
    if (deliveries && value <= room) return;
    if (!deliveries && put_by && value <= put_by_room) {
        // The reserve changes owner here. Its old pointer is cleared so that the destructor does
        // not free the block twice.
        deliveries = put_by;
        room = put_by_room;
        put_by = nullptr;
        put_by_room = 0;
        return;
    }
    const i32 bytes = i32(sizeof(DeliveryEntry)) * value;
    deliveries = static_cast<DeliveryEntry*>(deliveries ? MEM_RESIZE(deliveries, bytes) : MEM_ALLOC_ZERO(bytes));
    room = value;
}

void UnitCarrier::add_delivery(i16 food_order, float stamp) {
    // A full list ignores the call and leaves the order unclaimed for another carrier. This also
    // holds when the capacity has dropped below the present count.
    if (delivery_count >= capacity) return;
    if (FoodOrder* o = food_order_array.get(food_order)) o->*claim_field = i16(id);
    deliveries[delivery_count++] = DeliveryEntry{stamp, food_order, DeliveryEntry::CLAIMED};
}

void UnitCarrier::remove_delivery(i32 index) {
    if (index < 1 || index > delivery_count) return;
    // The claim is given back through the same member pointer that set it, so a server and a
    // porter each clear only their own field of the order.
    if (FoodOrder* o = food_order_array.get(deliveries[index - 1].food_order)) o->*claim_field = 0;
    for (i32 i = index; i < delivery_count; ++i) deliveries[i - 1] = deliveries[i];
    --delivery_count;
}

FoodOrder* UnitCarrier::delivery_order(DeliveryEntry& entry) const {
    FoodOrder* o = food_order_array.get(entry.food_order);
    if (!o) return nullptr;
    if (o->stamp != entry.stamp) {
        // The id now belongs to a newer order. Forgetting it here keeps a later remove_delivery
        // from clearing that order's claim.
        entry.food_order = 0;
        return nullptr;
    }
    return o;
}

// A cancelled order fails validation too: a guest who gives up cancels it
// in its own step and the firm deletes it only at its next tick, and a
// pick-up or serving that ends in between would otherwise carry or serve it
// again.
DeliveryEntry* UnitCarrier::get_delivery(i32 index, bool validate) const {
    if (index < 1 || index > delivery_count) return nullptr;
    DeliveryEntry& e = deliveries[index - 1];
    const FoodOrder* o = delivery_order(e);
    // Without validation an entry still has to name an existing order with the same stamp; only
    // the order's state and validity are left unchecked.
    if (!o || (validate && (o->state == ORDER_CANCELLED || o->validate() != ORDER_VALID))) return nullptr;
    return &e;
}

DeliveryEntry* UnitCarrier::find_delivery(i32 status, bool validate) const {
    for (i32 i = 1; i <= delivery_count; ++i)
        if (DeliveryEntry* e = get_delivery(i, validate); e && e->status == status) return e;
    return nullptr;
}

void UnitCarrier::purge_deliveries(bool only_invalid) {
    // The loop runs backwards because a removal moves the later entries down by one. With
    // only_invalid set, get_delivery also clears reused ids before the entry is removed.
    for (i32 i = delivery_count; i >= 1; --i)
        if (!only_invalid || !get_delivery(i, true)) remove_delivery(i);
}

// ---- the carried dish ------------------------------------------------------------------------

i32 UnitCarrier::food_item_of(const FoodOrder& order) {
    if (order.is_beverage_order()) {
        const BeverageInfo* info = order.beverage ? order.beverage->get_info() : nullptr;
        return info ? item_res.pick_random_info(info->container, nullptr, nullptr) : 0;
    }
    const Recipe* recipe = recipe_array.get(order.recipe_id);
    return recipe ? item_res.get_recipe_item(recipe->definition, -1) : 0;
}

void UnitCarrier::show_carried_dish(const FoodOrder* order) {
    if (!order) {
        release_hand_props('r', kFadeNow, false);
        return;
    }
    const i32 info = food_item_of(*order);
    // This is noted before the hand is cleared, since it decides the fade of the new props.
    const bool had = count_right_props() > 0;
    // If the hand already shows the wanted item, the props stay as they are and are not attached
    // again.
    for (const UnitProp& p : props[0])
        if (const Item* item = item_array.get(p.item); item && item->info == info) return;
    if (had) release_hand_props('r', kFadeNow, false);
    const i32 fade = had ? kShown : kFadeIn;
    attach_prop_info(info, 0, fade, kDishOffset, false, nullptr);
    attach_prop_to_hand(kTrayType, 'r', fade, kDishOffset, false, nullptr);
}

// ---- the carrying animations ---------------------------------------------------------------------

void UnitCarrier::choose_pose() {
    if (!holds_carried_item(*this)) {
        UnitStaff::choose_pose();
        return;
    }
    // The ordinary animation is kept in the held fields before its carrying variant replaces it:
    // code 11 is held while the unit plays 17.
    held_anim_id = anim_id;
    held_anim_index = anim_index;
    held_anim_kind = anim_kind;
    const i32 carrying = anim_id >= 0 && anim_id <= 55 ? carrying_animation(anim_id) : 0;
    if (!carrying || !anim_set) {
        // Without a variant or an animation set the chosen animation stays, and the held fields
        // are set to mark that nothing was replaced.
        held_anim_id = held_anim_index = -1;
        held_anim_kind = 255;
        return;
    }
    anim_id = i16(carrying);
    find_action_animation(anim_set, carrying, &anim_index, &anim_kind);
}

// The server's tray, its job search, the carried dish and the table side
// of serving (unit_server.h). A food order on the tray is claimed by the
// server's id in the order; dropping a delivery at any point gives the
// order back so that another server may claim it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/base/mem.h"
#include "engine/model/anim_def.h"
#include "game/business/firm.h"
#include "game/business/food_menu.h"
#include "game/business/food_order.h"
#include "game/business/company_recipe.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/room.h"
#include "game/interior/seating.h"
#include "game/res/animation_res.h"
#include "game/res/beverage_res.h"
#include "game/res/item_res.h"
#include "game/units/staff_tuning.h"
#include "game/units/unit_array.h"
#include "game/units/unit_customer.h"
#include "game/units/unit_server.h"

namespace {

constexpr i32 kStoreyCells = 256;
constexpr i32 kFadeNow = -10, kShown = 10, kFadeIn = 8;
constexpr i32 kTrayType = 82;
constexpr float kDishOffset[3] = {0, 0, 3.0f};
// Table items by type.
constexpr i16 kPlate = 131, kDish = 65, kCup = 1, kGlass = 2, kWater = 133;
// The item classes and types a server carries in its carrying animations.
constexpr i16 kFoodClass = 8, kBeverageClass = 1, kCarriedA = 106, kCarriedB = 107;

FoodLift* lift_of(const FoodOrder& o) { return food_lift_array.get(i16(o.lift)); }

const Floor* floor_of_item(i32 item) {
    const Item* i = item_array.get(item);
    return i ? floor_array.get(i->floor) : nullptr;
}

const Floor* floor_of_room(i16 room) {
    const Room* r = room_array.get(room);
    return r ? floor_array.get(r->floor_id) : nullptr;
}

ItemDiningChair* chair_of(i32 item) {
    Item* i = item_array.get(item);
    return i ? i->as_dining_chair() : nullptr;
}

bool has_table_item(const ItemDiningChair& chair, std::initializer_list<i16> types) {
    for (i16 t : types)
        if (chair.get_table_item(t)) return true;
    return false;
}

bool claimed_elsewhere(const ItemDiningChair& chair) { return unit_array.get(chair.server) != nullptr; }

// Minus the cells to the chair from the stair of its storey (another storey
// with a stair) or from the server, less 256 a storey between.
i32 place_score(const Unit& u, const Item& item, const Firm& firm) {
    const Floor* own = u.get_floor();
    const Floor* at = floor_array.get(item.floor);
    const i32 storeys = own && at ? std::abs(at->level - own->level) : 0;
    i32 x = u.cell_x(), y = u.cell_y();
    if (storeys && at)
        if (const Item* stair = firm.get_floor_stair(at->level)) x = stair->x1, y = stair->y1;
    return -(std::abs(item.x1 - x) + std::abs(item.y1 - y)) - kStoreyCells * storeys;
}

bool holds_carried_item(Unit& u) {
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

UnitServer::~UnitServer() {
    purge_deliveries(false);
    set_capacity(0);
}

i16 UnitServer::tray_capacity(float skill) {
    const float* k = staff_tuning.server_ddc;
    const float power = float(std::pow(double(skill), double(k[0])));
    const i16 capacity = i16(power * k[1] + k[2]);
    // The trip's collection appends an order before it compares the count
    // with the capacity, so a tray holds at least one.
    return std::max<i16>(capacity, 1);
}

// ---- the tray --------------------------------------------------------------------------------

void UnitServer::set_capacity(i16 value) {
    if (value == capacity) return;
    capacity = value;
    if (value <= 0) {
        if (deliveries) MEM_DEL(deliveries);
        deliveries = nullptr;
        capacity = 0;
        return;
    }
    const i32 bytes = i32(sizeof(DeliveryEntry)) * value;
    deliveries = static_cast<DeliveryEntry*>(deliveries ? MEM_RESIZE(deliveries, bytes) : MEM_ALLOC_ZERO(bytes));
}

void UnitServer::add_delivery(i16 food_order, float stamp) {
    if (delivery_count >= capacity) return;
    if (FoodOrder* o = food_order_array.get(food_order)) o->server = i16(id);
    deliveries[delivery_count++] = DeliveryEntry{stamp, food_order, DeliveryEntry::CLAIMED};
}

void UnitServer::remove_delivery(i32 index) {
    if (index < 1 || index > delivery_count) return;
    if (FoodOrder* o = food_order_array.get(deliveries[index - 1].food_order)) o->server = 0;
    for (i32 i = index; i < delivery_count; ++i) deliveries[i - 1] = deliveries[i];
    --delivery_count;
}

FoodOrder* UnitServer::delivery_order(DeliveryEntry& entry) const {
    FoodOrder* o = food_order_array.get(entry.food_order);
    if (!o) return nullptr;
    if (o->stamp != entry.stamp) {
        entry.food_order = 0;
        return nullptr;
    }
    return o;
}

DeliveryEntry* UnitServer::get_delivery(i32 index, bool validate) const {
    if (index < 1 || index > delivery_count) return nullptr;
    DeliveryEntry& e = deliveries[index - 1];
    const FoodOrder* o = delivery_order(e);
    if (!o || (validate && o->validate() != ORDER_VALID)) return nullptr;
    return &e;
}

DeliveryEntry* UnitServer::find_delivery(i32 status, bool validate) const {
    for (i32 i = 1; i <= delivery_count; ++i)
        if (DeliveryEntry* e = get_delivery(i, validate); e && e->status == status) return e;
    return nullptr;
}

void UnitServer::purge_deliveries(bool only_invalid) {
    for (i32 i = delivery_count; i >= 1; --i)
        if (!only_invalid || !get_delivery(i, true)) remove_delivery(i);
}

namespace {

i32 table_of(const FoodOrder* o) {
    const ItemDiningChair* chair = o ? chair_of(o->table) : nullptr;
    return chair ? chair->get_table_id() : 0;
}

}  // namespace

void UnitServer::sort_deliveries() {
    if (delivery_count < 2) return;
    if (count_right_props()) {
        for (i32 i = delivery_count; i >= 1; --i) {
            const FoodOrder* o = delivery_order(deliveries[i - 1]);
            const i32 info = o ? food_item_of(*o) : 0;
            bool held = false;
            for (const UnitProp& p : props[0])
                if (const Item* item = item_array.get(p.item); item && info && item->info == info) held = true;
            if (!held) continue;
            if (i != 1) std::swap(deliveries[0], deliveries[i - 1]);
            break;
        }
    }
    if (delivery_count <= 2) return;
    // The rest by dining table, then by chair; a stable insertion sort keeps
    // equal entries in their order.
    for (i32 i = 2; i < delivery_count; ++i) {
        const DeliveryEntry e = deliveries[i];
        const FoodOrder* o = delivery_order(deliveries[i]);
        const i32 table = table_of(o), chair = o ? o->table : 0;
        i32 j = i;
        for (; j > 1; --j) {
            const FoodOrder* p = delivery_order(deliveries[j - 1]);
            const i32 pt = table_of(p), pc = p ? p->table : 0;
            if (pt < table || (pt == table && pc <= chair)) break;
            deliveries[j] = deliveries[j - 1];
        }
        deliveries[j] = e;
    }
}

// ---- the job search ----------------------------------------------------------------------------

void UnitServer::collect_ready_orders(DynArray& list) const {
    list.clear(false);
    const Firm* firm = get_firm();
    if (!firm) return;
    bool lift_rule = false;
    if (firm->food_lifts.count)
        for (i32 i = firm->unit_count(); i >= 1 && !lift_rule; --i)
            if (const Unit* u = unit_array.get(firm->get_unit_id(i)); u && u->unit_type == UNIT_PORTER)
                lift_rule = true;
    const FoodOrder* first = nullptr;
    for (i32 i = 1; i <= firm->customer_orders.count; ++i) {
        const FoodOrder* o = firm->get_order(i);
        if (!o || o->served_along || (o->state != ORDER_COOKED && o->state != ORDER_ON_ITS_WAY)) continue;
        if (i8(o->course) > 1 || o->porter || (o->server && o->server != i16(id)) || o->validate() != ORDER_VALID)
            continue;
        const bool by_lift = lift_of(*o) != nullptr;
        const Floor* place_floor = floor_of_item(o->table);
        if (lift_rule && !by_lift) {
            const Floor* kitchen = floor_of_room(o->pick_up_room);
            if (!kitchen || kitchen != place_floor) continue;
        }
        if (first) {
            const bool first_by_lift = lift_of(*first) != nullptr;
            if (first_by_lift != by_lift) continue;
            if (!by_lift && o->pick_up_room != first->pick_up_room) continue;
            if (place_floor != floor_of_item(first->table)) continue;
        }
        if (assigned_level) {
            if (!by_lift) {
                const Floor* kitchen = floor_of_room(o->pick_up_room);
                if (!kitchen || kitchen->level != assigned_level) continue;
            }
            if (!place_floor || place_floor->level != assigned_level) continue;
        }
        const i32 order_id = o->id;
        list.append(&order_id);
        if (!first) first = o;
        if (list.count >= capacity) break;
    }
}

namespace {

enum PlaceJob { PLACE_CLEAR, PLACE_POUR };

bool needs_clearing(const ItemDiningChair& chair) {
    return !unit_array.get(chair.customer) && !claimed_elsewhere(chair) &&
           has_table_item(chair, {kDish, kCup, kGlass, kWater});
}

bool wants_water(const ItemDiningChair& chair) {
    const Unit* seated = unit_array.get(chair.customer);
    return chair.beverage == 0 && seated && seated->is_seated() && !claimed_elsewhere(chair) &&
           !has_table_item(chair, {kWater, kCup});
}

ItemDiningChair* find_place(const UnitServer& u, PlaceJob job) {
    const Firm* firm = u.get_firm();
    if (!firm) return nullptr;
    ItemDiningChair* best = nullptr;
    i32 best_score = 0;
    for (i32 f = firm->floor_count(); f >= 1; --f) {
        if (u.assigned_level && f != u.assigned_level) continue;
        const Floor* floor = firm->get_floor(f);
        for (i32 i = floor ? floor->loose_items.count : 0; i >= 1; --i) {
            Item* item = floor->get_loose_item(i);
            ItemDiningChair* chair = item ? item->as_dining_chair() : nullptr;
            if (!chair || chair->is_removing()) continue;
            if (job == PLACE_CLEAR ? !needs_clearing(*chair) : !wants_water(*chair)) continue;
            const i32 score = place_score(u, *chair, *firm);
            if (!best || score > best_score) best = chair, best_score = score;
        }
    }
    return best;
}

}  // namespace

ItemDiningChair* UnitServer::find_chair_to_clear() const { return find_place(*this, PLACE_CLEAR); }
ItemDiningChair* UnitServer::find_chair_to_pour() const { return find_place(*this, PLACE_POUR); }

// ---- the carried dish and the table --------------------------------------------------------------

i32 UnitServer::food_item_of(const FoodOrder& order) {
    if (order.is_beverage_order()) {
        const BeverageInfo* info = order.beverage ? order.beverage->get_info() : nullptr;
        return info ? item_res.pick_random_info(info->container, nullptr, nullptr) : 0;
    }
    const Recipe* recipe = recipe_array.get(order.recipe_id);
    return recipe ? item_res.get_recipe_item(recipe->definition, -1) : 0;
}

void UnitServer::show_carried_dish(const FoodOrder* order) {
    if (!order) {
        release_hand_props('r', kFadeNow, false);
        return;
    }
    const i32 info = food_item_of(*order);
    const bool had = count_right_props() > 0;
    for (const UnitProp& p : props[0])
        if (const Item* item = item_array.get(p.item); item && item->info == info) return;
    if (had) release_hand_props('r', kFadeNow, false);
    const i32 fade = had ? kShown : kFadeIn;
    attach_prop_info(info, 0, fade, kDishOffset, false, nullptr);
    attach_prop_to_hand(kTrayType, 'r', fade, kDishOffset, false, nullptr);
}

void UnitServer::serve_dish(const FoodOrder& order) {
    show_carried_dish(nullptr);
    place_dish(order);
}

void UnitServer::serve_beverage(const FoodOrder& order) {
    show_carried_dish(nullptr);
    place_beverage(order);
}

namespace {

Firm* firm_of_chair(const ItemDiningChair& chair) { return chair.get_firm(); }

void add_dirty(ItemDiningChair& chair, i32 n) {
    if (Firm* firm = firm_of_chair(chair)) firm->dirty_items = i16(firm->dirty_items + n);
}

}  // namespace

i32 UnitServer::place_dish(const FoodOrder& order) {
    ItemDiningChair* chair = chair_of(order.table);
    if (!chair) return 0;
    i32 removed = chair->remove_table_item(kPlate, false) + chair->remove_table_item(kDish, false);
    if (chair->pending_info) {
        chair->pending_info = 0;
        ++removed;
    }
    add_dirty(*chair, removed);
    return chair->add_table_item(food_item_of(order), false, false);
}

i32 UnitServer::place_beverage(const FoodOrder& order) {
    ItemDiningChair* chair = chair_of(order.table);
    if (!chair) return 0;
    chair->beverage = order.beverage_id;
    add_dirty(*chair, chair->remove_table_item(kCup, false) + chair->remove_table_item(kGlass, false));
    const i32 info = food_item_of(order);
    return info ? chair->add_table_item(info, false, false) : 0;
}

void UnitServer::clear_table_place(i32 chair_id) {
    if (ItemDiningChair* chair = chair_of(chair_id)) add_dirty(*chair, chair->reset_table(false));
}

// ---- the carrying animations ---------------------------------------------------------------------

void UnitServer::choose_pose() {
    if (!holds_carried_item(*this)) {
        UnitStaff::choose_pose();
        return;
    }
    held_anim_id = anim_id;
    held_anim_index = anim_index;
    held_anim_kind = anim_kind;
    const i32 carrying = anim_id >= 0 && anim_id <= 55 ? carrying_animation(anim_id) : 0;
    if (!carrying || !anim_set) {
        held_anim_id = held_anim_index = -1;
        held_anim_kind = 255;
        return;
    }
    const char* name = get_action_anim_name(carrying, ACTION_KIND_UNIT, nullptr, anim_set);
    const AnimDef::Found found = anim_set->find_animation(name, OWNER_UNIT, this);
    anim_id = i16(carrying);
    anim_index = i16(found.number);
    anim_kind = u8(found.part);
}

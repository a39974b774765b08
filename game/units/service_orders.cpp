// The service orders: washing dishes at a sink or in a dishwasher, the
// exchange at a customer's chair when a captain takes the order or the bill,
// the greeting at the reception desk, and the two moves at a food lift.
// They only animate: each plays a fixed run of actions with props in the
// hands and item animations on the item worked on. What the exchange means
// for the restaurant (the food order, the bill, the dirty dishes, the tray)
// is decided by the tasks that give these orders when the order ends.
//
// Every process handler runs when the current action has ended; an action
// it does not know (the unit was interrupted) ends the order.
#include "engine/base/misc.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/seating.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "game/units/unit_server.h"

namespace {

constexpr i32 kFadeIn = 9, kShown = 10, kFadeOut = -9, kNow = -10;
constexpr i32 kRightList = 0, kLeftList = 1;

// Props by item type.
constexpr i32 kSponge = 138, kPlate = 137, kMenuCard = 92, kPad = 95, kPen = 100, kBillFolder = 113, kMoney = 81;
constexpr const char* kWashEmitter = "washup_emitter";

// Item animations on the item worked on.
constexpr i16 kDishwasherRun = 26, kPropIdle = 1;
constexpr i16 kLiftOutGround = 13, kLiftInGround = 14, kLiftOutUpper = 15, kLiftInUpper = 16;
// Lifts on the storey of level 1 play their own pair.
constexpr i16 kGroundLevel = 1;

// The actions of the orders.
enum : i32 {
    WASH_1 = 200,
    WASH_6 = 205,
    DISHWASHER_1 = 206,
    DISHWASHER_3 = 208,
    ORDER_FOOD_1 = 209,
    ORDER_FOOD_5 = 213,
    TAKE_ORDER_A = 214,
    TAKE_ORDER_B = 215,
    CS_BILL_1 = 216,
    CS_BILL_3 = 218,
    BILL_1 = 219,
    BILL_4 = 222,
    GREETING_GUEST = 223,
    GREETED_IDLE = 224,
    LIFT_OUT_1 = 225,
    LIFT_OUT_3 = 227,
    LIFT_IN_1 = 228,
    LIFT_IN_3 = 230,
};
// One in this many takes is the first variant of the order-taking animation.
constexpr i32 kTakeOrderVariants = 5;

void next(Unit& u, i32 action) { u.set_action(UnitAction::set(action, 0, 0, 0), 0); }
void turn(Unit& u, u8 to) { u.set_action(UnitAction::set(ACTION_TURN, i16(to), 0, 0), 0); }
void turn_to_facing(Unit& u) { turn(u, u.order_facing.get()); }

ItemDiningChair* chair_of(i32 item) {
    Item* i = item_array.get(item);
    return i ? i->as_dining_chair() : nullptr;
}

// The customer looks toward the captain who attends its chair.
void face_attending_captain(Unit& u) {
    const ItemDiningChair* chair = chair_of(u.target_items[Unit::kUseItem]);
    if (chair && unit_array.get(chair->order_taker)) u.look_at_unit(chair->order_taker);
}

// The captain looks toward the customer on the chair it attends.
void face_seated_customer(Unit& u) {
    const ItemDiningChair* chair = chair_of(u.target_items[Unit::kWorkItem]);
    if (chair && chair->order_taker == i16(u.id)) u.look_at_unit(chair->customer);
}

bool on_ground_level(const Unit& u) {
    const Floor* floor = u.get_floor();
    return floor && floor->level == kGroundLevel;
}

void animate_target(Unit& u, i16 animation) {
    if (item_array.get(u.order.target)) u.add_used_item(u.order.target, animation);
}

}  // namespace

// ---- washing up ------------------------------------------------------------------------------

void Unit::order_wash_dish_start(ItemPlacement&) { turn_to_facing(*this); }

i32 Unit::order_wash_dish_process() {
    switch (action.id) {
    case ACTION_WALK: turn_to_facing(*this); return 0;
    case ACTION_TURN: next(*this, WASH_1); return 0;
    case WASH_1: next(*this, WASH_1 + 1); return 0;
    case WASH_1 + 1:
        attach_prop_to_hand(kSponge, 'l', kShown, nullptr, false, nullptr);
        attach_named_prop(kWashEmitter, 'p', kShown, nullptr, false, nullptr);
        next(*this, WASH_1 + 2);
        return 0;
    case WASH_1 + 2:
        release_props_of_type(kSponge, 'l', kNow, false);
        attach_prop_to_hand(kPlate, 'r', kShown, nullptr, false, nullptr);
        next(*this, WASH_1 + 3);
        return 0;
    case WASH_1 + 3:
        release_all_props(kNow, false);
        next(*this, WASH_1 + 4);
        return 0;
    case WASH_1 + 4:
        --order.param;
        next(*this, order.param < 1 ? WASH_6 : WASH_1 + 1);
        return 0;
    case WASH_6: next(*this, ACTION_IDLE); return 1;
    default: return 1;
    }
}

void Unit::order_dishwasher_start(ItemPlacement&) { turn_to_facing(*this); }

i32 Unit::order_dishwasher_process() {
    switch (action.id) {
    case ACTION_WALK: turn_to_facing(*this); return 0;
    case ACTION_TURN:
        add_used_item(target_items[kWorkItem], kDishwasherRun);
        attach_prop_to_hand(kSponge, 'l', kFadeIn, nullptr, false, nullptr);
        next(*this, DISHWASHER_1);
        return 0;
    case DISHWASHER_1: next(*this, DISHWASHER_1 + 1); return 0;
    case DISHWASHER_1 + 1:
        release_list_props(kLeftList, kNow, false);
        next(*this, DISHWASHER_3);
        return 0;
    case DISHWASHER_3:
        clear_used_items();
        if (--order.param > 0) {
            turn_to_facing(*this);
            return 0;
        }
        next(*this, ACTION_IDLE);
        return 1;
    default: return 1;
    }
}

// ---- the order and the bill at the chair --------------------------------------------------------

void Unit::order_take_order_start(ItemPlacement&) { turn(*this, u8(order.param)); }

i32 Unit::order_take_order_process() {
    switch (action.id) {
    case ACTION_TURN:
        attach_prop_to_hand(kPad, 'l', kFadeIn, nullptr, false, nullptr);
        attach_prop_to_hand(kPen, 'r', kFadeIn, nullptr, false, nullptr);
        face_seated_customer(*this);
        next(*this, misc.random(kTakeOrderVariants) != 0 ? TAKE_ORDER_B : TAKE_ORDER_A);
        return 0;
    case TAKE_ORDER_A:
    case TAKE_ORDER_B:
        release_list_props(kLeftList, kFadeOut, false);
        release_list_props(kRightList, kFadeOut, false);
        next(*this, ACTION_IDLE);
        return 1;
    default: return 1;
    }
}

void Unit::order_place_order_start(ItemPlacement&) { next(*this, ORDER_FOOD_1); }

i32 Unit::order_place_order_process() {
    switch (action.id) {
    case ORDER_FOOD_1: {
        attach_prop_to_hand(kMenuCard, 'l', kFadeIn, nullptr, false, nullptr);
        i32 card = 0;
        char hand = 0;
        if (find_prop(kMenuCard, &card, &hand)) add_used_item(card, kPropIdle);
        next(*this, ORDER_FOOD_1 + 1);
        return 0;
    }
    case ORDER_FOOD_1 + 1: next(*this, ORDER_FOOD_1 + 2); return 0;
    case ORDER_FOOD_1 + 2:
        clear_used_items();
        release_list_props(kLeftList, kFadeOut, false);
        face_attending_captain(*this);
        next(*this, ORDER_FOOD_1 + 3);
        return 0;
    case ORDER_FOOD_1 + 3: next(*this, ORDER_FOOD_5); return 0;
    case ORDER_FOOD_5: next(*this, ACTION_SIT_IDLE); return 1;
    default: return 1;
    }
}

void Unit::order_take_bill_start(ItemPlacement&) { turn(*this, u8(order.param)); }

i32 Unit::order_take_bill_process() {
    switch (action.id) {
    case ACTION_TURN:
        face_seated_customer(*this);
        next(*this, BILL_1);
        return 0;
    case BILL_1:
        attach_prop_to_hand(kBillFolder, 'r', kFadeIn, nullptr, false, nullptr);
        next(*this, BILL_1 + 1);
        return 0;
    case BILL_1 + 1: next(*this, BILL_1 + 2); return 0;
    case BILL_1 + 2:
        attach_prop_to_hand(kMoney, 'r', kShown, nullptr, false, nullptr);
        next(*this, BILL_4);
        return 0;
    case BILL_4:
        release_list_props(kRightList, kNow, false);
        next(*this, ACTION_IDLE);
        return 1;
    default: return 1;
    }
}

void Unit::order_pay_bill_start(ItemPlacement&) {
    face_attending_captain(*this);
    next(*this, CS_BILL_1);
}

i32 Unit::order_pay_bill_process() {
    switch (action.id) {
    case CS_BILL_1:
        attach_prop_to_hand(kMoney, 'r', kFadeIn, nullptr, false, nullptr);
        next(*this, CS_BILL_1 + 1);
        return 0;
    case CS_BILL_1 + 1:
        release_list_props(kRightList, kNow, false);
        next(*this, CS_BILL_3);
        return 0;
    case CS_BILL_3: next(*this, ACTION_SIT_IDLE); return 1;
    default: return 1;
    }
}

// ---- the greeting ------------------------------------------------------------------------------

void Unit::order_greeting_start(ItemPlacement&) { turn_to_facing(*this); }

i32 Unit::order_greeting_process() {
    switch (action.id) {
    case ACTION_TURN: next(*this, GREETING_GUEST); return 0;
    case GREETING_GUEST: next(*this, ACTION_IDLE); return 1;
    default: return 1;
    }
}

// The guest idles for the greeting's length, in ms from its wait stamp.
void Unit::order_greeted_start(ItemPlacement&) {
    wait_stamp = float(action_clock());
    turn_to_facing(*this);
}

i32 Unit::order_greeted_process() {
    switch (action.id) {
    case ACTION_TURN: next(*this, GREETED_IDLE); return 0;
    case GREETED_IDLE: next(*this, ACTION_IDLE); return 1;
    default: return 1;
    }
}

// ---- the food lift -----------------------------------------------------------------------------

void Unit::order_lift_take_out_start(ItemPlacement&) { turn_to_facing(*this); }

i32 Unit::order_lift_take_out_process() {
    switch (action.id) {
    case ACTION_WALK: turn_to_facing(*this); return 0;
    case ACTION_TURN:
        release_list_props(kRightList, kNow, false);
        animate_target(*this, on_ground_level(*this) ? kLiftOutGround : kLiftOutUpper);
        next(*this, LIFT_OUT_1);
        return 0;
    case LIFT_OUT_1:
        if (UnitServer* server = as_server()) {
            server->purge_deliveries(true);
            const DeliveryEntry* shown = server->find_delivery(DeliveryEntry::PICKING_UP, false);
            if (!shown) shown = server->get_delivery(1, false);
            server->show_carried_dish(shown ? server->delivery_order(*const_cast<DeliveryEntry*>(shown)) : nullptr);
        }
        next(*this, LIFT_OUT_1 + 1);
        return 0;
    case LIFT_OUT_1 + 1: next(*this, LIFT_OUT_3); return 0;
    case LIFT_OUT_3:
        clear_used_items();
        next(*this, ACTION_IDLE);
        return 1;
    default: return 1;
    }
}

void Unit::order_lift_put_in_start(ItemPlacement&) { turn_to_facing(*this); }

i32 Unit::order_lift_put_in_process() {
    switch (action.id) {
    case ACTION_WALK: turn_to_facing(*this); return 0;
    case ACTION_TURN:
        animate_target(*this, on_ground_level(*this) ? kLiftInGround : kLiftInUpper);
        next(*this, LIFT_IN_1);
        return 0;
    case LIFT_IN_1: next(*this, LIFT_IN_1 + 1); return 0;
    case LIFT_IN_1 + 1:
        release_list_props(kRightList, kNow, false);
        next(*this, LIFT_IN_3);
        return 0;
    case LIFT_IN_3:
        clear_used_items();
        next(*this, ACTION_IDLE);
        return 1;
    default: return 1;
    }
}

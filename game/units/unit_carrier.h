#pragma once
// The common part of the two staff classes that carry cooked dishes: the
// server (to the customers' places) and the kitchen porter (to a food lift).
// Both keep a list of deliveries, each a food order's id with the order's
// creation stamp, so that an order id reused by a newer order is never
// mistaken for the one claimed; a claimed order carries the carrier's id in
// its own server or porter field. Both show the dish on a tray in the right
// hand and walk and stand in carrying animations while they hold food.
#include "game/units/unit_staff.h"

struct FoodOrder;

#pragma pack(push, 1)
struct DeliveryEntry {
    enum Status : i32 { CLAIMED = 1, PICKING_UP = 2, CARRIED = 3, SERVING = 4 };
    float stamp;
    i16 food_order;
    i32 status;
};
#pragma pack(pop)

class UnitCarrier : public UnitStaff {
public:
    // The order's field that names the carrier that claimed it.
    explicit UnitCarrier(i16 FoodOrder::*claim) : claim_field(claim) {}
    ~UnitCarrier() override;
    void init_class(i32 staff_id, i32 b, i32 c) override;
    void choose_pose() override;

    // The list: 1-based indices. The capacity follows the skill from trip to
    // trip; the room behind it only grows. The room the top skill carries is
    // put by at the hire and taken at the first trip (the list itself stays
    // unmade until then, as a saved carrier has it), so that no trip
    // allocates.
    void set_capacity(i16 capacity);
    void add_delivery(i16 food_order, float stamp);
    void remove_delivery(i32 index);
    FoodOrder* delivery_order(DeliveryEntry& entry) const;
    DeliveryEntry* get_delivery(i32 index, bool validate) const;
    DeliveryEntry* find_delivery(i32 status, bool validate) const;
    void purge_deliveries(bool only_invalid);

    // The item info of the dish or beverage container the order shows.
    static i32 food_item_of(const FoodOrder& order);
    // The order's dish on the tray in the right hand; none clears the hand.
    void show_carried_dish(const FoodOrder* order);

    // The own fields, in their order.
    DeliveryEntry* deliveries = nullptr;
    i16 delivery_count = 0;
    i16 capacity = 0;

private:
    DeliveryEntry* put_by = nullptr;
    i16 room = 0, put_by_room = 0;
    i16 FoodOrder::*claim_field;
};

class Unit;
// The unit as a carrier (server or porter), or null.
UnitCarrier* carrier_of(Unit& unit);

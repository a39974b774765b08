#pragma once
// Small questions about a floor that the item code asks in several places.
class Building;
class Firm;
class DynArray;
class Floor;
class Item;

// The city view shows this floor.
bool floor_is_shown(const Floor& floor);
// The building of the floor's firm; null when the floor has no firm.
const Building* floor_firm_building(const Floor& floor);
// What selling the item gives back: its price and, for a surface, the
// prices of the items standing within it ('O' items) that are not already
// being removed (their price went back when they were marked).
float item_sale_value(const Floor& floor, const Item& item);
// The room a door at that footprint joins: the room on either side whose
// type the door allows, the first side first; 0 when none.
i16 door_room_at(const Floor& floor, i32 info, i32 direction, i32 x, i32 y);

// Furniture bought (a positive amount) or sold (negative) moves between
// cash and fixed assets in the books of the firm, its franchise and its
// player company.
void book_furniture(Firm& firm, float amount);
// What selling the item brings back: nothing unless asked to refund on a
// firm's floor. The value goes back to cash; the "writeOff" share of it is
// lost, booked as an expense.
float sell_item(const Floor& floor, const Item& item, bool refund);

// The ItemInfo of a type, searched from the last definition; 0 when none.
i32 find_info_of_type(i16 type);
// The lower food lift stands one step across from the upper ones; k is +1
// from an upper lift to the lower, -1 back.
void shift_food_lift(i32 direction, i32 k, i32* x, i32* y);
// A food lift placed as `info` at (x, y) stands on every storey of its firm:
// the ground storey takes the ground lift, the others the upper one, each
// shifted from the placed one as the two types need.
struct StoreyLift {
    i32 info;
    i32 x;
    i32 y;
};
StoreyLift food_lift_on_storey(const Floor& storey, i32 info, i32 direction, i32 x, i32 y);

// Filters of the overlap searches: every item, only items standing on
// others ('O'), only items that can carry one.
enum OverlapFilter : i32 { OVERLAP_ANY = 0, OVERLAP_UPPER = 1, OVERLAP_SUPPORTS = 2 };
// The last item of the id list whose footprint overlaps the one of `info`
// placed at (x, y) in that direction and that passes the filter; 0 when none.
i32 find_overlapping_in(const DynArray& ids, i32 info, i32 direction, i32 x, i32 y, i32 filter);

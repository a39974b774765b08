// Whether the player may place, move or hang a piece of furniture on a
// floor, and why not: the floor-side checks of items, wall items, doors and
// item sets, and the tests they share with the rooms' checks (the cash, the
// space before doors and the entrance, the size of a room, what hangs in a
// box of cells). Inside a room the room decides. Each check stops at its
// first failing test and leaves that test's text for the status line; none
// changes the floor.
#include "engine/texts/text_tables.h"
#include "game/business/firm.h"
#include "game/business/group_base.h"
#include "game/interior/floor.h"
#include "game/interior/floor_queries.h"
#include "game/res/id_list.h"
#include "game/interior/item.h"
#include "game/interior/item_set.h"
#include "game/interior/place_check_util.h"
#include "game/interior/placement_hooks.h"
#include "game/interior/room.h"
#include "game/interior/seating.h"
#include "game/res/item_res.h"
#include "game/res/tableware_res.h"
#include "game/res/item_set_res.h"
#include "game/res/room_res.h"
#include "generated/texts/t_inter.h"

namespace {

// Items of this type (floor coverings) overlap nothing of their kind and are
// exempt from the clearance rules.
constexpr i16 kCoveringType = 25;
// Door bands and the space kept before a wall item reach this far.
constexpr i32 kClearance = 3;
// The space before the lobby door: 4 cells out, 6 across its middle.
constexpr i32 kLobbyDepth = 4, kLobbyHalfLeft = 3, kLobbyHalfRight = 2;
// The set classes whose chairs need their place before them.
constexpr i16 kSeatingSetClassA = 2, kSeatingSetClassB = 3;

const char* room_name(i32 type) { return room_type_name(type); }

// The wall item's box: its footprint moved one cell into its wall.
bool wall_box(const Item& item, CellBox* out) {
    // The switch shifts both edges of one axis together, so the box keeps its size: a direction 0
    // item on row 5 is tested on row 4. Only 0, 2, 4 and 6 are known; with any other direction
    // *out stays as it was.
    CellBox r{item.x1, item.y1, item.x2, item.y2};
    switch (item.direction) {
    case 0: --r.y1, --r.y2; break;
    case 2: ++r.x1, ++r.x2; break;
    case 4: ++r.y1, ++r.y2; break;
    case 6: --r.x1, --r.x2; break;
    default: return false;
    }
    *out = r;
    return true;
}

}  // namespace

// ---- what the checks share -------------------------------------------------

bool is_wall_cell(u8 type) { return type == Floor::WALL_CAN_SHARE || type == Floor::WALL_NOT_SHARE; }

const char* room_type_name(i32 type) { return room_res.display_name(type); }

// The strip is one cell deep and as long as the side it lies against. A box spanning x 4 to 5 with
// direction 2 has x 3 behind it and x 6 in front. Direction 0 shares the default case with every
// unlisted value, so these two helpers, unlike door_bands, cannot fail.
CellBox line_behind(i32 direction, const CellBox& r) {
    switch (direction) {
    case 2: return {r.x1 - 1, r.y1, r.x1 - 1, r.y2};
    case 4: return {r.x1, r.y1 - 1, r.x2, r.y1 - 1};
    case 6: return {r.x2 + 1, r.y1, r.x2 + 1, r.y2};
    default: return {r.x1, r.y2 + 1, r.x2, r.y2 + 1};
    }
}

CellBox line_in_front(i32 direction, const CellBox& r) {
    switch (direction) {
    case 2: return {r.x2 + 1, r.y1, r.x2 + 1, r.y2};
    case 4: return {r.x1, r.y2 + 1, r.x2, r.y2 + 1};
    case 6: return {r.x1 - 1, r.y1, r.x1 - 1, r.y2};
    default: return {r.x1, r.y1 - 1, r.x2, r.y1 - 1};
    }
}

// Returns false so that a check can set its text and refuse in one return statement; place_accept
// does the same for true.
bool place_refuse(const char* text) {
    placement_hooks.set_place_error(text, kPlaceBad);
    return false;
}

bool place_accept(const char* text) {
    placement_hooks.set_place_error(text, kPlaceGood);
    return true;
}

// Corners are inclusive, hence the -1: a width of 2 placed at x 5 covers x 5 to 6. Width and depth
// are asked for the given direction, so a turned item gets its turned box.
CellBox footprint_at(const ItemInfo& def, i32 direction, i32 x, i32 y) {
    return CellBox{x, y, x + def.get_width(direction) - 1, y + def.get_depth(direction) - 1};
}

// The bands lie on both sides of the door, as wide as the door and without its own cells. A
// direction 0 door on row 10 gets rows 7 to 9 and rows 11 to 13. On an unlisted direction the
// bands are not filled, so the result must be tested before they are used.
bool door_bands(i32 direction, const CellBox& door, CellBox bands[2]) {
    switch (direction) {
    case 0:
    case 4:
        bands[0] = CellBox{door.x1, door.y1 - kClearance, door.x2, door.y1 - 1};
        bands[1] = CellBox{door.x1, door.y2 + 1, door.x2, door.y2 + kClearance};
        return true;
    case 2:
    case 6:
        bands[0] = CellBox{door.x1 - kClearance, door.y1, door.x1 - 1, door.y2};
        bands[1] = CellBox{door.x2 + 1, door.y1, door.x2 + kClearance, door.y2};
        return true;
    default: return false;
    }
}

// Describes an item that does not exist yet, so that the use spot walk can run on it before
// anything is added to the floor. An unknown info gives the cleared placement.
ItemPlacement planned_placement(i32 info, i32 direction, i32 x, i32 y) {
    ItemPlacement p;
    p.clear();
    const ItemInfo* def = item_res.get_info(info);
    if (!def) return p;
    const CellBox r = footprint_at(*def, direction, x, y);
    p.item_class = def->item_class;
    p.type = def->type;
    p.info = i16(info);
    p.direction = u8(direction);
    p.x1 = i16(r.x1), p.y1 = i16(r.y1), p.x2 = i16(r.x2), p.y2 = i16(r.y2);
    return p;
}

bool use_spot_open(const Floor& floor, const CellBox& spot) {
    return floor.is_area_open(spot.x1, spot.y1, spot.x2, spot.y2, true);
}

// One cell in a room is enough here, while use_spot_all_in_rooms needs every cell in one, though
// not the same one. A spot that straddles a room's edge therefore passes the first test and fails
// the second.
bool use_spot_in_room(const Floor& floor, const CellBox& spot) {
    for (i32 x = spot.x1; x <= spot.x2; ++x)
        for (i32 y = spot.y1; y <= spot.y2; ++y)
            if (floor.get_room_at(x, y)) return true;
    return false;
}

bool use_spot_all_in_rooms(const Floor& floor, const CellBox& spot) {
    for (i32 x = spot.x1; x <= spot.x2; ++x)
        for (i32 y = spot.y1; y <= spot.y2; ++y)
            if (!floor.get_room_at(x, y)) return false;
    return true;
}

bool stair_space(const Floor& floor, CellBox* out) {
    const Item* stair = item_array.get(floor.stair_item_id);
    if (!stair) return false;
    // The box starts inside out so that the first STAIR cell sets all four edges. For an item on x
    // 4 to 8 it starts as 9 to 3; stair cells at 5 and 6 make it 5 to 6. With no such cell it
    // stays inverted, which the x1 > x2 test below catches.
    CellBox r{stair->x2 + 1, stair->y2 + 1, stair->x1 - 1, stair->y1 - 1};
    for (i32 x = stair->x1; x <= stair->x2; ++x)
        for (i32 y = stair->y1; y <= stair->y2; ++y) {
            if (floor.cell_type(x, y) != Floor::STAIR) continue;
            r.x1 = x < r.x1 ? x : r.x1;
            r.y1 = y < r.y1 ? y : r.y1;
            r.x2 = x > r.x2 ? x : r.x2;
            r.y2 = y > r.y2 ? y : r.y2;
        }
    if (r.x1 > r.x2) return false;
    // Only the side the stair faces grows, by the clearance depth. The result is not cut to the
    // grid, so it may reach past the floor's edge.
    switch (stair->direction) {
    case 0: r.y1 -= kClearance; break;
    case 2: r.x2 += kClearance; break;
    case 4: r.y2 += kClearance; break;
    case 6: r.x1 -= kClearance; break;
    default: break;
    }
    *out = r;
    return true;
}

// ---- shared checks -----------------------------------------------------------

bool Floor::can_afford(i32 index, bool is_set) const {
    // Only the building and furnishing modes charge, and a lesson of the
    // tutorial places for free.
    if (!placement_hooks.placement_charged()) return true;
    float price = 0;
    if (is_set) {
        // An index that names no set or item has no price to compare and passes;
        // can_place_item_set turns down a bad set index itself before it asks.
        if (index < 1 || index > item_set_res.set_count) return true;
        price = item_set_res.get_set(index)->total_cost();
    } else {
        const ItemInfo* def = item_res.get_info(index);
        if (!def) return true;
        price = def->price;
    }
    const Firm* firm = get_firm();
    GroupBase* company = firm ? firm->get_group() : nullptr;
    // Computer companies are never refused.
    if (company && company->as_group() && price > company->get_cash()) return place_refuse(t_inter_common_1());
    return true;
}

bool Floor::door_clearance_ok(bool is_room, i32 x1, i32 y1, i32 x2, i32 y2, i32 room_type, i32 edit_mode,
                              i32 edited_room) const {
    CellBox r{x1, y1, x2, y2};
    // The outermost ring of a room without walls is left out of the test, so that ring may lie in
    // a door's band: a box from 10 to 15 is tested as 11 to 14.
    if (is_room && room_type == Room::kWithoutWalls) r = CellBox{x1 + 1, y1 + 1, x2 - 1, y2 - 1};
    // In these edit modes the edited room is already in the list; without the skip, its own doors
    // would refuse its new box.
    const bool editing = is_room && (edit_mode == 1 || edit_mode == 2);
    for (i32 i = rooms.count; i >= 1; --i) {
        const Room* room = get_room(i);
        if (!room || (editing && room->id == edited_room)) continue;
        // A room without walls may open onto the kitchen's doors.
        if (is_room && room_type == Room::kWithoutWalls && room->room_type == Room::kKitchen) continue;
        for (i32 k = room->items.count; k >= 1; --k) {
            const Item* door = room->get_item(k);
            if (!door || door->item_class != ITEM_CLASS_DOOR) continue;
            CellBox bands[2];
            if (!door_bands(door->direction, CellBox{door->x1, door->y1, door->x2, door->y2}, bands)) return false;
            if (!r.overlaps(bands[0]) && !r.overlaps(bands[1])) continue;
            // The room text names the room that owns the door, not the one being placed.
            return place_refuse(is_room ? t_inter_room_13(room_name(room->room_type)) : t_inter_item_18());
        }
    }
    return true;
}

bool Floor::lobby_door_clearance_ok(bool is_room, i32 x1, i32 y1, i32 x2, i32 y2) const {
    // The lobby door matters on level 1 only; on other levels the firm stays null and the check
    // passes.
    const Firm* firm = level == 1 ? get_firm() : nullptr;
    const Item* door = firm ? item_array.get(firm->lobby_door_id) : nullptr;
    if (!door) return true;
    // Adding 1 rounds the middle up, which centres the space on a door two cells wide: a door on x
    // 10 to 11 has its middle at 11 and keeps x 8 to 13 free, two cells to either side.
    const i32 mx = (door->x1 + door->x2 + 1) / 2, my = (door->y1 + door->y2 + 1) / 2;
    CellBox space{};
    // Unlike door_bands, this keeps one side only. For direction 0 that is the side of higher y,
    // the opposite of what line_in_front gives.
    switch (door->direction) {
    case 0: space = {mx - kLobbyHalfLeft, door->y2 + 1, mx + kLobbyHalfRight, door->y2 + kLobbyDepth}; break;
    case 4: space = {mx - kLobbyHalfLeft, door->y1 - kLobbyDepth, mx + kLobbyHalfRight, door->y1 - 1}; break;
    case 2: space = {door->x1 - kLobbyDepth, my - kLobbyHalfLeft, door->x1 - 1, my + kLobbyHalfRight}; break;
    case 6: space = {door->x2 + 1, my - kLobbyHalfLeft, door->x2 + kLobbyDepth, my + kLobbyHalfRight}; break;
    default: return false;
    }
    if (!space.overlaps(CellBox{x1, y1, x2, y2})) return true;
    return place_refuse(is_room ? t_inter_room_14(room_name(placement_hooks.room_type_shown())) : t_inter_item_19());
}

bool Floor::room_size_ok(i32 x1, i32 y1, i32 x2, i32 y2) const {
    const char* name = room_name(placement_hooks.room_type_shown());
    if (x1 < 0 || y1 < 0 || x2 < 0 || y2 < 0 || x1 >= width || x2 >= width || y1 >= height || y2 >= height)
        return place_refuse(t_inter_room_15(name));
    // The spans are differences of inclusive corners and must exceed the minimum, so a side needs
    // at least kMinRoomSpan + 2 cells.
    if (x2 - x1 <= kMinRoomSpan || y2 - y1 <= kMinRoomSpan) return place_refuse(t_inter_room_16(name));
    return true;
}

// Asks each chair of the dining table where it would lay each piece of the firm's tableware, and
// refuses a spot equal to x, y. Items other than dining tables pass, a dining table outside a set
// does not, and without a tableware kind for the cuisine there is nothing to collide with.
bool Floor::is_clear_of_tableware(i32 item_id, i32 x, i32 y) const {
    Item* item = item_array.get(item_id);
    if (!item) return false;
    if (item->item_class != ITEM_CLASS_TABLE || item->type != ITEM_TYPE_DINING_TABLE) return true;
    if (!item->set_id) return false;
    const Firm* firm = get_firm();
    const TablewareKind* kind = firm ? tableware_res.find(firm->cuisine_class) : nullptr;
    const ItemDiningTable* table = item->as_dining_table();
    if (!kind || !table) return true;
    for (i32 c = 1; c <= table->count_chairs(); ++c) {
        const ItemDiningChair* chair = table->get_chair(c);
        for (i32 n = 1; chair && n <= kind->items.count; ++n) {
            i16 sx = 0, sy = 0;
            i32 sd = 0;
            if (chair->get_table_spot(kind->item(n)->item_type, &sx, &sy, &sd) && sx == x && sy == y) return false;
        }
    }
    return true;
}

// Searches the loose items only, from the end of the list, and returns the id of the first hit or
// 0. With neither wall flag set, both kinds of item count.
i32 Floor::find_item_in_box(i32 x1, i32 y1, i32 x2, i32 y2, float low, float high, i32 flags) const {
    const CellBox box{x1, y1, x2, y2};
    for (i32 i = loose_items.count; i >= 1; --i) {
        Item* item = get_loose_item(i);
        if (!item) continue;
        const bool on_wall = item->placement_code() == 'W';
        if (((flags & kBoxWallItems) && !on_wall) || ((flags & kBoxNoWallItems) && on_wall)) continue;
        CellBox r{item->x1, item->y1, item->x2, item->y2};
        // A wall item is compared by the cells in its wall, so the caller's box has to cover the
        // wall cells, not those in front of them.
        if (on_wall && !wall_box(*item, &r)) return 0;
        if (!r.overlaps(box)) continue;
        float lowest = 0, highest = 0;
        item->get_height_range(&lowest, &highest);
        // The height ranges meet if either one begins inside the other; touching counts. An item
        // from 1 to 2 hits a query from 0 to 1 by the first half, and one from 0 to 3 around a
        // query from 1 to 2 needs the second.
        if ((lowest >= low && lowest <= high) || (low >= lowest && low <= highest)) return item->id;
    }
    return 0;
}

bool Floor::can_place_item_set(i32 set_type, i32 direction, i32 x, i32 y) {
    if (set_type < 1 || set_type > item_set_res.set_count) return false;
    // The whole set's price is tested before the room is asked, so this applies inside rooms too.
    if (!can_afford(set_type, true)) return false;
    // The cell at x, y alone decides whether a room takes over, wherever the other members would
    // stand.
    if (const i16 room_id = get_room_at(x, y))
        return room_array.get(room_id)->can_place_item_set(set_type, direction, x, y);
    const SetInfo* def = item_set_res.get_set(set_type);
    const SetTypeInfo* kind =
        def->type >= 1 && def->type <= item_set_res.type_count ? item_set_res.get_type(def->type) : nullptr;
    if (!kind || !kind->allows_room(ITEM_ROOM_FLOOR)) return place_refuse(t_inter_item_5());
    const bool seating = kind->set_class == kSeatingSetClassA || kind->set_class == kSeatingSetClassB;
    bool chair_blocked = false;
    // The two callbacks answer in opposite senses: the member callback returns false to refuse,
    // the spot callback returns true when the spot is blocked. A chair's spot has to be open and
    // have no cell in a room.
    const bool placed = for_each_set_member(set_type, direction, x, y, [&](i32 info, i32 md, i32 mx, i32 my) {
        if (!can_place_item(info, md, mx, my)) return false;
        if (!seating || item_res.get_info(info)->item_class != ITEM_CLASS_CHAIR) return true;
        chair_blocked = for_each_use_spot(planned_placement(info, md, mx, my), true, [this](i32, const CellBox& spot) {
            return !use_spot_open(*this, spot) || use_spot_in_room(*this, spot);
        });
        return !chair_blocked;
    });
    // A blocked chair also makes the member callback refuse, so this test must come before the one
    // on placed, or the chair's own text would never be set. When another member fails, no text is
    // written here and the earlier one stays.
    if (chair_blocked) return place_refuse(t_inter_item_12());
    if (!placed) return false;
    return place_accept(t_inter_item_17());
}

bool Floor::can_move_item_set(const ItemSet* set) {
    if (!set) return false;
    if (Room* room = room_array.get(set->room)) return room->can_move_item_set(set);
    // Each member is judged on its own by can_move_item, and the first refusal settles it. Members
    // whose item no longer exists are skipped.
    for (i32 m = 1; m <= set->member_count; ++m) {
        Item* item = item_array.get(set->get_member(m));
        if (item && !can_move_item(item)) return false;
    }
    return true;
}

// ---- item finders ------------------------------------------------------------

namespace {

// Placement code 'O' marks the upper items. The supports filter drops these and the floor
// coverings; any filter value other than these two lets every item through.
bool passes_filter(const Item& item, i32 filter) {
    const bool upper = item.placement_code() == 'O';
    if (filter == OVERLAP_UPPER) return upper;
    if (filter == OVERLAP_SUPPORTS) return !upper && item.type != kCoveringType;
    return true;
}

i32 find_at_in(const DynArray& ids, i32 x, i32 y, i32 filter) {
    // Running from the end makes the item listed last win where several cover the cell.
    for (i32 i = ids.count; i >= 1; --i) {
        Item* item = item_array.get(id_list_at(ids, i));
        ItemInfo* def = item ? item->get_info() : nullptr;
        if (!def || !passes_filter(*item, filter)) continue;
        // The cell is passed relative to the item's corner: x 6 on an item starting at x 4 is
        // column 2. No box test comes first, so is_cell_occupied also gets negative offsets and
        // ones past the item's size and has to answer false for them.
        if (def->is_cell_occupied(item->direction, x - item->x1, y - item->y1)) return item->id;
    }
    return 0;
}

}  // namespace

i32 Floor::find_item_at(i32 x, i32 y, i32 filter) const { return find_at_in(loose_items, x, y, filter); }

// Searches the full list, which also holds the items standing in rooms; find_item_at sees the
// loose ones only.
i32 Floor::find_any_item_at(i32 x, i32 y, i32 filter) const { return find_at_in(all_items, x, y, filter); }

i32 Floor::find_overlapping_loose_item(i32 info, i32 direction, i32 x, i32 y, i32 filter) const {
    return find_overlapping_in(loose_items, info, direction, x, y, filter);
}

// Differs from find_overlapping_loose_item only in the list: here an item inside a room can be the
// one found.
i32 Floor::find_overlapping_item(i32 info, i32 direction, i32 x, i32 y, i32 filter) const {
    return find_overlapping_in(all_items, info, direction, x, y, filter);
}

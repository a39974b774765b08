#pragma once
// Rooms: walled rectangles on a floor, typed by the ROOM table (type 1 the
// kitchen, where the kitchen staff work; type 4 a room without walls that
// customers, like the kitchen, do not walk through). A room owns the items
// and item sets placed inside it and carries its own floor and wall
// textures. Rooms live in `room_array` under their 1-based id.
//
// The record, the array and the textures are defined in room.cpp; what the
// room does with its furniture and its placement checks in room_items.cpp,
// with the items.
#include "engine/base/dyn_array.h"

class Building;
class File;
class Item;
class ItemSet;
class SceneGroup;
struct ItemPlacement;

class Room {
public:
    // Room types the game's rules name: the guests' restrooms by gender.
    static constexpr i16 kKitchen = 1;
    static constexpr i16 kMensRestroom = 2, kLadiesRestroom = 3;
    static constexpr i16 kWithoutWalls = 4;
    // The firm type's texture slots (FIRM's WALL1, FLOOR1, ... columns):
    // the default wall and floor of a storey, the kitchen's, the other rooms'
    // and the room without walls' floor.
    enum FirmTexture : i32 {
        FIRM_WALL = 0,
        FIRM_FLOOR = 1,
        FIRM_KITCHEN_WALL = 2,
        FIRM_KITCHEN_FLOOR = 3,
        FIRM_ROOM_WALL = 4,
        FIRM_ROOM_FLOOR = 5,
        FIRM_OPEN_ROOM_FLOOR = 6,
    };
    static constexpr i32 kItemGrow = 20, kSetGrow = 20;
    // The saved fields from id through y2.
    static constexpr i32 kSavedRecordBytes = 22;

    Room();
    ~Room();
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;

    // The type and the textures the type of the firm in `firm` gives it
    // (null: only the type).
    void set_type_and_textures(i16 type, const Building* firm);
    // Removes every item set and item, from the last.
    void clear();

    i32 width() const { return x2 - x1 + 1; }
    i32 height() const { return y2 - y1 + 1; }
    i32 area() const { return width() * height(); }
    // The interior lies inside the walls on the rectangle's border.
    bool interior_holds(i32 x, i32 y) const { return x1 < x && x < x2 && y1 < y && y < y2; }
    // The rectangle, border included.
    bool rect_holds(i32 x, i32 y) const { return x1 <= x && x <= x2 && y1 <= y && y <= y2; }

    // The free-spot test of the floor's searches in this room (floor_search.cpp).
    bool spot_is_free(i32 spot_x1, i32 spot_y1, i32 spot_x2, i32 spot_y2) const;

    // ---- furniture (room_items.cpp, with the items) ---------------------------
    Item* get_item(i32 i) const;
    ItemSet* get_item_set(i32 i) const;
    void get_item_placement(i32 i, ItemPlacement* out) const;
    void get_item_placement_by_id(i32 item_id, ItemPlacement* out) const;
    i32 find_item_of_class(i32 item_class) const;
    i32 collect_doors(DynArray& list) const;
    i32 find_overlapping_item(i32 info, i32 direction, i32 x, i32 y, i32 filter) const;
    i32 wall_item_sides(const Item* item) const;
    i32 add_item(i32 info, i32 direction, i32 x, i32 y);
    i32 add_item_set(i32 set_type, i32 direction, i32 x, i32 y);
    void remove_item(i32 i);
    void remove_item_set(i32 i);
    bool can_place_item(i32 info, i32 direction, i32 x, i32 y);
    bool can_place_wall_item(i32 info, i32 direction, i32 x, i32 y);
    bool can_place_item_set(i32 set_type, i32 direction, i32 x, i32 y);
    bool can_move_item(const Item* item);
    bool can_move_item_set(const ItemSet* set);

    // The record, in its saved order.
    i16 id = 0;
    i16 floor_id = 0;
    i16 room_type = 0;
    i16 floor_texture = 0, wall_texture = 0;  // wall 0: none (type 4)
    SceneGroup* group = nullptr;              // the city view's; zeroed by a load
    i16 x1 = 0, x2 = 0, y1 = 0, y2 = 0;       // inclusive, walls on the border
    DynArray items;                           // i32 item ids, owned
    DynArray item_sets;                       // i32 item-set ids, owned
};

class RoomArray {
public:
    static constexpr i32 kGrowStep = 200;

    RoomArray() { rooms.init(i32(sizeof(Room*)), kGrowStep, 0, 0); }
    ~RoomArray() { deinit(); }
    RoomArray(const RoomArray&) = delete;
    RoomArray& operator=(const RoomArray&) = delete;

    void init() {}
    void deinit();
    // The room of an id; null outside 1..count or for a freed slot.
    Room* get(i32 id) const;
    i32 count() const { return rooms.count; }
    // A new room of the type with the firm's textures (firm may be null);
    // the caller stores its floor.
    i16 add(i16 room_type, i16 x1, i16 y1, i16 x2, i16 y2, const Building* firm);
    void del(i32 id);

    // The section of a saved game; a load that fails leaves the array empty.
    bool save(File& file) const;
    bool load(File& file);

    DynArrayB rooms;  // Room pointers
};

extern RoomArray room_array;

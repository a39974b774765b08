// The room record, its textures and the room array. What a room does with
// its furniture lives with the items (room_items.cpp).
#include "game/interior/room.h"

#include "engine/base/mem.h"
#include "game/city/game_view_hooks.h"
#include "game/interior/floor.h"
#include "game/res/firm_res.h"
#include "game/res/texture_res.h"

namespace {

// What the city view rebuilds when rooms come or go.
constexpr u16 kRefreshFloorsAndRooms = 0x0F;

}  // namespace

Room::Room() {
    items.init(i32(sizeof(i32)), kItemGrow, 0);
    item_sets.init(i32(sizeof(i32)), kSetGrow, 0);
}

Room::~Room() { clear(); }

void Room::set_type_and_textures(i16 type, const Building* firm) {
    room_type = type;
    if (!firm) return;
    const i32 firm_type = Floor::firm_type_of(firm);
    const FirmInfo* info = firm_res.get_info(firm_type);
    auto slot = [info](i32 n) { return info ? i32(info->textures[n]) : 0; };
    // A slot of -1 means the type has no column in the firm table, and pick_texture is then handed
    // 0, as it is for a firm type without a record.
    i32 floor_slot = -1, wall_slot = -1;
    switch (type) {
    case kKitchen:
        floor_slot = FIRM_KITCHEN_FLOOR;
        wall_slot = FIRM_KITCHEN_WALL;
        break;
    case 2:
    case 3:
        floor_slot = FIRM_ROOM_FLOOR;
        wall_slot = FIRM_ROOM_WALL;
        break;
    case kWithoutWalls: floor_slot = FIRM_OPEN_ROOM_FLOOR; break;
    default: break;
    }
    floor_texture = Floor::pick_texture(floor_texture_res, floor_slot >= 0 ? slot(floor_slot) : 0, type, firm_type);
    // A room without walls leaves wall_texture untouched; one just made by RoomArray::add keeps
    // its initial 0.
    if (type == kWithoutWalls) return;
    wall_texture = Floor::pick_texture(wall_texture_res, wall_slot >= 0 ? slot(wall_slot) : 0, type, firm_type);
}

// Sets are emptied before single items, and each loop relies on the remove call shortening its
// list.
void Room::clear() {
    while (item_sets.count) remove_item_set(item_sets.count);
    while (items.count) remove_item(items.count);
    item_sets.clear(true);
    items.clear(true);
}

// ---- the room array ------------------------------------------------------------

Room* RoomArray::get(i32 id) const {
    if (id < 1 || id > rooms.count) return nullptr;
    // The array hands out the address of a slot, and the slot holds the Room pointer, hence the
    // double indirection.
    return *static_cast<Room**>(rooms.get(id));
}

i16 RoomArray::add(i16 room_type, i16 x1, i16 y1, i16 x2, i16 y2, const Building* firm) {
    Room* room = mem_new<Room>();
    room->set_type_and_textures(room_type, firm);
    room->x1 = x1;
    room->y1 = y1;
    room->x2 = x2;
    room->y2 = y2;
    game_views.refresh_city(kRefreshFloorsAndRooms);
    // The id is the slot number the array returns, so it can be set only after the room is added;
    // floor_id is still 0 on return.
    room->id = i16(rooms.add(&room));
    return room->id;
}

void RoomArray::del(i32 id) {
    // The refresh is requested even when the id turns out to be out of range.
    game_views.refresh_city(kRefreshFloorsAndRooms);
    if (id < 1 || id > rooms.count) return;
    // The room is deleted while its slot still holds the pointer, since get finds it there.
    mem_delete(get(id));
    rooms.remove(id);
}

void RoomArray::deinit() {
    // Counting down keeps the remaining ids valid while del takes slots away; slots already freed
    // are skipped.
    for (i32 id = rooms.count; id >= 1; --id)
        if (get(id)) del(id);
    rooms.clear(true);
}

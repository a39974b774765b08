// How floors and rooms are saved with the game: each record through its field
// table (interior_tables.h) in the 32-bit little-endian layout (pointer slots
// written as 1 when data follows, runtime references as 0), the cells, and
// the id lists as DynArray records. A load checks what it reads against what
// the grid and the arrays can hold, so a damaged save fails instead of
// building a floor that reads outside its cells; texture indices beyond the
// loaded tables become 1.
#include "engine/base/byte_order.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "game/interior/floor.h"
#include "game/interior/place.h"
#include "game/interior/room.h"
#include "game/res/texture_res.h"
#include "game/save/interior_tables.h"
#include "game/save/save_io.h"
#include "game/save/save_slots.h"

namespace {

i16 valid_texture(i16 index, const TextureRes& table) { return index > table.count ? 1 : index; }

}  // namespace

bool Floor::save(File& file) {
    u8 b[kSavedRecordBytes];
    to_image(interior_tables::kFloor, this, b);
    if (!file.write(b, kSavedRecordBytes)) return false;
    if (cells && !file.write(cells, width * height * i32(sizeof(Cell)))) return false;
    return rooms.write_file(file) && loose_items.write_file(file) && units.write_file(file) &&
           loose_item_sets.write_file(file) && all_items.write_file(file) && all_item_sets.write_file(file);
}

// The grid is checked before it is allocated, so that a damaged size cannot
// build a floor that reads outside its cells.
bool Floor::load(File& file) {
    u8 b[kSavedRecordBytes];
    if (!file.read_whole(b, kSavedRecordBytes)) return false;
    free_grid();
    const bool has_cells = (from_image(interior_tables::kFloor, b, this) & interior_tables::kFloorCellsBit) != 0;
    const i32 w = width, h = height;
    width = height = 0;
    floor_texture = valid_texture(floor_texture, floor_texture_res);
    wall_texture = valid_texture(wall_texture, wall_texture_res);
    floor_group = unit_group = nullptr;
    reflection_target = nullptr;
    if (has_cells) {
        if (check_size(w, h)) return false;
        const i32 bytes = w * h * i32(sizeof(Cell));
        cells = static_cast<Cell*>(mem.alloc_zero(bytes, "Floor.cpp", __LINE__));
        width = i16(w);
        height = i16(h);
        if (!file.read_whole(cells, bytes)) return false;
    } else {
        width = i16(w);
        height = i16(h);
    }
    mark_seats_stale();
    return rooms.read_file(file) && loose_items.read_file(file) && units.read_file(file) &&
           loose_item_sets.read_file(file) && all_items.read_file(file) && all_item_sets.read_file(file);
}

// Each floor behind its kind byte (1 a floor, 2 a place); a load that
// fails leaves no floor.
bool FloorArray::save(File& file) const {
    return save_io::write_slots<Floor>(
        file, floors, 2, [&file](Floor* floor) { return save_io::put_u8(file, floor->kind) && floor->save(file); });
}

bool FloorArray::load(File& file) {
    deinit();
    const bool whole = save_io::read_slots(file, floors, 2, [&](i32 slot) {
        u8 kind = 0;
        if (!save_io::get_u8(file, &kind) || (kind != Floor::KIND_FLOOR && kind != Floor::KIND_PLACE)) return false;
        Floor* floor = kind == Floor::KIND_PLACE ? mem_new<Place>() : mem_new<Floor>();
        floors.add(&floor);
        return floor->load(file) && floor->id == slot;
    });
    if (whole) return true;
    deinit();
    return false;
}

bool RoomArray::save(File& file) const {
    return save_io::write_slots<Room>(file, rooms, 2, [&file](Room* room) {
        u8 b[Room::kSavedRecordBytes];
        to_image(interior_tables::kRoom, room, b);
        return file.write(b, Room::kSavedRecordBytes) && room->items.write_file(file) &&
               room->item_sets.write_file(file);
    });
}

// Texture numbers beyond the tables loaded now become 1.
bool RoomArray::load(File& file) {
    deinit();
    const bool whole = save_io::read_slots(file, rooms, 2, [&](i32 slot) {
        u8 b[Room::kSavedRecordBytes];
        Room* room = mem_new<Room>();
        rooms.add(&room);
        if (!file.read_whole(b, Room::kSavedRecordBytes)) return false;
        from_image(interior_tables::kRoom, b, room);
        room->floor_texture = valid_texture(room->floor_texture, floor_texture_res);
        room->wall_texture = valid_texture(room->wall_texture, wall_texture_res);
        return room->id == slot && room->items.read_file(file) && room->item_sets.read_file(file);
    });
    if (whole) return true;
    deinit();
    return false;
}

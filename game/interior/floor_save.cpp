// How floors and rooms are saved with the game: each record field by field in
// the 32-bit little-endian layout (pointer slots written as 1 when data
// follows, runtime references as 0), the cells, and the id lists as DynArray
// records. A load checks what it reads against what the grid and the arrays
// can hold, so a damaged save fails instead of building a floor that reads
// outside its cells; texture indices beyond the loaded tables become 1.
#include "engine/base/byte_order.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "game/interior/floor.h"
#include "game/interior/place.h"
#include "game/interior/room.h"
#include "game/res/texture_res.h"

namespace {

constexpr u8 kEmptySlot = 1, kUsedSlot = 0;

i16 valid_texture(i16 index, const TextureRes& table) { return index > table.count ? 1 : index; }

bool write_byte(File& file, u8 value) { return file.write(&value, 1); }

bool read_byte(File& file, u8* value) { return file.read_whole(value, 1); }

void* slot_object(const DynArrayB& slots, i32 slot) { return *static_cast<void**>(slots.get(slot)); }

// The slot count, then per slot a byte that is 1 for an empty slot and, for
// a used one, 0 and what `write_used` writes; then the free list.
template <class WriteUsed>
bool write_slots(File& file, const DynArrayB& slots, WriteUsed write_used) {
    if (!file.write_short(i16(slots.count))) return false;
    for (i32 slot = 1; slot <= slots.count; ++slot) {
        void* object = slot_object(slots, slot);
        if (!object) {
            if (!write_byte(file, kEmptySlot)) return false;
            continue;
        }
        if (!write_byte(file, kUsedSlot) || !write_used(object)) return false;
    }
    return slots.write_free_list(file);
}

// What write_slots wrote: empty slots stay empty and free, and
// `read_used(slot)` appends and reads the object of a used one. False at the
// first failure; the caller empties the array.
template <class ReadUsed>
bool read_slots(File& file, DynArrayB& slots, ReadUsed read_used) {
    const i32 n = u16(file.read_short());
    for (i32 slot = 1; slot <= n; ++slot) {
        u8 empty = 0;
        if (!read_byte(file, &empty)) return false;
        if (empty == kEmptySlot) {
            void* none = nullptr;
            slots.append(&none);
            continue;
        }
        if (!read_used(slot)) return false;
    }
    for (i32 i = slots.count; i >= 1; --i)
        if (!slot_object(slots, i)) slots.remove(i);
    return slots.read_free_list(file);
}

}  // namespace

bool Floor::save(File& file) {
    u8 b[kSavedRecordBytes] = {};
    put16(b + 0, id);
    put16(b + 2, u16(level));
    put16(b + 4, u16(building_id));
    b[6] = kind;
    put32(b + 8, cells ? 1u : 0u);
    put16(b + 12, u16(width));
    put16(b + 14, u16(height));
    put32(b + 16, u32(floor_cell_count));
    put16(b + 20, u16(bound_x1));
    put16(b + 22, u16(bound_y1));
    put16(b + 24, u16(bound_x2));
    put16(b + 26, u16(bound_y2));
    put16(b + 28, u16(floor_texture));
    put16(b + 30, u16(wall_texture));
    put32(b + 32, u32(stair_item_id));
    put16(b + 36, u16(item_cursor));
    b[38] = pending_removals;
    for (i32 i = 0; i < 16; ++i) put_f32(b + 40 + 4 * i, transform.m[i / 4][i % 4]);
    // Bytes 104..115 are the three runtime references, saved as zero.
    if (!file.write(b, kSavedRecordBytes)) return false;
    if (cells && !file.write(cells, width * height * i32(sizeof(Cell)))) return false;
    return rooms.write_file(file) && loose_items.write_file(file) && units.write_file(file) &&
           loose_item_sets.write_file(file) && all_items.write_file(file) && all_item_sets.write_file(file);
}

bool Floor::load(File& file) {
    u8 b[kSavedRecordBytes];
    if (!file.read_whole(b, kSavedRecordBytes)) return false;
    free_grid();
    id = get16(b + 0);
    level = i16(get16(b + 2));
    building_id = i16(get16(b + 4));
    kind = b[6];
    const bool has_cells = get32(b + 8) != 0;
    const i32 w = i16(get16(b + 12)), h = i16(get16(b + 14));
    floor_cell_count = i32(get32(b + 16));
    bound_x1 = i16(get16(b + 20));
    bound_y1 = i16(get16(b + 22));
    bound_x2 = i16(get16(b + 24));
    bound_y2 = i16(get16(b + 26));
    floor_texture = valid_texture(i16(get16(b + 28)), floor_texture_res);
    wall_texture = valid_texture(i16(get16(b + 30)), wall_texture_res);
    stair_item_id = i32(get32(b + 32));
    item_cursor = i16(get16(b + 36));
    pending_removals = b[38];
    for (i32 i = 0; i < 16; ++i) transform.m[i / 4][i % 4] = get_f32(b + 40 + 4 * i);
    floor_group = unit_group = nullptr;
    reflection_target = nullptr;
    if (has_cells) {
        if (check_size(w, h)) return false;
        const i32 bytes = w * h * i32(sizeof(Cell));
        cells = static_cast<Cell*>(mem.alloc_zero(bytes, "Floor.cpp", __LINE__));
        width = i16(w);
        height = i16(h);
        if (!file.read_whole(cells, bytes)) return false;
    }
    return rooms.read_file(file) && loose_items.read_file(file) && units.read_file(file) &&
           loose_item_sets.read_file(file) && all_items.read_file(file) && all_item_sets.read_file(file);
}

bool FloorArray::save(File& file) const {
    return write_slots(file, floors, [&file](void* object) {
        Floor* floor = static_cast<Floor*>(object);
        return write_byte(file, floor->kind) && floor->save(file);
    });
}

bool FloorArray::load(File& file) {
    deinit();
    const bool whole = read_slots(file, floors, [&](i32 slot) {
        u8 kind = 0;
        if (!read_byte(file, &kind) || (kind != Floor::KIND_FLOOR && kind != Floor::KIND_PLACE)) return false;
        Floor* floor = kind == Floor::KIND_PLACE ? mem_new<Place>() : mem_new<Floor>();
        floors.append(&floor);
        return floor->load(file) && floor->id == slot;
    });
    if (whole) return true;
    deinit();
    return false;
}

bool RoomArray::save(File& file) const {
    return write_slots(file, rooms, [&file](void* object) {
        const Room* room = static_cast<const Room*>(object);
        u8 b[Room::kSavedRecordBytes] = {};
        put16(b + 0, u16(room->id));
        put16(b + 2, u16(room->floor_id));
        put16(b + 4, u16(room->room_type));
        put16(b + 6, u16(room->floor_texture));
        put16(b + 8, u16(room->wall_texture));
        // Bytes 10..13 are the view reference, saved as zero.
        put16(b + 14, u16(room->x1));
        put16(b + 16, u16(room->x2));
        put16(b + 18, u16(room->y1));
        put16(b + 20, u16(room->y2));
        return file.write(b, Room::kSavedRecordBytes) && room->items.write_file(file) &&
               room->item_sets.write_file(file);
    });
}

bool RoomArray::load(File& file) {
    deinit();
    const bool whole = read_slots(file, rooms, [&](i32 slot) {
        u8 b[Room::kSavedRecordBytes];
        Room* room = mem_new<Room>();
        rooms.append(&room);
        if (!file.read_whole(b, Room::kSavedRecordBytes)) return false;
        room->id = i16(get16(b + 0));
        room->floor_id = i16(get16(b + 2));
        room->room_type = i16(get16(b + 4));
        room->floor_texture = valid_texture(i16(get16(b + 6)), floor_texture_res);
        room->wall_texture = valid_texture(i16(get16(b + 8)), wall_texture_res);
        room->x1 = i16(get16(b + 14));
        room->x2 = i16(get16(b + 16));
        room->y1 = i16(get16(b + 18));
        room->y2 = i16(get16(b + 20));
        return room->id == slot && room->items.read_file(file) && room->item_sets.read_file(file);
    });
    if (whole) return true;
    deinit();
    return false;
}

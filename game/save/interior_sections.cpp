// The sections of a saved game that hold the insides of restaurants and
// places: the floors and places, the items, the item sets and the rooms.
// Floors and rooms save themselves (floor_save.cpp), items through their
// classes' own operations after their `ItemInfo` number, from which the
// load makes the item's class anew; the item sets go through their field
// table. Ids must equal their slots.
#include "engine/base/file.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/item_set.h"
#include "game/interior/room.h"
#include "game/res/item_res.h"
#include "game/save/interior_tables.h"
#include "game/save/save_io.h"
#include "game/save/save_sections.h"
#include "game/save/save_slots.h"

using namespace interior_tables;

bool save_floors(File& file) { return floor_array.save(file); }

bool load_floors(File& file) { return floor_array.load(file); }

bool save_rooms(File& file) { return room_array.save(file); }

bool load_rooms(File& file) { return room_array.load(file); }

bool save_items(File& file) {
    return save_io::write_slots<Item>(file, item_array.slots(), 4, [&](Item* item) {
        return save_io::put_i16(file, item->info) && item->save(file) != 0;
    });
}

// An `ItemInfo` number outside the item table has no class to make.
bool load_items(File& file) {
    item_array.clear();
    item_array.init();
    const bool loaded = save_io::read_slots(file, item_array.slots(), 4, [&](i32 slot) {
        i16 info = 0;
        if (!save_io::get_i16(file, &info) || info < 1 || info > item_res.info_count) return false;
        Item* item = ItemArray::create_item(info);
        if (!item) return false;
        const bool ok = item->load(file) != 0;
        item_array.slots().add(&item);
        return ok && item->id == slot;
    });
    // The items came in past ItemArray::add: the floors' seat indices are
    // built again, whatever was read.
    item_array.note_new_seats();
    return loaded;
}

bool save_item_sets(File& file) {
    return save_io::write_slots<ItemSet>(file, item_set_array.slots(), 4, [&](ItemSet* set) {
        u8 image[kItemSetBytes];
        to_image(kItemSet, set, image);
        return save_io::put(file, image, kItemSetBytes);
    });
}

bool load_item_sets(File& file) {
    item_set_array.clear();
    return save_io::read_slots(file, item_set_array.slots(), 4, [&](i32 slot) {
        if (item_set_array.add_empty() != slot) return false;
        u8 image[kItemSetBytes];
        if (!save_io::get(file, image, kItemSetBytes)) return false;
        ItemSet* set = item_set_array.get(slot);
        from_image(kItemSet, image, set);
        return set->id == slot && set->member_count >= 0 && set->member_count <= ItemSet::kMaxMembers;
    });
}

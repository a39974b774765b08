// Item-set records and their array; see item_set.h.
#include "game/interior/item_set.h"

#include <utility>

#include "engine/base/mem.h"
#include "game/interior/item.h"
#include "game/res/item_res.h"
#include "game/res/item_set_res.h"

// Keeps the records that tie placed items to the set definition they came from. ItemSetArray::add
// makes a record whose id is its place in the array, and setup fills in its definition and
// rectangle; join_set then links a member and its set in both directions. set_member_place works
// from the definition alone, so it needs no record. An unknown definition is null, and setup then
// covers a single cell.
const SetInfo* set_definition(i32 n) {
    return n >= 1 && n <= item_set_res.set_count ? item_set_res.get_set(n) : nullptr;
}

void join_set(i32 set_id, i32 m, i32 item_id) {
    ItemSet* set = item_set_array.get(set_id);
    // member_count is not raised here, and get_member answers 0 for a place beyond it.
    if (set && m >= 0 && m < ItemSet::kMaxMembers) set->members[m] = item_id;
    if (Item* item = item_array.get(item_id)) item->set_id = set_id;
}

void ItemSet::setup(i32 def, i32 dir, i32 x, i32 y) {
    const SetInfo* info = set_definition(def);
    definition = i16(def);
    set_class = info ? info->set_class : 0;
    set_type = info ? info->type : 0;
    direction = u8(dir);
    const i32 w = info ? info->width_for_dir(dir) : 1;
    const i32 h = info ? info->depth_for_dir(dir) : 1;
    // The anchor is a different corner for each direction. A set 2 wide and 3 deep as turned to
    // direction 2, anchored at (10, 10), ends at (9, 12); the swaps below then store (9, 10) to
    // (10, 12).
    i32 ex = x + w - 1, ey = y + h - 1;
    switch (dir) {
    case 2: ex = x - w + 1; break;
    case 4:
        ex = x - w + 1;
        ey = y - h + 1;
        break;
    case 6: ey = y - h + 1; break;
    default: break;
    }
    i32 ax = x, ay = y;
    if (ex < ax) std::swap(ex, ax);
    if (ey < ay) std::swap(ey, ay);
    x1 = i16(ax);
    y1 = i16(ay);
    x2 = i16(ex);
    y2 = i16(ey);
}

i32 ItemSetArray::add(i32 definition, i32 dir, i32 x, i32 y) {
    const i32 set_id = add_empty();
    get(set_id)->setup(definition, dir, x, y);
    return set_id;
}

i32 ItemSetArray::add_empty() {
    ItemSet* set = mem_new<ItemSet>();
    set->id = array.add(&set);
    return set->id;
}

ItemSet* ItemSetArray::get(i32 id) const {
    if (id < 1 || id > array.count) return nullptr;
    void* slot = array.get(id);
    return slot ? *static_cast<ItemSet**>(slot) : nullptr;
}

void ItemSetArray::del(i32 id) {
    ItemSet* set = get(id);
    if (!set) return;
    mem_delete(set);
    array.remove(id);
}

void ItemSetArray::clear() {
    for (i32 id = array.count; id >= 1; --id) del(id);
    array.clear(true);
}

bool set_member_place(const SetInfo& def, i32 m, i32 dir, i32 x, i32 y, i32* info, i32* mx, i32* my, i32* md) {
    // On false the outputs are left unwritten.
    if (m < 0 || m >= def.item_count || m >= ItemSet::kMaxMembers) return false;
    const SetItem& member = def.items[m];
    const ItemInfo* member_def = item_res.get_info(member.item);
    *info = member.item;
    *md = (dir + member.direction) % 8;
    *mx = x;
    *my = y;
    // A set turned other than by quarters leaves its members at the anchor.
    if (dir % 2) return true;
    // The size is taken for the member's final direction, as a quarter turn swaps its sides. An
    // unknown item counts as one cell.
    const i32 w = member_def ? member_def->get_width(*md) : 1;
    const i32 d = member_def ? member_def->get_depth(*md) : 1;
    set_item_placement(dir, x, y, member, w, d, mx, my, md);
    return true;
}

// The movement orders' searches for an item of a class and a type (0 any,
// not both) that no one uses: over every floor of the unit's firm, over one
// floor, or over one room. Each list is searched from its last item (and the
// firm's floors from the last); the first match wins, or, when asked, a
// match drawn at random in that same order.
#include "engine/base/misc.h"
#include "game/business/firm.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/room.h"
#include "game/units/unit.h"

namespace {

// The lists a search covers, in search order.
constexpr i32 kMaxLists = 64;
struct ItemLists {
    const DynArray* lists[kMaxLists];
    i32 count = 0;
    void add(const DynArray& l) {
        if (count < kMaxLists) lists[count++] = &l;
    }
};

bool matches(const Unit& unit, const Item& item, i32 item_class, i32 type) {
    if (item_class && item.item_class != item_class) return false;
    if (type && item.type != type) return false;
    return !unit.is_item_in_use(item.id);
}

// The `pick`-th match (0-based) of the lists, or with pick -1 the number of
// matches; 0 when there is no such match.
i32 scan(const Unit& unit, const ItemLists& where, i32 item_class, i32 type, i32 pick) {
    i32 seen = 0;
    for (i32 l = 0; l < where.count; ++l) {
        const DynArray& ids = *where.lists[l];
        for (i32 i = ids.count; i >= 1; --i) {
            const Item* item = item_array.get(*static_cast<const i32*>(ids.get(i)));
            if (!item || !matches(unit, *item, item_class, type)) continue;
            if (seen++ == pick) return item->id;
        }
    }
    return pick < 0 ? seen : 0;
}

i32 choose(const Unit& unit, const ItemLists& where, i32 item_class, i32 type, ItemPlacement& out, bool random) {
    if (!item_class && !type) return 0;
    i32 pick = 0;
    if (random) {
        const i32 count = scan(unit, where, item_class, type, -1);
        if (count == 0) return 0;
        pick = misc.random(count);
    }
    const i32 id = scan(unit, where, item_class, type, pick);
    const Item* item = item_array.get(id);
    const Floor* floor = item ? floor_array.get(item->floor) : nullptr;
    if (!floor) return 0;
    floor->get_item_placement(id, &out);
    return id;
}

}  // namespace

i32 Unit::find_firm_item(i32 item_class, i32 type, ItemPlacement& out, bool random) const {
    ItemLists where;
    if (Firm* firm = get_firm())
        for (i32 f = firm->floor_count(); f >= 1; --f)
            if (const Floor* floor = firm->get_floor(f)) where.add(floor->all_items);
    return choose(*this, where, item_class, type, out, random);
}

i32 Unit::find_floor_item(i32 item_class, i32 type, i32 floor_id, ItemPlacement& out, bool random) const {
    ItemLists where;
    if (const Floor* floor = floor_array.get(floor_id)) where.add(floor->all_items);
    return choose(*this, where, item_class, type, out, random);
}

i32 Unit::find_room_item(i32 item_class, i32 type, i32 room, ItemPlacement& out, bool random) const {
    ItemLists where;
    if (const Room* r = room_array.get(room)) where.add(r->items);
    return choose(*this, where, item_class, type, out, random);
}

// The goods a unit carries: entries of the shared inventory array (items by
// their information record, ingredients by their table record) whose ids the
// unit lists. Story scripts hand goods to sellers and take them back.
#include "game/res/ingredient_array.h"
#include "game/units/kept_lists.h"
#include "game/units/unit.h"

namespace {

i16 thing_of(const InventoryEntry& e) { return e.kind == InventoryEntry::KIND_INGREDIENT ? e.second_id : e.first_id; }

i16 entry_at(const DynArray& list, i32 i) { return *static_cast<const i16*>(list.get(i)); }

// Lists of the first step's room, as a unit's first entry makes them (so a
// list taken from here is saved as one made then would be). Lives for the
// whole process: units go from destructors at exit.
KeptLists& kept_lists() {
    static KeptLists* the_lists = new KeptLists;
    return *the_lists;
}

}  // namespace

void Unit::keep_inventory_list(DynArray& list) {
    if (list.capacity == kInventoryGrow) kept_lists().keep(list);
}

void Unit::stock_inventory_lists(i32 n) { kept_lists().stock(n, 2, kInventoryGrow, kInventoryGrow); }

i32 Unit::kept_inventory_lists() { return kept_lists().kept_count(); }

i32 Unit::add_inventory(i16 kind, i16 thing, float amount, i16 quality, float unit_price) {
    for (i32 i = inventory.count; i >= 1; --i) {
        InventoryEntry* e = inventory_array.get(entry_at(inventory, i));
        if (!e || e->kind != kind || thing_of(*e) != thing || e->quality != quality || e->owner != i16(id)) continue;
        e->merge(amount, unit_price);
        return e->id;
    }
    if (inventory.count >= kMaxInventory) return 0;
    if (inventory.elem_size == 2) kept_lists().take(inventory);
    const i16 entry = i16(inventory_array.add(kind, thing, amount, quality, unit_price, i16(id)));
    inventory.append(&entry);
    return entry;
}

i32 Unit::find_inventory(i16 kind, i16 thing) const {
    for (i32 i = inventory.count; i >= 1; --i) {
        const InventoryEntry* e = inventory_array.get(entry_at(inventory, i));
        if (e && e->kind == kind && thing_of(*e) == thing) return e->id;
    }
    return 0;
}

void Unit::remove_inventory(i32 entry) {
    for (i32 i = inventory.count; i >= 1; --i) {
        if (entry_at(inventory, i) != entry) continue;
        inventory.remove(i);
        inventory_array.del(entry);
        return;
    }
}

void Unit::remove_all_inventory() {
    for (i32 i = inventory.count; i >= 1; --i) remove_inventory(entry_at(inventory, i));
}

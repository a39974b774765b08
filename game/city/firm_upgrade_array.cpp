/*
 * Joins upgrades to the buildings that carry them, keeping each record here and its id in the
 * building's own list. add and del change both sides and then tell the world hooks when the
 * building is a firm, while release and deinit free records alone.
 */
#include "game/city/firm_upgrade_array.h"

#include "engine/base/mem.h"
#include "game/city/building.h"
#include "game/city/occupier_array.h"
#include "game/city/world_hooks.h"
#include "game/res/firm_upgrade_res.h"

namespace {

// Null both for an unknown occupier and for one that is not a building.
Building* building_of(i32 occupier) {
    Occupier* o = occupier_array.get_occupier(occupier);
    return o ? o->as_building() : nullptr;
}

}  // namespace

FirmUpgradeArray::FirmUpgradeArray() { entries.init(sizeof(FirmUpgradeEntry*), kGrowStep, 0, 0); }

FirmUpgradeEntry* FirmUpgradeArray::get(i32 id) const {
    if (id < 1 || id > entries.count) return nullptr;
    return *static_cast<FirmUpgradeEntry**>(entries.get(id));
}

i32 FirmUpgradeArray::add(i32 building, i32 upgrade) {
    Building* b = building_of(building);
    if (!b || !firm_upgrade_item_res.get(upgrade)) return 0;
    auto* entry = static_cast<FirmUpgradeEntry*>(MEM_ALLOC(sizeof(FirmUpgradeEntry)));
    *entry = {0, i16(upgrade), i16(building)};
    // The id is the slot number, known only now, so the record starts with 0.
    const i32 id = entries.add(&entry);
    entry->id = i16(id);
    b->add_upgrade_item(i16(id));
    b->remove_upgrade_of_slot(upgrade);
    if (Firm* firm = b->as_firm()) world_hooks.upgrades_changed(*firm);
    return id;
}

void FirmUpgradeArray::del(i32 id) {
    FirmUpgradeEntry* entry = get(id);
    if (!entry) return;
    // When the building is gone, the record is still freed below.
    if (Building* b = building_of(entry->building)) {
        for (i32 n = b->upgrades.count; n >= 1; --n)
            if (b->get_upgrade_item(n) == id) {
                b->remove_upgrade_item(n);
                break;
            }
        // The hook runs with the list already changed.
        if (Firm* firm = b->as_firm()) world_hooks.upgrades_changed(*firm);
    }
    release(id);
}

void FirmUpgradeArray::release(i32 id) {
    FirmUpgradeEntry* entry = get(id);
    if (!entry) return;
    MEM_DEL(entry);
    entries.remove(id);
}

void FirmUpgradeArray::deinit() {
    for (i32 id = entries.count; id >= 1; --id) release(id);
    entries.clear(true);
}

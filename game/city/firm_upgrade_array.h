#pragma once
// The exterior upgrades that buildings carry: each record joins an upgrade of
// the FUPGRADE table to the building (an occupier id) that carries it, and the
// building keeps the record ids in its upgrade list. Records are named by
// their slot numbers.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"

struct FirmUpgradeEntry {
    i16 id;
    i16 upgrade;   // in firm_upgrade_item_res
    i16 building;  // occupier id
};
static_assert(sizeof(FirmUpgradeEntry) == 6, "a six-byte record");

class FirmUpgradeArray {
public:
    static constexpr i32 kGrowStep = 50;

    FirmUpgradeArray();
    ~FirmUpgradeArray() { deinit(); }
    FirmUpgradeArray(const FirmUpgradeArray&) = delete;
    FirmUpgradeArray& operator=(const FirmUpgradeArray&) = delete;

    void init() {}
    // A record of the upgrade on the building, added to its list; 0 (nothing
    // added) when the occupier is not a building or the upgrade not a record.
    i32 add(i32 building, i32 upgrade);
    // Takes the record out of its building's list and frees it.
    void del(i32 id);
    // Frees the record only: its building is going and empties its own list.
    void release(i32 id);
    void deinit();
    FirmUpgradeEntry* get(i32 id) const;
    i32 size() const { return entries.count; }

    DynArrayB entries;  // FirmUpgradeEntry*
};

extern FirmUpgradeArray firm_upgrade_array;

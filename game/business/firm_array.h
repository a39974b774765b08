#pragma once
// The list of every firm, by occupier id, and its per-tick processing: a
// bounded number of firms a tick from a rotating cursor, so that a large
// city costs no more than a small one, plus the firm the city view shows,
// which runs every tick. The occupier array adds and removes the ids.
#include "engine/base/dyn_array.h"

class Firm;

class FirmArray {
public:
    static constexpr i32 kGrowStep = 5;
    static constexpr i32 kMaxFirmsPerTick = 50;
    static constexpr i32 kCatchUpGrow = 50;

    FirmArray() {
        firms.init(i32(sizeof(i16)), kGrowStep, 0);
        catch_up.init(i32(sizeof(i16)), kCatchUpGrow, 0);
    }
    FirmArray(const FirmArray&) = delete;
    FirmArray& operator=(const FirmArray&) = delete;

    // A new game starts the cursor at the first firm.
    void init() { cursor = 1; }
    // Clearing the world empties the list.
    void clear() {
        firms.clear(true);
        cursor = 1;
    }
    void add(i16 occupier_id) { firms.append(&occupier_id); }
    // Removes the id, searched from the end.
    void remove(i16 occupier_id);
    i32 count() const { return firms.count; }
    i16 get_id(i32 i) const;
    // The firm of entry i; nothing outside 1..count or for an id the
    // occupier array does not hold.
    Firm* get(i32 i) const;

    void process();
    void next_day(i32 days);
    void next_month();
    void next_year();

    DynArray firms;  // i16 occupier ids
    // The units of the firm being stepped that asked for catch-up steps
    // this tick (i16 unit ids); one list serves every firm.
    DynArray catch_up;
    i16 cursor = 1;
};

extern FirmArray firm_array;

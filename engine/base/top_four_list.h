#pragma once
// At most four key-value pairs, keeping the four largest keys seen.
#include "engine/base/types.h"

class TopFourList {
public:
    struct Slot {
        i32 key;
        u32 value;
    };

    TopFourList() { clear(); }

    void insert(i32 key, u32 value);
    // 0-based slot of the largest key (the first of equals); 0 when empty.
    i32 index_of_max() const;
    void remove(i32 slot);
    void clear();

    i32 get_count() const { return count; }
    const Slot& get(i32 slot) const { return slots[slot]; }

private:
    u16 count;
    Slot slots[4];
};

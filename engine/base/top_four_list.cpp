#include "engine/base/top_four_list.h"

#include <utility>

void TopFourList::clear() {
    count = 0;
    for (Slot& s : slots) s = Slot{0, 0};
}

// A full list carries the new pair through the slots: each slot holding a
// smaller key takes the carried pair and hands its own on; whatever comes
// out of the last slot is dropped. The four largest keys stay, unsorted.
void TopFourList::insert(i32 key, u32 value) {
    if (count < 4) {
        slots[count++] = Slot{key, value};
        return;
    }
    Slot carried{key, value};
    for (Slot& s : slots)
        if (s.key < carried.key) std::swap(s, carried);
}

i32 TopFourList::index_of_max() const {
    i32 best = 0;
    for (i32 i = 1; i < count; ++i)
        if (slots[i].key > slots[best].key) best = i;
    return best;
}

void TopFourList::remove(i32 slot) {
    if (slot < 0 || slot >= count) return;
    for (i32 i = slot; i + 1 < count; ++i) slots[i] = slots[i + 1];
    --count;
}

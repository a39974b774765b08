#pragma once
// Lists of units that went, kept for the units to come (as their blocks and
// route rooms are kept): a guest's opinions, a unit's goods. A new unit's
// empty list takes a kept one instead of growing from nothing; a list that
// finds no place stays with its owner, to be freed.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"

class KeptLists {
public:
    static constexpr i32 kMost = 64;

    // Takes the list's storage, emptied; false (the list untouched) when full.
    bool keep(DynArray& list) {
        if (count >= kMost) return false;
        list.clear(false);
        lists[count++].swap(list);
        return true;
    }
    // Gives an empty list without storage a kept list's; false when none.
    bool take(DynArray& list) {
        if (count == 0 || list.capacity != 0 || list.count != 0) return false;
        list.swap(lists[--count]);
        lists[count].release();
        return true;
    }
    // Makes lists of that shape and room until `n` are kept (at most kMost).
    void stock(i32 n, i32 element_size, i32 grow_step, i32 room) {
        while (count < n && count < kMost) {
            DynArray& list = lists[count++];
            list.release();
            list.init(element_size, grow_step, room);
        }
    }
    i32 kept_count() const { return count; }

private:
    DynArray lists[kMost];
    i32 count = 0;
};

#pragma once
// The id lists of floors and rooms: DynArrays of 32-bit ids (16-bit for
// rooms and units), read and pruned by id.
#include "engine/base/dyn_array.h"

// The id of entry i (1-based); 0 outside the list.
inline i32 id_list_at(const DynArray& list, i32 i) {
    const void* entry = i >= 1 && i <= list.count ? list.get(i) : nullptr;
    if (!entry) return 0;
    return list.elem_size == 2 ? *static_cast<const i16*>(entry) : *static_cast<const i32*>(entry);
}

// The last entry holding the id; 0 when none.
inline i32 id_list_find(const DynArray& list, i32 id) {
    for (i32 i = list.count; i >= 1; --i)
        if (id_list_at(list, i) == id) return i;
    return 0;
}

// Removes every entry holding the id.
inline void id_list_remove_all(DynArray& list, i32 id) {
    for (i32 i = list.count; i >= 1; --i)
        if (id_list_at(list, i) == id) list.remove(i);
}

inline void id_list_append(DynArray& list, i32 id) {
    if (list.elem_size == 2) {
        const i16 short_id = i16(id);
        list.append(&short_id);
    } else {
        list.append(&id);
    }
}

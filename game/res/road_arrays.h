#pragma once
// The growing arrays of the road code (lane data lists, a piece's neighbour
// and id lists, a junction's links, a network's access points): plain
// records on the tracked heap, grown by copying into a zeroed block.
#include <algorithm>
#include <cstring>

#include "engine/base/mem.h"

// A zeroed block of `new_count` elements holding the first of the old ones;
// the old block is freed. Null for a count of 0.
template <class T>
T* grow_array(T* array, i32 count, i32 new_count) {
    T* fresh = new_count > 0 ? static_cast<T*>(MEM_ALLOC_ZERO(size_t(new_count) * sizeof(T))) : nullptr;
    if (array) {
        if (fresh && count > 0) std::memcpy(fresh, array, size_t(std::min(count, new_count)) * sizeof(T));
        MEM_DEL(array);
    }
    return fresh;
}

#pragma once
// The staff panel's lists keep their rows in arrays on the tracked heap,
// each row holding a button; these two make and free such an array.
#include <new>

#include "engine/base/mem.h"
#include "engine/base/types.h"

namespace staff_rows {

template <class T>
T* new_rows(i32 n) {
    if (n <= 0) return nullptr;
    T* rows = static_cast<T*>(MEM_ALLOC_ZERO(n * i32(sizeof(T))));
    for (i32 i = 0; i < n; ++i) new (&rows[i]) T();
    return rows;
}

template <class T>
void delete_rows(T*& rows, i32 n) {
    if (!rows) return;
    for (i32 i = 0; i < n; ++i) {
        rows[i].button.deinit();
        rows[i].~T();
    }
    MEM_DEL(rows);
    rows = nullptr;
}

}  // namespace staff_rows

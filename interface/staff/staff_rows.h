#pragma once
// The staff panel's lists keep their rows in arrays on the tracked heap,
// each row holding a button; these two make and free such an array.
#include "engine/base/mem.h"
#include "engine/base/mem_array.h"
#include "engine/base/types.h"

namespace staff_rows {

template <class T>
T* new_rows(i32 n) {
    return n > 0 ? mem_new_array<T>(n) : nullptr;
}

template <class T>
void delete_rows(T*& rows, i32 n) {
    if (!rows) return;
    for (i32 i = 0; i < n; ++i) rows[i].button.deinit();
    mem_delete_array(rows, n);
}

}  // namespace staff_rows

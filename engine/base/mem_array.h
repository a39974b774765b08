#pragma once
// Arrays of objects on the tracked heap: n objects made by their default
// constructor in one block; mem_delete_array with the same count destroys
// them, frees the block and clears the pointer (null is allowed).
#include <new>

#include "engine/base/mem.h"

template <class T>
T* mem_new_array(i32 n, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    T* a = static_cast<T*>(mem.alloc_zero(n * i32(sizeof(T)), file, line));
    for (i32 i = 0; i < n; ++i) new (&a[i]) T();
    return a;
}

template <class T>
void mem_delete_array(T*& a, i32 n, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    if (!a) return;
    for (i32 i = 0; i < n; ++i) a[i].~T();
    mem.del(a, file, line);
    a = nullptr;
}

/*
 * Owns one heap block and keeps data and size in step; init frees before allocating, while assign
 * goes through resize, which hands the old block to MEM_RESIZE.
 */
#include "engine/base/blob.h"

#include <cstring>

#include "engine/base/mem.h"

Blob::~Blob() {
    if (data) MEM_DEL(data);
}

void Blob::init(i32 n) {
    if (data) MEM_DEL(data);
    data = n > 0 ? static_cast<u8*>(MEM_ALLOC(n)) : nullptr;
    size = n > 0 ? n : 0;
}

void Blob::init_empty() {
    if (data) MEM_DEL(data);
    data = nullptr;
    size = 0;
}

void Blob::init_copy(const Blob& other) {
    // Without this, init would free the source's bytes before they are copied.
    if (&other == this) return;
    init(other.size);
    if (size) std::memcpy(data, other.data, size_t(size));
}

void Blob::assign(const Blob& other) {
    if (&other == this) return;
    resize(other.size);
    if (size) std::memcpy(data, other.data, size_t(size));
}

void Blob::resize(i32 n) {
    if (n < 0) n = 0;
    data = static_cast<u8*>(MEM_RESIZE(data, n));
    size = n;
}

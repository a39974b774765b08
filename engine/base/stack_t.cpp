#include "engine/base/stack_t.h"

#include <cstring>

#include "engine/base/mem.h"

void StackT::init(i32 size) {
    if (size != record_size) release();
    record_size = size;
    count = 0;
}

void StackT::release() {
    if (body) MEM_DEL(body);
    body = nullptr;
    count = 0;
    capacity = 0;
}

void StackT::reserve(i32 records) {
    if (records <= capacity) return;
    // Whole steps, so that pushes after a reserve follow the same growth.
    const i32 steps = (records - capacity + kGrowStep - 1) / kGrowStep;
    set_room(capacity + steps * kGrowStep);
}

void StackT::reserve_exact(i32 records) {
    if (records > capacity) set_room(records);
}

void StackT::set_room(i32 records) {
    const i32 bytes = records * record_size;
    body = static_cast<u8*>(body ? MEM_RESIZE(body, bytes) : MEM_ALLOC(bytes));
    capacity = records;
}

void StackT::push(const void* record) {
    if (count == capacity) reserve(capacity + 1);
    std::memcpy(at(++count), record, size_t(record_size));
}

void* StackT::push_slot() {
    if (count == capacity) reserve(capacity + 1);
    return at(++count);
}

bool StackT::pop(void* record) {
    if (!count) return false;
    if (record) std::memcpy(record, at(count), size_t(record_size));
    --count;
    return true;
}

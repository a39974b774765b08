#include "engine/base/queue.h"

#include <cstring>
#include <utility>

#include "engine/base/mem.h"

VQueue::~VQueue() {
    if (data) MEM_DEL(data);
}

void VQueue::init(i32 n) {
    if (data) MEM_DEL(data);
    data = n > 0 ? static_cast<u8*>(MEM_ALLOC(n)) : nullptr;
    capacity = n > 0 ? n : 0;
    used = 0;
    read = nullptr;
}

void VQueue::init_copy(const VQueue& other) {
    if (&other == this) return;
    init(other.capacity);
    if (other.used) std::memcpy(data, other.data, size_t(other.used));
    used = other.used;
    read = other.read ? data + (other.read - other.data) : nullptr;
}

// The capacity always ends strictly above the request: a queue of 4096 bytes
// asked for 4096 grows to 8192.
void VQueue::reserve(i32 n) {
    if (capacity > n) return;
    i32 grown = n + kStep - n % kStep;
    std::ptrdiff_t offset = read ? read - data : -1;
    data = static_cast<u8*>(MEM_RESIZE(data, grown));
    capacity = grown;
    if (offset >= 0) read = data + offset;
}

u8* VQueue::reserve_back(i32 n) {
    reserve(used + n);
    u8* at = data + used;
    used += n;
    return at;
}

void VQueue::append(const VQueue& other) {
    i32 n = other.used;
    if (n <= 0) return;
    u8* at = reserve_back(n);
    // For a queue appended to itself the source has just moved with the data.
    std::memmove(at, other.data, size_t(n));
}

void VQueue::assign(const VQueue& other) {
    if (&other == this) return;
    reserve(other.used);
    if (other.used) std::memcpy(data, other.data, size_t(other.used));
    used = other.used;
    read = other.read ? data + (other.read - other.data) : nullptr;
}

// The read pointer follows its byte; one that pointed into the removed part
// stops at the start instead of pointing before the data.
i32 VQueue::remove_front(i32 n) {
    i32 k = n < used ? n : used;
    if (k <= 0) return 0;
    std::memmove(data, data + k, size_t(used - k));
    used -= k;
    if (read) read = read - data >= k ? read - k : data;
    return k;
}

void VQueue::clear() {
    used = 0;
    read = data;
}

void VQueue::swap(VQueue& other) {
    std::swap(data, other.data);
    std::swap(capacity, other.capacity);
    std::swap(used, other.used);
    std::swap(read, other.read);
}

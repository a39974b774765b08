#include "engine/base/record_pool.h"

#include <cstring>

#include "engine/base/mem.h"

void* RecordPool::take() {
    ++out;
    if (!count) {
        // A new block gets its place among the spares now, so that giving
        // it back allocates nothing.
        make_room(out);
        return MEM_ALLOC_ZERO(bytes);
    }
    void* block = spares[--count];
    std::memset(block, 0, size_t(bytes));
    return block;
}

void RecordPool::give_back(void* block) {
    if (!block) return;
    --out;
    // A block the pool did not make may find no place: it is freed.
    if (count < room)
        spares[count++] = block;
    else
        MEM_DEL(block);
}

void RecordPool::reserve(i32 n) {
    make_room(n + out);
    while (count < n) spares[count++] = MEM_ALLOC_ZERO(bytes);
}

void RecordPool::release() {
    while (count) MEM_DEL(spares[--count]);
    if (spares) MEM_DEL(spares);
    spares = nullptr;
    room = 0;
}

void RecordPool::make_room(i32 n) {
    if (n <= room) return;
    const i32 grown = n > 2 * room ? n : 2 * room;
    spares = static_cast<void**>(MEM_RESIZE(spares, grown * i32(sizeof(void*))));
    room = grown;
}

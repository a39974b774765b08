/*
 * Keeps records in equal blocks and tracks them with two flat int arrays, one for freed slots and
 * one for list order. Adding a record makes room in the index, then alloc picks a slot and put
 * fills it. init has to come first, because the slot arithmetic divides by per_block. clear only
 * rewinds counters, while free gives the memory back.
 */
#include "engine/nav/block_array.h"

#include <cstring>

#include "engine/base/mem.h"
#include "engine/base/misc.h"

void BlockPool::init(i32 element_size_, i32 per_block_) {
    element_size = element_size_;
    per_block = per_block_;
    blocks = nullptr;
    block_capacity = 0;
    slot_count = 0;
    block_count = 0;
    free_slots = nullptr;
    free_count = 0;
    free_capacity = 0;
}

i32 BlockPool::alloc(const void* source) {
    i32 slot;
    // The slot released last is reused first; slot_count rises only when no freed slot is waiting.
    if (free_count > 0) {
        slot = free_slots[--free_count];
    } else {
        slot = ++slot_count;
        if (slot_count > block_count * per_block) {
            // Rounds up to whole blocks: with 4 per block and one block, slot 5 gives (5 + 3) / 4
            // = 2. The pointer table then grows to 17 entries, which leaves room for 15 more
            // blocks.
            i32 needed = (slot_count + per_block - 1) / per_block;
            if (needed > block_capacity) {
                block_capacity = needed + 15;
                blocks = static_cast<u8**>(MEM_RESIZE(blocks, i32(sizeof(u8*)) * block_capacity));
            }
            for (i32 k = block_count; k < needed; k++)
                blocks[k] = static_cast<u8*>(MEM_ALLOC(per_block * element_size));
            block_count = needed;
        }
    }
    put(source, slot);
    return slot;
}

void BlockPool::put(const void* source, i32 slot) {
    void* at = get(slot);
    if (source)
        std::memcpy(at, source, size_t(element_size));
    else
        std::memset(at, 0, size_t(element_size));
}

i32 BlockPool::release(i32 slot) {
    if (free_count >= free_capacity) {
        free_capacity = free_count + per_block + 1;
        free_slots = static_cast<i32*>(MEM_RESIZE(free_slots, 4 * free_capacity));
    }
    free_slots[free_count++] = slot;
    return free_count;
}

// The freed slots must be forgotten too: numbering restarts at 1, so one left on the stack would
// be handed out twice. block_count stays, so alloc refills the old blocks before making new ones.
void BlockPool::clear() {
    slot_count = 0;
    free_count = 0;
}

void BlockPool::free() {
    for (i32 k = block_count - 1; k >= 0; k--) MEM_DEL(blocks[k]);
    if (blocks) MEM_DEL(blocks);
    if (free_slots) MEM_DEL(free_slots);
    blocks = nullptr;
    block_capacity = 0;
    block_count = 0;
    free_slots = nullptr;
    free_count = 0;
    free_capacity = 0;
}

void BlockArray::init(i32 element_size_, i32 per_block_) {
    BlockPool::init(element_size_, per_block_);
    index = nullptr;
    index_capacity = 0;
    index_count = 0;
}

void BlockArray::reserve(i32 capacity) {
    index_capacity = capacity;
    index = static_cast<i32*>(MEM_RESIZE(index, 4 * index_capacity));
}

i32 BlockArray::add(const void* source) {
    if (index_count >= index_capacity) reserve(index_count + per_block + index_capacity);
    index[index_count++] = alloc(source);
    return index_count;
}

i32 BlockArray::add_zeroed(i32 n) {
    if (index_capacity < index_count + n) reserve(n + index_count + per_block + index_capacity);
    i32 first = index_count + 1;
    for (i32 k = 0; k < n; k++) index[index_count++] = alloc(nullptr);
    return first;
}

void BlockArray::remove(i32 position) {
    // The slot number has to be read before array_delete closes the gap over it.
    release(index[position - 1]);
    misc.array_delete(index, index_count, 4, position);
    index_count--;
}

void BlockArray::clear() {
    index_count = 0;
    BlockPool::clear();
}

void BlockArray::free() {
    if (index) MEM_DEL(index);
    index = nullptr;
    index_capacity = 0;
    index_count = 0;
    BlockPool::free();
}

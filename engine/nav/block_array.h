#pragma once
// Containers of small fixed-size records whose addresses never move: the
// pool hands out 1-based slots in equal blocks that are never reallocated
// (only the table of block pointers grows), with a stack of freed slots for
// reuse; the array adds an ordered list of slot numbers on top, so records
// can be addressed by list position and removed without moving the others.
// Neither checks its slot numbers or positions: callers pass only what they
// were given.
#include "engine/base/types.h"

class BlockPool {
public:
    void init(i32 element_size, i32 per_block);
    // Copies `source` into a new slot (zeros for null) and returns its number.
    i32 alloc(const void* source);
    void* get(i32 slot) const {
        return blocks[(slot - 1) / per_block] + size_t((slot - 1) % per_block) * size_t(element_size);
    }
    void put(const void* source, i32 slot);
    // Returns the new number of freed slots; the element's bytes stay.
    i32 release(i32 slot);
    // Forgets every slot but keeps the storage, so the next slots reuse it.
    void clear();
    void free();

    u8** blocks = nullptr;
    i32 block_capacity = 0;
    i32 element_size = 0;
    i32 per_block = 0;
    i32 slot_count = 0;
    i32 block_count = 0;
    i32* free_slots = nullptr;
    i32 free_count = 0;
    i32 free_capacity = 0;
};

class BlockArray : public BlockPool {
public:
    void init(i32 element_size, i32 per_block);
    // Both return the list position of the (first) new element.
    i32 add(const void* source);
    i32 add_zeroed(i32 n);
    void* get(i32 position) const { return BlockPool::get(index[position - 1]); }
    void put(const void* source, i32 position) { BlockPool::put(source, index[position - 1]); }
    // Later entries move down one position; their addresses stay.
    void remove(i32 position);
    void clear();
    void free();
    i32 count() const { return index_count; }

    i32* index = nullptr;
    i32 index_capacity = 0;
    i32 index_count = 0;

private:
    void reserve(i32 capacity);
};

#pragma once
// Many small pieces that are made together and die together (a compiled
// script's tree) taken in order from a few large tracked blocks. Making them
// touches memory in order, and they go at once with their owner instead of
// one by one: a tree of many thousand blocks spread over the heap cost more
// to free than to build once it outgrew the caches.
//
// A piece is never freed on its own; its owner runs the destructors it
// needs and then releases the arena, or resets it to make the same kind of
// tree again in the blocks it already holds.
#include <cstddef>

#include "engine/base/types.h"

class MemArena {
public:
    // The first block is small (most trees are); each next one doubles up to
    // the largest, so that the unused end of the newest block stays below
    // half of what the arena holds.
    static constexpr i32 kFirstBlock = 4096;
    static constexpr i32 kLargestBlock = 1 << 20;
    static constexpr i32 kAlign = alignof(std::max_align_t);

    MemArena() = default;
    ~MemArena() { release(); }
    MemArena(const MemArena&) = delete;
    MemArena& operator=(const MemArena&) = delete;

    // Room for `size` bytes, aligned for any type and zeroed; a size of 0
    // or less gives null.
    void* alloc(i32 size);
    // Frees every block: every piece is gone.
    void release();
    // Every piece is gone, but the blocks stay for the pieces to come: the
    // arena starts again as a new one would, and takes a kept block (zeroed
    // again as it is taken) wherever a new one would have been made, so
    // that a tree made again as large as before takes nothing from the heap.
    void reset();
    // An arena that holds no block takes the one its first piece would take
    // and keeps it as a reset keeps blocks: what is made in it later takes
    // nothing from the heap as long as it fits that block.
    void keep_first_block();

    // Tracked blocks held (in use and kept by a reset), and bytes handed out
    // since the last release or reset (with their alignment).
    i32 block_count() const;
    i64 bytes_used() const { return used_total; }

private:
    struct Block;
    // A block of at least `room` bytes: the smallest kept one that fits, or
    // a new one.
    Block* take_block(i32 room);

    Block* newest = nullptr;
    // Blocks kept by a reset; each still counts as used what it held.
    Block* kept = nullptr;
    i32 next_size = kFirstBlock;
    i64 used_total = 0;
};

// A default-constructed object in the arena.
template <class T>
T* arena_new(MemArena& arena) {
    return new (arena.alloc(i32(sizeof(T)))) T();
}

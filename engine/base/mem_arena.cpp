#include "engine/base/mem_arena.h"

#include <cstring>

#include "engine/base/error.h"
#include "engine/base/mem.h"

// Each block starts with this record, which chains it to the one made
// before it; pieces follow, aligned. Blocks are made zeroed and no piece is
// handed out twice, so every piece starts zeroed without another pass; a
// kept block is zeroed again up to what it held when it is taken.
struct MemArena::Block {
    Block* older;
    i32 size;  // room for pieces
    i32 used;
};

namespace {

// The block record (a pointer and two sizes), rounded up to the alignment.
constexpr i32 kHeader = (i32(sizeof(void*)) + 8 + MemArena::kAlign - 1) / MemArena::kAlign * MemArena::kAlign;

i32 round_up(i32 n) { return (n + MemArena::kAlign - 1) / MemArena::kAlign * MemArena::kAlign; }

// Where a block's pieces start.
u8* room_of(void* block) { return static_cast<u8*>(block) + kHeader; }

}  // namespace

MemArena::Block* MemArena::take_block(i32 room) {
    Block** best = nullptr;
    for (Block** b = &kept; *b; b = &(*b)->older)
        if ((*b)->size >= room && (!best || (*b)->size < (*best)->size)) best = b;
    if (!best) {
        auto* block = static_cast<Block*>(MEM_ALLOC_ZERO(kHeader + room));
        block->size = room;
        return block;
    }
    Block* block = *best;
    *best = block->older;
    std::memset(room_of(block), 0, size_t(block->used));
    block->used = 0;
    return block;
}

void* MemArena::alloc(i32 size) {
    if (size <= 0) return nullptr;
    // The block must still fit an i32 size with its header.
    if (size > 0x7FFFFFFF - kHeader - kAlign) {
        error.mem_exhausted();
        return nullptr;
    }
    const i32 need = round_up(size);
    if (!newest || newest->size - newest->used < need) {
        // A piece larger than half a block gets a block of its own behind
        // the newest, whose free room stays in use for the next pieces.
        if (newest && need > next_size / 2) {
            Block* own = take_block(need);
            own->used = need;
            own->older = newest->older;
            newest->older = own;
            used_total += need;
            return room_of(own);
        }
        Block* block = take_block(need > next_size ? need : next_size);
        block->older = newest;
        newest = block;
        if (next_size < kLargestBlock) next_size *= 2;
    }
    u8* piece = room_of(newest) + newest->used;
    newest->used += need;
    used_total += need;
    return piece;
}

void MemArena::release() {
    reset();
    while (kept) {
        Block* older = kept->older;
        MEM_DEL(kept);
        kept = older;
    }
}

void MemArena::reset() {
    while (newest) {
        Block* older = newest->older;
        newest->older = kept;
        kept = newest;
        newest = older;
    }
    next_size = kFirstBlock;
    used_total = 0;
}

void MemArena::keep_first_block() {
    if (newest || kept) return;
    kept = take_block(next_size);
    kept->older = nullptr;
}

i32 MemArena::block_count() const {
    i32 n = 0;
    for (const Block* b = newest; b; b = b->older) ++n;
    for (const Block* b = kept; b; b = b->older) ++n;
    return n;
}

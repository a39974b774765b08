#include "engine/base/mem_arena.h"

#include "engine/base/error.h"
#include "engine/base/mem.h"

// Each block starts with this record, which chains it to the one made
// before it; pieces follow, aligned. Blocks are made zeroed and no piece is
// handed out twice, so every piece starts zeroed without another pass.
struct MemArena::Block {
    Block* older;
    i32 size;  // room for pieces
    i32 used;
};

namespace {

// The block record (a pointer and two sizes), rounded up to the alignment.
constexpr i32 kHeader = (i32(sizeof(void*)) + 8 + MemArena::kAlign - 1) / MemArena::kAlign * MemArena::kAlign;

i32 round_up(i32 n) { return (n + MemArena::kAlign - 1) / MemArena::kAlign * MemArena::kAlign; }

}  // namespace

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
            auto* own = static_cast<Block*>(MEM_ALLOC_ZERO(kHeader + need));
            own->size = need;
            own->used = need;
            own->older = newest->older;
            newest->older = own;
            used_total += need;
            return reinterpret_cast<u8*>(own) + kHeader;
        }
        const i32 room = need > next_size ? need : next_size;
        auto* block = static_cast<Block*>(MEM_ALLOC_ZERO(kHeader + room));
        block->older = newest;
        block->size = room;
        block->used = 0;
        newest = block;
        if (next_size < kLargestBlock) next_size *= 2;
    }
    u8* piece = reinterpret_cast<u8*>(newest) + kHeader + newest->used;
    newest->used += need;
    used_total += need;
    return piece;
}

void MemArena::release() {
    while (newest) {
        Block* older = newest->older;
        MEM_DEL(newest);
        newest = older;
    }
    next_size = kFirstBlock;
    used_total = 0;
}

i32 MemArena::block_count() const {
    i32 n = 0;
    for (const Block* b = newest; b; b = b->older) ++n;
    return n;
}

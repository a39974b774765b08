#include "engine/base/record_pool.h"

#include <cstring>

#include "engine/base/mem.h"

namespace {
// Blocks in a slab lie this far apart, so that each starts as aligned as
// one allocated alone.
constexpr size_t kBlockAlign = 16;
}  // namespace

size_t RecordPool::stride() const { return (size_t(bytes) + kBlockAlign - 1) & ~(kBlockAlign - 1); }

void* RecordPool::take() {
    ++out;
    if (!count) add_slab(1);
    void* block = spares[--count];
    std::memset(block, 0, size_t(bytes));
    return block;
}

void RecordPool::give_back(void* block) {
    if (!block) return;
    --out;
    if (count < room) {
        spares[count++] = block;
        return;
    }
    // A block of a slab always comes back (after a release that kept the
    // slab, say); one the pool did not make may find no place: it is freed.
    if (in_slab(block)) {
        make_room(count + 1);
        spares[count++] = block;
    } else {
        MEM_DEL(block);
    }
}

void RecordPool::reserve(i32 n) {
    if (count < n) add_slab(n - count);
}

void RecordPool::release() {
    while (count) {
        void* block = spares[--count];
        if (!in_slab(block)) MEM_DEL(block);
    }
    if (out > 0) return;
    while (slab_count) MEM_DEL(slabs[--slab_count].base);
    if (slabs) MEM_DEL(slabs);
    slabs = nullptr;
    slab_room = 0;
    made = 0;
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

void RecordPool::add_slab(i32 n) {
    const i32 blocks = n > made ? n : made;
    if (slab_count == slab_room) {
        slab_room = slab_room ? 2 * slab_room : 8;
        slabs = static_cast<Slab*>(MEM_RESIZE(slabs, slab_room * i32(sizeof(Slab))));
    }
    u8* base = static_cast<u8*>(MEM_ALLOC_ZERO(i32(size_t(blocks) * stride())));
    slabs[slab_count++] = Slab{base, blocks};
    made += blocks;
    // Every block of every slab has a place among the spares.
    const i32 held = count + blocks + (out > 0 ? out : 0);
    make_room(held > made ? held : made);
    for (i32 i = blocks - 1; i >= 0; --i) spares[count++] = base + size_t(i) * stride();
}

bool RecordPool::in_slab(const void* block) const {
    const u8* at = static_cast<const u8*>(block);
    for (i32 i = 0; i < slab_count; ++i)
        if (at >= slabs[i].base && at < slabs[i].base + size_t(slabs[i].blocks) * stride()) return true;
    return false;
}

void* KeptBlocks::take() {
    if (!count) return MEM_ALLOC_ZERO(bytes);
    void* block = blocks[--count];
    std::memset(block, 0, size_t(bytes));
    return block;
}

void KeptBlocks::keep(void* block) {
    if (!block) return;
    if (count == room) {
        room = room ? 2 * room : 16;
        blocks = static_cast<void**>(MEM_RESIZE(blocks, room * i32(sizeof(void*))));
    }
    blocks[count++] = block;
}

void KeptBlocks::reserve(i32 n) {
    if (n > room) {
        room = n;
        blocks = static_cast<void**>(MEM_RESIZE(blocks, room * i32(sizeof(void*))));
    }
    while (count < n) blocks[count++] = MEM_ALLOC_ZERO(bytes);
}

void KeptBlocks::release() {
    while (count) MEM_DEL(blocks[--count]);
    if (blocks) MEM_DEL(blocks);
    blocks = nullptr;
    room = 0;
}

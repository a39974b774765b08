#pragma once
// Blocks of one size for records that come and go while the game runs (a
// restaurant's food orders, the messages and opinions its guests leave): a
// record that goes gives its block back for the next one, and `reserve`
// makes blocks ahead (at a guest's arrival, for what its visit may add), so
// that a tick allocates nothing once the game runs. A block may hold a room
// for the record's text behind the record.
//
// New blocks come in slabs, each at least as large as all the slabs before
// it together: a pool that grows one guest's share at every arrival up to
// the day's busiest hour allocates a few times, not once per block.
#include <cstddef>

#include "engine/base/types.h"

class RecordPool {
public:
    explicit RecordPool(i32 block_bytes) : bytes(block_bytes) {}
    ~RecordPool() { release(); }
    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;

    // A zeroed block: a spare one, else one of a new slab.
    void* take();
    // Keeps a block of this pool for the next record.
    void give_back(void* block);
    // Makes spares until `n` wait.
    void reserve(i32 n);
    // Frees the spare blocks, and the slabs once every block is back (a
    // block still out stays valid and comes back to the pool).
    void release();

    i32 spare_count() const { return count; }
    // Blocks the slabs hold, out or spare.
    i32 slab_blocks() const { return made; }

private:
    // Grows the list of spares to hold `n` blocks.
    void make_room(i32 n);
    // A slab of at least `n` new blocks, all spare.
    void add_slab(i32 n);
    bool in_slab(const void* block) const;
    size_t stride() const;

    i32 bytes;
    void** spares = nullptr;
    i32 count = 0, room = 0;
    // Blocks out of the pool: the list of spares has a place for each.
    i32 out = 0;
    // The slabs and their sizes in blocks.
    struct Slab {
        u8* base;
        i32 blocks;
    };
    Slab* slabs = nullptr;
    i32 slab_count = 0, slab_room = 0;
    i32 made = 0;
};

// Blocks of one size kept when their record goes, for the next record of
// the kind: records that a game event makes one at a time and frees when
// it has passed (an inventory entry, an event-registry record) stop asking
// the heap each time. Unlike the pool's, the blocks are plain tracked
// blocks, so that one a saved game's loader made may be kept as well.
class KeptBlocks {
public:
    explicit KeptBlocks(i32 block_bytes) : bytes(block_bytes) {}
    ~KeptBlocks() { release(); }
    KeptBlocks(const KeptBlocks&) = delete;
    KeptBlocks& operator=(const KeptBlocks&) = delete;

    // A zeroed block: a kept one, else a new one.
    void* take();
    // Keeps a block of `block_bytes` (null is ignored).
    void keep(void* block);
    // Makes blocks until `n` are kept, with the list's room for them.
    void reserve(i32 n);
    // Frees the kept blocks and their list.
    void release();

    i32 kept_count() const { return count; }

private:
    i32 bytes;
    void** blocks = nullptr;
    i32 count = 0, room = 0;
};

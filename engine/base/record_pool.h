#pragma once
// Blocks of one size for records that come and go while the game runs (a
// restaurant's food orders, the messages and opinions its guests leave): a
// record that goes gives its block back for the next one, and `reserve`
// makes blocks ahead (at a guest's arrival, for what its visit may add), so
// that a tick allocates nothing once the game runs. A block may hold a room
// for the record's text behind the record.
#include "engine/base/types.h"

class RecordPool {
public:
    explicit RecordPool(i32 block_bytes) : bytes(block_bytes) {}
    ~RecordPool() { release(); }
    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;

    // A zeroed block: a spare one, else a new one.
    void* take();
    // Keeps a block of this pool for the next record.
    void give_back(void* block);
    // Makes spares until `n` wait.
    void reserve(i32 n);
    // Frees the spare blocks.
    void release();

    i32 spare_count() const { return count; }

private:
    // Grows the list of spares to hold `n` blocks.
    void make_room(i32 n);

    i32 bytes;
    void** spares = nullptr;
    i32 count = 0, room = 0;
    // Blocks out of the pool: the list of spares has a place for each.
    i32 out = 0;
};

#pragma once
// A connection's queue of outgoing frames: chunks from the runtime
// allocator, recycled through a free list.
#include "engine/base/types.h"

struct CommOutChunk {
    CommOutChunk* next;
    i32 length;
    i32 offset;  // bytes already sent
    i32 capacity;

    u8* data() { return reinterpret_cast<u8*>(this + 1); }
};

struct CommOutQueue {
    CommOutChunk* first;
    CommOutChunk* last;
    CommOutChunk* free_chunks;

    void init();
    // Returns the chunk's data, filled with `data` when given (else for the
    // caller to fill in place).
    u8* append(const void* data, i32 length, i32 min_capacity);
    // The first chunk's unsent bytes and their number; null and 0 when empty.
    u8* peek(i32* length);
    void pop();
    void consume(i32 n);
    // Frees the queued chunks, not the free ones.
    void clear();
    void release();
};

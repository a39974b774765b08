#pragma once
// Seven slots of 2092 bytes for reads and decompression, handed out in turn
// without being tracked: a buffer stays valid only until the next few
// requests. Requests over two slots come from the runtime allocator.
#include "engine/app/comm_framing.h"

struct CommScratchRing {
    static constexpr i32 kSlots = 7;

    i32 cursor;
    u8 ring[kSlots][kCommBlockBytes];

    void init() { cursor = 0; }
    u8* get(i32 length);
    // Frees only a buffer that lies outside the ring.
    void release(u8* buffer);
};

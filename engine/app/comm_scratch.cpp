/*
 * Hands out short-lived buffers from a ring and sends large requests to the allocator.
 */
#include "engine/app/comm_scratch.h"

#include "engine/app/comm_alloc.h"

u8* CommScratchRing::get(i32 length) {
    if (length > 2 * kCommBlockBytes) return static_cast<u8*>(comm_malloc(size_t(length) + 4));
    i32 slots = length <= 0 ? 1 : (length + kCommBlockBytes - 1) / kCommBlockBytes;
    i32 start = cursor;
    // A request never wraps: two slots at cursor 6 start again at 0, leaving slot 6 unused.
    if (start < 0 || start + slots > kSlots) start = 0;
    cursor = start + slots;
    if (cursor >= kSlots) cursor = 0;
    return ring[start];
}

void CommScratchRing::release(u8* buffer) {
    const u8* first = &ring[0][0];
    const u8* end = first + sizeof ring;
    if (buffer && (buffer < first || buffer >= end)) comm_free(buffer);
}

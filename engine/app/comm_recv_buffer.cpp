/*
 * Collects received bytes until the deframing code has consumed them. append adds behind the write
 * position, peek exposes what is unread and holds the buffer, and consume advances the read
 * position. While held, overflow goes to the side buffer, which unhold merges back in arrival
 * order.
 */
#include "engine/app/comm_recv_buffer.h"

#include <cstring>

#include "engine/app/comm_alloc.h"
#include "engine/app/comm_framing.h"

void CommRecvBuffer::init() {
    capacity = 0;
    read = 0;
    write = 0;
    buffer = nullptr;
    holding = 0;
    side = nullptr;
    side_capacity = 0;
    side_length = 0;
}

bool CommRecvBuffer::append(const u8* bytes, i32 k) {
    if (k <= 0) return true;
    if (capacity - write >= k) {
        std::memcpy(buffer + write, bytes, size_t(k));
        write += k;
        return true;
    }
    if (holding) {
        // Subtracting from the limit keeps a large k from overflowing the sum.
        if (k > kMaxBytes - side_length) return false;
        if (side_capacity - side_length < k) {
            side_capacity = side_length + k + kCommBlockBytes;
            side = static_cast<u8*>(comm_realloc(side, size_t(side_capacity)));
        }
        std::memcpy(side + side_length, bytes, size_t(k));
        side_length += k;
        return true;
    }
    i32 unconsumed = write - read;
    if (k > kMaxBytes - unconsumed) return false;
    // With capacity 100, read 60, write 90 and k 50, the 30 unread bytes move to the front and the
    // new ones fit.
    if (capacity >= unconsumed + k) {
        std::memmove(buffer, buffer + read, size_t(unconsumed));
        read = 0;
        write = unconsumed;
    } else {
        capacity = write + k + kCommBlockBytes;
        buffer = static_cast<u8*>(comm_realloc(buffer, size_t(capacity)));
    }
    std::memcpy(buffer + write, bytes, size_t(k));
    write += k;
    return true;
}

u8* CommRecvBuffer::peek(i32* count) {
    if (read >= write) {
        *count = 0;
        return nullptr;
    }
    // Whoever gets a pointer from here must call unhold later, or the main buffer can no longer
    // move or grow.
    hold();
    *count = write - read;
    return buffer + read;
}

void CommRecvBuffer::consume(i32 k) {
    if (k <= 0) return;
    read = k > write - read ? write : read + k;
}

void CommRecvBuffer::hold() {
    if (holding) return;
    holding = 1;
    side_length = 0;
}

bool CommRecvBuffer::unhold() {
    if (!holding) return true;
    // Cleared first, so that append may move or enlarge the main buffer instead of adding to the
    // side buffer it reads from.
    holding = 0;
    bool ok = append(side, side_length);
    comm_free(side);
    side = nullptr;
    side_capacity = 0;
    side_length = 0;
    return ok;
}

void CommRecvBuffer::release() {
    holding = 0;
    comm_free(buffer);
    comm_free(side);
    init();
}

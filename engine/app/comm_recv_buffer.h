#pragma once
// Received bytes not yet consumed. While the buffer is held (a receive
// callback reads from it further up the stack) it never moves: bytes that do
// not fit behind the write position wait in a side buffer until unhold.
#include "engine/base/types.h"

struct CommRecvBuffer {
    // Neither buffer grows past this: a peer cannot make a connection hoard
    // memory while a callback holds its buffer.
    static constexpr i32 kMaxBytes = 1 << 20;

    i32 capacity;
    i32 read;
    i32 write;
    u8* buffer;
    i32 holding;
    u8* side;
    i32 side_capacity;
    i32 side_length;

    void init();
    // False when the bytes would pass kMaxBytes (nothing is kept then).
    bool append(const u8* bytes, i32 k);
    // The unconsumed bytes and their number (null, 0 when none); holds the buffer.
    u8* peek(i32* count);
    void consume(i32 k);
    void hold();
    // False when the side buffer's bytes did not fit.
    bool unhold();
    void release();
};

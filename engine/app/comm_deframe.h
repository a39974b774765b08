#pragma once
// Hands received bytes on by the framing, for the client and the server.
//
// The connection is looked up again after every callback, since a callback
// may close connections, move them in their table or wait (so that further
// bytes arrive and are appended behind the held buffer).
#include "engine/app/comm_recv_buffer.h"
#include "engine/app/comm_scratch.h"

struct CommDeframer {
    void* owner;
    i32 key;  // which connection, in the owner's terms
    i32 framing;
    CommScratchRing* scratch;
    // The connection's receive buffer; null once the connection is gone.
    CommRecvBuffer* (*buffer_of)(void* owner, i32 key);
    bool (*has_receiver)(void* owner);
    void (*deliver)(void* owner, i32 key, u8* data, i32 length);
};

// False when the connection's buffer refused the bytes (over its limit): the
// caller closes that connection.
bool comm_deframe(const CommDeframer& d, const u8* bytes, i32 count);

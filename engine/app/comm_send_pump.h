#pragma once
// The send side that the client and the server share: framing a message into
// a connection's queue, handing the queued chunks to the socket one send at a
// time, the bookkeeping of a send's completion, and the rule for log lines.
#include <cstdarg>

#include "engine/app/comm_connection.h"

using CommLogCallback = void (*)(const char* text);

// Flush reasons: they only choose the text of the log lines.
enum : i32 { kCommFlushWrite = 0, kCommFlushConnected = 1, kCommFlushEvent = 2, kCommFlushCompletion = 3 };

// A line goes out only when a callback is set and the level is above the threshold.
void comm_vlog(CommLogCallback callback, i32 level, i32 threshold, const char* format, va_list args);

// Connection aborted or reset by the peer.
bool comm_is_reset(u32 error);

// Frames the message into the connection's output queue.
void comm_queue_message(CommConnection* c, i32 framing, const u8* message, u16 length);

// What the pump needs of its owner.
struct CommSendPump {
    void* owner;
    CommConnection* connection;
    // Starts one send of the bytes on the connection's socket: the send call's
    // result, with its error in `*error` (0 when it succeeded) and the count it
    // reported in `*sent`. When the send neither succeeded nor pends, the owner
    // has taken its block back already.
    i32 (*send)(void* owner, const u8* data, i32 length, u32* sent, i32* error);
    CommLogCallback log_callback;
    i32 log_level;
};

// Sends queued chunks until the queue is empty, a send pends or the socket
// refuses one.
void comm_pump_sends(const CommSendPump& p, i32 reason);

// Books a completed send of `length` bytes whose send call had answered
// `status`; `c` is null when its connection is gone. True when the connection
// is free to send again and is to be flushed.
bool comm_send_completed(CommConnection* c, u32 error, i32 status, i32 length, CommLogCallback log_callback,
                         i32 log_level);

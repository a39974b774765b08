#pragma once
// One connection's record, shared by the client and the server side.
#include "engine/app/comm_out_queue.h"
#include "engine/app/comm_recv_buffer.h"

struct CommConnection {
    // Callback flags.
    enum : u8 { IN_CALLBACK = 1, DISCONNECT_ASKED = 2 };

    CommOutQueue out;
    // Used by the server side; the client keeps its receive buffers apart.
    CommRecvBuffer recv;
    u8 busy;  // a send is pending, or the socket refused one
    u8 send_failed;
    u8 callback_flags;
    u8 spare;
    i32 last_send_time;
    i32 last_completion_time;
    i32 bytes_in_flight;
    i32 sends_in_flight;

    void init(u32 now) {
        out.init();
        recv.init();
        busy = 0;
        send_failed = 0;
        callback_flags = 0;
        spare = 0;
        last_send_time = i32(now);
        last_completion_time = i32(now);
        bytes_in_flight = 0;
        sends_in_flight = 0;
    }
};

#pragma once
// The events of every network object in one table, waited on together with
// the window messages in one alertable wait; a signalled event is handed to
// its owner. Index ranges, in order: one handle per client, one listening
// handle per server, one per asynchronous server, then one block of
// connection handles per server.
#include "engine/base/types.h"

namespace plat {
class Event;
}
class CommClient;
class CommServer;
class CommAsyncServer;

class CommEventSet {
public:
    // Wait results, with their published values.
    static constexpr u32 kWaitAbandoned = 128;
    static constexpr u32 kWaitIoCompletion = 192;
    static constexpr u32 kWaitTimeout = 258;
    // Every kind of window message ends the wait.
    static constexpr u32 kWakeAllInput = 0x1CFF;

    i32 capacity = 0;
    i32 count = 0;
    i32 extra = 0;
    i32 first_client = 0;
    i32 clients = 0;
    CommClient** client_table = nullptr;
    i32 first_server = 0;
    i32 servers = 0;
    CommServer** server_table = nullptr;
    i32* server_blocks = nullptr;
    i32 first_async = 0;
    i32 asyncs = 0;
    CommAsyncServer** async_table = nullptr;
    i32 first_block = 0;
    plat::Event** handles = nullptr;

    CommEventSet() = default;
    ~CommEventSet() { release(); }
    CommEventSet(const CommEventSet&) = delete;
    CommEventSet& operator=(const CommEventSet&) = delete;

    void init(i32 client_count, CommClient** clients_in, i32 server_count, CommServer** servers_in, i32 async_count,
              CommAsyncServer** asyncs_in);
    void release();
    // One alertable wait of at most `ms`, then dispatch.
    i32 wait(u32 ms);
    // 1 when something was handled, 0 on time-out or a waiting window
    // message, otherwise the wait result (negative on failure).
    i32 dispatch(u32 result, u32 remaining_ms);

    i32 find_client(const CommClient* client) const;
    i32 find_server(const CommServer* server) const;
    i32 find_async(const CommAsyncServer* async) const;
    // Index of the server's first connection handle; -1 when it has none.
    i32 server_block_start(const CommServer* server) const;
    plat::Event* get_handle(i32 index) const;
    // Closes the old handle; -1 for an index outside the table.
    i32 replace_handle(i32 index, plat::Event* handle);
    // Stores a fresh auto-reset event; the old handle is the caller's.
    void create_event(i32 index);
    void swap_handles(i32 a, i32 b);
    // Room for `n` handles behind the count, waited on and dispatched (as
    // handled) once; returns the index of the first.
    i32 reserve_extra(i32 n);
    // The server's block becomes `n` handles; returns its first index or -1.
    i32 resize_server_block(const CommServer* server, i32 n);

private:
    void grow_to(i32 slots);
    i32 server_index(const CommServer* server) const;
    void handle_signalled(i32 index, u32 remaining_ms);
};

// The event set of the program's one client (the crash-report upload).
extern CommEventSet comm_event_set;

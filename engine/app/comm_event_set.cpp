/*
 * Keeps one flat array of wait handles and turns the index a wait returns into a call on its
 * owner. The slots run in order: clients, servers, async servers, then a block of connection slots
 * for each server, sized by server_blocks. Extra slots may follow behind count for one dispatch.
 * wait sleeps alertably, so socket completion routines can run in it, and dispatch sends a
 * signalled slot to handle_signalled. The set closes the handles within count, but the object
 * tables stay the caller's.
 */
#include "engine/app/comm_event_set.h"

#include <cstring>

#include "engine/app/comm_alloc.h"
#include "engine/app/comm_client.h"
#include "engine/app/comm_server.h"
#include "engine/app/comm_server_async.h"
#include "engine/base/misc.h"
#include "platform/net.h"

void CommEventSet::init(i32 client_count, CommClient** clients_in, i32 server_count, CommServer** servers_in,
                        i32 async_count, CommAsyncServer** asyncs_in) {
    release();
    clients = client_count > 0 ? client_count : 0;
    servers = server_count > 0 ? server_count : 0;
    asyncs = async_count > 0 ? async_count : 0;
    first_client = 0;
    client_table = clients_in;
    first_server = clients;
    server_table = servers_in;
    first_async = clients + servers;
    async_table = asyncs_in;
    // With 1 client, 2 servers and 1 async server, first_server is 1, first_async is 3 and
    // first_block is 4.
    first_block = clients + servers + asyncs;
    server_blocks = servers ? static_cast<i32*>(comm_malloc(sizeof(i32) * size_t(servers))) : nullptr;
    if (server_blocks) std::memset(server_blocks, 0, sizeof(i32) * size_t(servers));
    extra = 0;
    count = first_block;
    grow_to(count);
    for (i32 i = 0; i < count; ++i) handles[i] = plat::create_event_handle(false, false);
}

void CommEventSet::release() {
    // Handles in extra slots lie past count and are not closed here.
    for (i32 i = count - 1; i >= 0; --i) plat::close_event_handle(handles[i]);
    comm_free(server_blocks);
    comm_free(handles);
    server_blocks = nullptr;
    handles = nullptr;
    capacity = count = extra = 0;
    first_client = clients = 0;
    client_table = nullptr;
    first_server = servers = 0;
    server_table = nullptr;
    first_async = asyncs = 0;
    async_table = nullptr;
    first_block = 0;
}

// Never shrinks. The array may move, so pointers into handles must be taken afterwards.
void CommEventSet::grow_to(i32 slots) {
    if (slots <= capacity && handles) return;
    i32 n = slots > capacity ? slots : capacity;
    handles = static_cast<plat::Event**>(comm_realloc(handles, sizeof(plat::Event*) * size_t(n > 0 ? n : 1)));
    for (i32 i = capacity; i < n; ++i) handles[i] = nullptr;
    capacity = n;
}

i32 CommEventSet::wait(u32 ms) {
    u32 start = misc.get_time_ms();
    u32 r = plat::wait_with_wake(handles, u32(count), ms, kWakeAllInput, true);
    u32 spent = misc.get_time_ms() - start;
    // Time left for an async server's step: 50 ms with 20 spent leaves 30, and 60 spent leaves 1.
    // With ms at 0 it stays 0.
    u32 remaining = spent < ms ? ms - spent : 0;
    if (remaining < 1) remaining = 1;
    if (remaining > ms) remaining = ms;
    return dispatch(r, remaining);
}

void CommEventSet::handle_signalled(i32 r, u32 remaining_ms) {
    if (r < first_server) {
        CommClient* c = client_table ? client_table[r - first_client] : nullptr;
        if (c && c->active) c->on_network_event();
    } else if (r < first_async) {
        CommServer* s = server_table ? server_table[r - first_server] : nullptr;
        if (s && s->active) s->on_accept_event();
    } else if (r < first_block) {
        CommAsyncServer* a = async_table ? async_table[r - first_async] : nullptr;
        if (a && a->active) a->step(remaining_ms);
    } else {
        i32 start = first_block;
        // Walks the blocks to find the owner: with first_block 4 and sizes 2 and 3, r = 7 is
        // connection 1 of server 1.
        for (i32 k = 0; k < servers; ++k) {
            i32 size = server_blocks[k];
            if (r < start + size) {
                CommServer* s = server_table ? server_table[k] : nullptr;
                if (s && s->active) s->on_connection_event(r - start);
                return;
            }
            start += size;
        }
    }
}

i32 CommEventSet::dispatch(u32 result, u32 remaining_ms) {
    // The extra slots count for this one result only and must be reserved again before the next
    // wait.
    const i32 e = extra;
    extra = 0;
    const u32 n = u32(count);
    if (result < n) {
        handle_signalled(i32(result), remaining_ms);
        return 1;
    }
    // The index just past the last handle reports waiting input. With count 4 and 2 extra, results
    // 0 to 3 are handled here, 4 and 5 just return 1, and 6 returns 0.
    if (result == n + u32(e)) return 0;
    if (result >= kWaitAbandoned && result < kWaitAbandoned + n) {
        handle_signalled(i32(result - kWaitAbandoned), remaining_ms);
        return 1;
    }
    if (result == kWaitIoCompletion || (result >= n && result < n + u32(e))) return 1;
    if (result == kWaitTimeout) return 0;
    return i32(result);
}

i32 CommEventSet::find_client(const CommClient* client) const {
    for (i32 i = 0; client_table && i < clients; ++i)
        if (client_table[i] == client) return first_client + i;
    return -1;
}

i32 CommEventSet::find_server(const CommServer* server) const {
    i32 k = server_index(server);
    return k < 0 ? -1 : first_server + k;
}

i32 CommEventSet::find_async(const CommAsyncServer* async) const {
    for (i32 i = 0; async_table && i < asyncs; ++i)
        if (async_table[i] == async) return first_async + i;
    return -1;
}

i32 CommEventSet::server_index(const CommServer* server) const {
    for (i32 i = 0; server_table && i < servers; ++i)
        if (server_table[i] == server) return i;
    return -1;
}

i32 CommEventSet::server_block_start(const CommServer* server) const {
    i32 k = server_index(server);
    // An empty block has no slot to name, so it gives -1 as well.
    if (k < 0 || server_blocks[k] == 0) return -1;
    i32 start = first_block;
    for (i32 i = 0; i < k; ++i) start += server_blocks[i];
    return start;
}

plat::Event* CommEventSet::get_handle(i32 index) const {
    // Checked against capacity, not count, so extra slots can be read too.
    return index >= 0 && index < capacity ? handles[index] : nullptr;
}

i32 CommEventSet::replace_handle(i32 index, plat::Event* handle) {
    if (index < 0 || index >= count) return -1;
    plat::close_event_handle(handles[index]);
    handles[index] = handle;
    return index;
}

// Overwrites the slot without closing its old handle; the caller must have closed it.
void CommEventSet::create_event(i32 index) {
    if (index < 0 || index >= count) return;
    handles[index] = plat::create_event_handle(false, false);
}

void CommEventSet::swap_handles(i32 a, i32 b) {
    if (a < 0 || b < 0 || a >= count || b >= count) return;
    plat::Event* t = handles[a];
    handles[a] = handles[b];
    handles[b] = t;
}

// Returns the index of the first extra slot. The slots start out null, and count is not raised.
i32 CommEventSet::reserve_extra(i32 n) {
    if (n < 0) n = 0;
    grow_to(count + n);
    for (i32 i = count; i < count + n; ++i) handles[i] = nullptr;
    extra = n;
    return count;
}

i32 CommEventSet::resize_server_block(const CommServer* server, i32 n) {
    i32 k = server_index(server);
    if (k < 0) return -1;
    if (n < 0) n = 0;
    i32 start = first_block;
    for (i32 i = 0; i < k; ++i) start += server_blocks[i];
    i32 old = server_blocks[k];
    if (n > old) {
        grow_to(count + (n - old));
        // Moves the later blocks up to make room: with start 4, old 2, n 3 and count 9, three
        // handles go from index 6 to 7 and slot 6 gets a new event.
        std::memmove(handles + start + n, handles + start + old, sizeof(plat::Event*) * size_t(count - start - old));
        for (i32 i = start + old; i < start + n; ++i) handles[i] = plat::create_event_handle(false, false);
    } else if (n < old) {
        // Shrinking drops the block's last slots, closing their handles before the later blocks
        // move down over them.
        for (i32 i = start + n; i < start + old; ++i) plat::close_event_handle(handles[i]);
        std::memmove(handles + start + n, handles + start + old, sizeof(plat::Event*) * size_t(count - start - old));
    }
    count += n - old;
    server_blocks[k] = n;
    return start;
}

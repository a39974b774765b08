/*
 * Accepts TCP connections, gives each a player id and exchanges framed messages through overlapped
 * sends and receives whose completion routines run during the thread's alertable waits. An
 * accepted socket gets a batch of receives; each completion feeds the deframer, which calls the
 * receive callback, and then posts the next receive. Writes go through the connection's queue and
 * the shared send pump, and each send completion flushes the queue again. Sockets, ids and
 * connection records are parallel arrays whose indices change on removal, so code that ran a
 * callback must look the connection up again by id. The server must be registered in the event set
 * before start.
 */
#include "engine/app/comm_server.h"

#include <cstdarg>
#include <cstddef>
#include <cstring>

#include "engine/app/comm_alloc.h"
#include "engine/app/comm_deframe.h"
#include "engine/app/comm_event_set.h"
#include "engine/base/error.h"
#include "engine/base/misc.h"
#include "platform/clock.h"

std::atomic<i32> CommServer::instances{0};

namespace {

i64 calendar_time() { return plat::calendar_seconds(); }

// Looked up by id on each call, because a receive callback may have removed or moved the
// connection since the last one.
CommRecvBuffer* server_buffer(void* owner, i32 player_id) {
    auto* s = static_cast<CommServer*>(owner);
    i32 c = s->player_connection(player_id);
    return c < 0 ? nullptr : &s->connection_records[c].recv;
}

bool server_has_receiver(void* owner) { return static_cast<CommServer*>(owner)->receive_callback != nullptr; }

void server_deliver(void* owner, i32 player_id, u8* data, i32 length) {
    auto* s = static_cast<CommServer*>(owner);
    if (s->receive_callback) s->receive_callback(s, player_id, data, length);
}

// The connection a flush serves, as it was when the flush began.
struct ServerSend {
    CommServer* server;
    plat::SOCKET socket;
    i32 player_id;
};

i32 server_send(void* context, const u8* data, i32 length, u32* sent, i32* error) {
    auto* t = static_cast<ServerSend*>(context);
    // The block holds its own copy of the data and must outlive this call until the send
    // completes.
    CommIoBlock* block = t->server->alloc_send_block(t->player_id, t->socket, data, length);
    const i32 r = plat::WSASend(t->socket, &block->buffer, 1, sent, 0, &block->overlapped, comm_server_send_completion);
    *error = r == 0 ? 0 : plat::WSAGetLastError();
    // Lets the completion tell a send that finished at once (0) from one that pended.
    if (block->is_send()) block->status = *error;
    // A send that failed outright gets no completion, so its block goes back here. In the other
    // cases the completion routine releases it.
    if (r != 0 && *error != plat::WSA_IO_PENDING) t->server->release_send_block(block);
    return r;
}

}  // namespace

CommServer::TimeSource CommServer::time_source = &calendar_time;

CommIoBlock* CommIoBlock::from(plat::WSAOVERLAPPED* overlapped) {
    // The system passes back just the address of the overlapped member; stepping back by its
    // offset gives the enclosing block.
    return reinterpret_cast<CommIoBlock*>(reinterpret_cast<u8*>(overlapped) - offsetof(CommIoBlock, overlapped));
}

// A block without an owner, or one whose magic is gone, is not the server's
// to touch beyond dropping its own reference.
static bool drop_orphan(CommIoBlock* block) {
    if (block->owner) return false;
    if (--block->references <= 0) {
        block->front_magic = 0;
        block->back_magic = 0;
        comm_free(block);
    }
    return true;
}

void comm_server_send_completion(u32 error, u32 bytes, plat::WSAOVERLAPPED* overlapped, u32 flags) {
    if (!overlapped) return;
    CommIoBlock* block = CommIoBlock::from(overlapped);
    // The magic is tested before the owner is read, and drop_orphan may free the block, so nothing
    // may touch it after a true answer.
    if (!block->is_send() || drop_orphan(block)) return;
    block->owner->on_send_complete(error, bytes, overlapped, flags, block);
}

void comm_server_recv_completion(u32 error, u32 bytes, plat::WSAOVERLAPPED* overlapped, u32) {
    if (!overlapped) return;
    CommIoBlock* block = CommIoBlock::from(overlapped);
    if (!block->is_receive() || drop_orphan(block)) return;
    block->owner->on_receive_complete(error, bytes, block);
}

// A record is never smaller than its head, so a size of 10 becomes 24. Until changed, the address
// to bind is the loopback one.
CommServer::CommServer(i32 size)
    : record_size(size < i32(sizeof(CommPlayerRecord)) ? i32(sizeof(CommPlayerRecord)) : size),
      bind_address(htonl(INADDR_LOOPBACK)) {
    scratch.init();
    // The first server alive starts the socket library and the last one destroyed shuts it down.
    if (instances++ == 0) {
        plat::WSADATA data;
        if (plat::WSAStartup(0x0002, &data) != 0) error.fatal("cannot load winsock");
    }
}

CommServer::~CommServer() {
    close();
    // close returns early on a server that holds nothing open, so the lists are emptied here as
    // well.
    free_block_lists();
    if (--instances == 0) plat::WSACleanup();
}

void CommServer::log(i32 threshold, const char* format, ...) {
    va_list args;
    va_start(args, format);
    comm_vlog(log_callback, log_level, threshold, format, args);
    va_end(args);
}

// Returns 1 when listening, 0 when the socket, bind, listen or the lookup in the event set fails,
// and 3 when the compressor's set-up check fails.
i32 CommServer::start(CommEventSet* set, u16 port, ConnectCallback on_connect, ReceiveCallback on_receive,
                      DisconnectCallback on_disconnect, CommAsyncServer* owner_server, i32 framing_kind) {
    // A server that is already running is shut down first, with its old callbacks still in place.
    close();
    connect_callback = on_connect;
    receive_callback = on_receive;
    disconnect_callback = on_disconnect;
    owner = owner_server;
    event_set = set;
    framing = framing_kind;
    sends_completed = 0;
    receives_completed = 0;

    plat::SOCKET s = plat::WSASocketA(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, plat::WSA_FLAG_OVERLAPPED);
    if (s == plat::INVALID_SOCKET) {
        log(2, "socket error");
        return 0;
    }
    // All zero turns lingering off, so closesocket returns without waiting for unsent data.
    linger no_linger{};
    plat::setsockopt(s, SOL_SOCKET, SO_LINGER, &no_linger, sizeof no_linger);
    // A send_factor of 2 asks for 16384 bytes, and a receive_factor of 2 for 32768.
    int send_bytes = send_factor * 8192;
    int receive_bytes = receive_factor * 16384;
    plat::setsockopt(s, SOL_SOCKET, SO_SNDBUF, &send_bytes, sizeof send_bytes);
    plat::setsockopt(s, SOL_SOCKET, SO_RCVBUF, &receive_bytes, sizeof receive_bytes);

    log(301, "[attempt binding TCP port %d]", port);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = bind_address;
    i32 slot = -1;
    if (plat::bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        log(3, "bind error");
    } else {
        sockaddr_in bound{};
        int length = sizeof bound;
        i32 bound_port = port;
        // With port 0 the system picks the port, so the real one is read back for the log.
        if (plat::getsockname(s, reinterpret_cast<sockaddr*>(&bound), &length) == 0) bound_port = ntohs(bound.sin_port);
        log(302, "[success binding TCP port %d]", bound_port);
        if (plat::listen(s, backlog) != 0) {
            log(4, "fail listen");
        } else {
            log(303, "[success listen TCP port %d]", bound_port);
            // Stays -1 after any failure above, which leads them all to the one clean-up below.
            slot = set ? set->find_server(this) : -1;
            if (slot < 0) log(1, "This CommServer not registered in poll_fd_array");
        }
    }
    if (slot < 0) {
        plat::closesocket(s);
        listening_socket = plat::INVALID_SOCKET;
        return 0;
    }
    listening_socket = s;
    plat::Event* event = plat::WSACreateEvent();
    plat::WSAEventSelect(s, event, plat::FD_ACCEPT | plat::FD_CLOSE);
    // The event is tied to the socket before it enters the table; replace_handle closes the handle
    // that was there.
    set->replace_handle(slot, event);
    if (!comm_compressor_ready()) {
        // Leave nothing open behind an inactive server.
        plat::WSAEventSelect(s, nullptr, 0);
        // The socket is detached before its event is closed. create_event does not close the old
        // handle, so that has to happen first, and it leaves the slot with a valid event.
        plat::WSACloseEvent(event);
        set->create_event(slot);
        plat::closesocket(s);
        listening_socket = plat::INVALID_SOCKET;
        event_set = nullptr;
        return 3;
    }
    active = 1;
    return 1;
}

i32 CommServer::on_accept_event() {
    if (listening_socket == plat::INVALID_SOCKET || !event_set) return 0;
    plat::WSANETWORKEVENTS events;
    // This call also resets the event and clears the recorded network events.
    if (plat::WSAEnumNetworkEvents(listening_socket, event_set->get_handle(event_set->find_server(this)), &events) != 0)
        return 0;
    if (!(events.lNetworkEvents & plat::FD_ACCEPT)) return 0;
    if (events.iErrorCode[plat::FD_ACCEPT_BIT]) {
        log(102, "[accept error %d]", events.iErrorCode[plat::FD_ACCEPT_BIT]);
        return 0;
    }
    // Takes one connection per event. If more are waiting, accept makes the system signal the
    // event again.
    plat::SOCKET s = plat::accept(listening_socket, nullptr, nullptr);
    if (s == plat::INVALID_SOCKET) {
        log(102, "[accept error %d]", plat::WSAGetLastError());
        return 0;
    }
    // Accepted and closed at once, so the peer is turned away instead of staying in the backlog.
    if (connections >= kMaxConnections) {
        plat::closesocket(s);
        return 0;
    }
    log(302, "[accept connection success]");
    i32 c = add_connection(s);
    if (c < 0) {
        plat::closesocket(s);
        return 0;
    }
    // The id is kept because the index may change while the loop runs.
    const i32 id = player_ids[c];
    log(302, "[a connection start, player id : %d]", id);
    // A receive_factor of 2 keeps 32 receives outstanding for the connection.
    for (i32 i = 0; i < receive_factor * 16; ++i) {
        // The connect callback may have dropped the player already.
        c = player_connection(id);
        if (c < 0) break;
        if (connection_records[c].callback_flags & CommConnection::DISCONNECT_ASKED) {
            disconnect_player(id);
            break;
        }
        if (!post_receive(id, s, true)) break;
    }
    return 0;
}

bool CommServer::post_receive(i32 player_id, plat::SOCKET s, bool log_failure) {
    CommIoBlock* block = alloc_recv_block(player_id, s);
    u32 got = 0;
    u32 flags = 0;
    i32 r = plat::WSARecv(s, &block->buffer, 1, &got, &flags, &block->overlapped, comm_server_recv_completion);
    i32 e = r == 0 ? 0 : plat::WSAGetLastError();
    if (block->is_receive()) block->status = e;
    // Even a receive that finished at once reports through the completion routine, which releases
    // the block. A real failure reports nothing, so the block is released below.
    if (r == 0 || e == plat::WSA_IO_PENDING) return true;
    release_recv_block(block);
    if (log_failure) log(103, "[read returns fail, errno is %d]", e);
    return false;
}

// Returns the new index, or -1 without an event set or a handle block; the caller then still owns
// the socket.
i32 CommServer::add_connection(plat::SOCKET s) {
    if (!event_set) return -1;
    if (connections == connection_capacity) {
        // The arrays grow together in steps of ten, because one index serves all three.
        i32 grown = connection_capacity + 10;
        sockets = static_cast<plat::SOCKET*>(comm_realloc(sockets, sizeof(plat::SOCKET) * size_t(grown)));
        player_ids = static_cast<i32*>(comm_realloc(player_ids, sizeof(i32) * size_t(grown)));
        connection_records =
            static_cast<CommConnection*>(comm_realloc(connection_records, sizeof(CommConnection) * size_t(grown)));
        connection_capacity = grown;
        // The block is a single handle: the connections of a server share one event.
        event_set->resize_server_block(this, 1);
    }
    i32 block = event_set->server_block_start(this);
    if (block < 0) return -1;
    // The first connection brings a fresh event; later ones join it.
    if (connections == 0) event_set->replace_handle(block, plat::WSACreateEvent());
    // Replaces the association inherited from the listening socket. Data arrives through
    // overlapped receives, so closing is the one event wanted here.
    plat::WSAEventSelect(s, event_set->get_handle(block), plat::FD_CLOSE);
    const i32 c = connections;
    connection_records[c].init(misc.get_time_ms());
    sockets[c] = s;
    player_ids[c] = alloc_player_id(c);
    // Counted before the callback runs, so that the callback can already write to the new player.
    ++connections;
    if (connect_callback) connect_callback(this, player_ids[c], c);
    return c;
}

// Takes the connection out of the tables but leaves its socket open for the caller to close.
void CommServer::remove_connection(i32 connection) {
    if (connection < 0 || connection >= connections) return;
    const i32 id = player_ids[connection];
    // The disconnect callback may ask for the same removal again; the flag ends that recursion.
    if (connection_records[connection].callback_flags & kRemoving) return;
    connection_records[connection].callback_flags |= kRemoving;
    if (disconnect_callback) disconnect_callback(this, id, connection, 0);
    // The callback may have moved or closed connections.
    i32 c = player_connection(id);
    if (c < 0) return;
    connection_records[c].out.release();
    connection_records[c].recv.release();
    free_player_id(id);
    plat::WSAEventSelect(sockets[c], nullptr, 0);
    i32 block = event_set ? event_set->server_block_start(this) : -1;
    // With the last connection gone the shared event is closed, and a new one keeps the slot
    // valid.
    if (connections == 1 && block >= 0) {
        plat::WSACloseEvent(event_set->get_handle(block));
        event_set->create_event(block);
    }
    const i32 last = connections - 1;
    // The last connection fills the gap: of five, removing index 1 moves index 4 there, and its
    // player record is told the new index. The buffers move with the record, so the old entry must
    // not be released.
    if (c != last) {
        connection_records[c] = connection_records[last];
        sockets[c] = sockets[last];
        player_ids[c] = player_ids[last];
        move_player(player_ids[c], c);
    }
    --connections;
}

// Closes the connection now, or once the receive callback running for it returns.
void CommServer::drop_connection(i32 connection) {
    CommConnection& c = connection_records[connection];
    if (c.callback_flags & kRemoving) return;
    // The deframer is still working on this connection's buffer further up the stack.
    // on_receive_complete carries out the request once the outermost callback has returned.
    if (c.callback_flags & CommConnection::IN_CALLBACK) {
        c.callback_flags |= CommConnection::DISCONNECT_ASKED;
        return;
    }
    // Read before the removal, after which this index may belong to another connection.
    const plat::SOCKET s = sockets[connection];
    remove_connection(connection);
    plat::closesocket(s);
}

i32 CommServer::on_connection_event(i32) {
    // The shared event does not say which socket closed, so each connection is asked in turn.
    for (i32 i = 0; i < connections;) {
        // Fetched again on each pass, since a disconnect callback may have closed the server.
        i32 block = event_set ? event_set->server_block_start(this) : -1;
        if (block < 0) return 0;
        plat::WSANETWORKEVENTS events;
        if (plat::WSAEnumNetworkEvents(sockets[i], event_set->get_handle(block), &events) != 0 ||
            !(events.lNetworkEvents & plat::FD_CLOSE)) {
            ++i;
            continue;
        }
        // An unchanged count means the drop was put off, so the loop must step on. Otherwise, with
        // three connections and 0 dropped, the former index 2 is examined at 0.
        const i32 before = connections;
        const u8 flags = connection_records[i].callback_flags;
        if (!(flags & (CommConnection::IN_CALLBACK | kRemoving)))
            log(302, "[client disconnect, %d]", events.iErrorCode[plat::FD_CLOSE_BIT]);
        drop_connection(i);
        // The last connection moved into this place: look at it next.
        if (connections == before) ++i;
    }
    return 0;
}

void CommServer::on_receive_complete(u32 error, u32 bytes, CommIoBlock* block) {
    // Copied out first, because they are still needed after the block has been released.
    const i32 id = block->player_id;
    const plat::SOCKET s = block->socket;
    const i32 n = i32(bytes < block->buffer.len ? bytes : block->buffer.len);
    i32 c = player_connection(id);
    // A late completion may carry an id that now belongs to another connection; the socket tells
    // them apart.
    if (c >= 0 && sockets[c] != s) c = -1;
    if (error == 0 && n > 0) {
        log(501, "[async receive message finish]");
        ++receives_completed;
        if (c >= 0) {
            // A callback that waits can let another completion run inside it. Only the outermost
            // one clears the flag, so an inner return does not allow the connection to be closed
            // too early.
            const u8 was_inside = connection_records[c].callback_flags & CommConnection::IN_CALLBACK;
            connection_records[c].callback_flags |= CommConnection::IN_CALLBACK;
            CommDeframer d{this, id, framing, &scratch, &server_buffer, &server_has_receiver, &server_deliver};
            const bool kept = comm_deframe(d, block->data(), n);
            // The callback may have moved or removed the connection, so the earlier index is no
            // longer valid.
            c = player_connection(id);
            if (c >= 0) {
                if (!was_inside) connection_records[c].callback_flags &= u8(~CommConnection::IN_CALLBACK);
                // More than a receive buffer may hold: this connection goes.
                if (!kept) connection_records[c].callback_flags |= CommConnection::DISCONNECT_ASKED;
            }
        }
    } else if (error == 0 || comm_is_reset(error)) {
        // Zero bytes without an error is the peer's orderly close. With many receives outstanding
        // this can run many times, and the flag keeps the log to one line. The close event then
        // removes the connection.
        if (c >= 0) {
            if (!connection_records[c].send_failed) log(302, "[async receive disconnect message]");
            connection_records[c].send_failed = 1;
        }
    } else if (c >= 0) {
        log(201, "[async send message fails, %d]", i32(error));
    }
    // Released before the next receive is posted, which can then take the same block from the free
    // list.
    release_recv_block(block);
    c = player_connection(id);
    if (c < 0 || sockets[c] != s) return;
    const u8 flags = connection_records[c].callback_flags;
    // Carries out a disconnect that drop_connection put off, or one asked for because the receive
    // buffer overflowed.
    if ((flags & CommConnection::DISCONNECT_ASKED) && !(flags & CommConnection::IN_CALLBACK)) {
        disconnect_player(id);
        return;
    }
    // Each completion posts one receive in its place, which keeps the number outstanding steady.
    // After a failure no new one is posted.
    if (!connection_records[c].send_failed) post_receive(id, s, false);
}

// Returns 1 once the message is queued, which does not mean it was sent. A null message is
// accepted with length 0.
i32 CommServer::write(i32 player_id, const void* message, u16 length) {
    i32 c = player_connection(player_id);
    if (c < 0) {
        log(106, "[cannot write, unknown player id %d]", player_id);
        return 0;
    }
    if (connection_records[c].send_failed || (!message && length)) return 0;
    comm_queue_message(&connection_records[c], framing, static_cast<const u8*>(message), length);
    flush(c, kCommFlushWrite);
    return 1;
}

void CommServer::flush(i32 connection, i32 reason) {
    if (connection < 0 || connection >= connections) return;
    // Lives on the stack for this call; the pump uses it only until it returns.
    ServerSend target{this, sockets[connection], player_ids[connection]};
    comm_pump_sends({&target, &connection_records[connection], &server_send, log_callback, log_level}, reason);
}

void CommServer::on_send_complete(u32 error, u32, plat::WSAOVERLAPPED*, u32, CommIoBlock* block) {
    // Everything needed is read before release_send_block, which may free the block.
    const i32 id = block->player_id;
    const plat::SOCKET s = block->socket;
    const i32 status = block->status;
    const i32 length = i32(block->buffer.len);
    i32 c = player_connection(id);
    if (c >= 0 && sockets[c] != s) c = -1;
    release_send_block(block);
    if (error == 0) ++sends_completed;
    // For a connection that is gone the call just logs and answers false, so flush never sees -1.
    if (comm_send_completed(c >= 0 ? &connection_records[c] : nullptr, error, status, length, log_callback, log_level))
        flush(c, kCommFlushCompletion);
}

// Sets up a block handed out for a send or a receive of `length` bytes and
// books it.
static void arm_block(CommIoBlock* block, CommServer* owner, u32 front, u32 back, i32 player_id, plat::SOCKET s,
                      u32 length, i32* in_use, i32* bytes) {
    block->front_magic = front;
    block->references = 1;
    block->owner = owner;
    // Assumed pending until the socket call has answered.
    block->status = plat::WSA_IO_PENDING;
    block->socket = s;
    block->player_id = player_id;
    block->buffer.len = length;
    block->buffer.buf = reinterpret_cast<char*>(block->data());
    // A recycled block still holds the results of its last operation, which must not reach the
    // next one.
    std::memset(&block->overlapped, 0, sizeof block->overlapped);
    block->next_free = nullptr;
    block->back_magic = back;
    ++*in_use;
    *bytes += i32(block->capacity + sizeof(CommIoBlock));
}

// Drops a reference; the last one takes the block off the books and keeps it
// on the free list while that holds fewer than `keep`, else frees it.
static void release_block(CommIoBlock* block, i32* in_use, i32* bytes, CommIoBlock** free_list, i32* free_count,
                          i32 keep) {
    if (!block || --block->references > 0) return;
    // With both magics cleared, the block no longer passes for a send or receive block.
    block->front_magic = 0;
    block->back_magic = 0;
    --*in_use;
    *bytes -= i32(block->capacity + sizeof(CommIoBlock));
    // With a limit of 32 the thirty-third idle block is freed instead of kept.
    if (*free_count < keep) {
        block->next_free = *free_list;
        *free_list = block;
        ++*free_count;
    } else {
        comm_free(block);
    }
}

CommIoBlock* CommServer::alloc_send_block(i32 player_id, plat::SOCKET s, const u8* data, i32 length) {
    if (length < 0) length = 0;
    CommIoBlock* block = nullptr;
    for (CommIoBlock** link = &free_send_blocks; *link; link = &(*link)->next_free) {
        if ((*link)->capacity >= u32(length)) {
            block = *link;
            *link = block->next_free;
            --free_send_count;
            break;
        }
    }
    if (!block) {
        // Small sends still get 2092 bytes, so that their blocks suit most later requests. A send
        // of 5000 bytes gets exactly 5000.
        u32 capacity = length > kCommBlockBytes ? u32(length) : u32(kCommBlockBytes);
        block = static_cast<CommIoBlock*>(comm_malloc(sizeof(CommIoBlock) + capacity));
        block->capacity = capacity;
    }
    arm_block(block, this, CommIoBlock::kSendFront, CommIoBlock::kSendBack, player_id, s, u32(length),
              &send_blocks_in_use, &send_block_bytes);
    // Thanks to this copy the queue's chunk can be recycled while the send is pending.
    if (length) std::memcpy(block->data(), data, size_t(length));
    return block;
}

void CommServer::release_send_block(CommIoBlock* block) {
    release_block(block, &send_blocks_in_use, &send_block_bytes, &free_send_blocks, &free_send_count, send_factor * 32);
}

CommIoBlock* CommServer::alloc_recv_block(i32 player_id, plat::SOCKET s) {
    CommIoBlock* block = free_recv_blocks;
    // Receive blocks have one size, so the head of the list fits without a search.
    if (block) {
        free_recv_blocks = block->next_free;
        --free_recv_count;
    } else {
        block = static_cast<CommIoBlock*>(comm_malloc(sizeof(CommIoBlock) + kCommBlockBytes));
        block->capacity = kCommBlockBytes;
    }
    arm_block(block, this, CommIoBlock::kRecvFront, CommIoBlock::kRecvBack, player_id, s, block->capacity,
              &recv_blocks_in_use, &recv_block_bytes);
    return block;
}

void CommServer::release_recv_block(CommIoBlock* block) {
    release_block(block, &recv_blocks_in_use, &recv_block_bytes, &free_recv_blocks, &free_recv_count,
                  receive_factor * 16);
}

// Returns 1 for a known player even when the drop is put off until its callback returns.
i32 CommServer::disconnect_player(i32 player_id) {
    i32 c = player_connection(player_id);
    if (c < 0) return 0;
    const u8 flags = connection_records[c].callback_flags;
    if (!(flags & (CommConnection::IN_CALLBACK | kRemoving))) log(302, "[disconnecting player %d]", player_id);
    drop_connection(c);
    return 1;
}

i32 CommServer::disconnect_all() {
    log(302, "[disconnecting all players]");
    // Runs from the end because a removal moves the last connection into the gap. The index is
    // checked again since a callback may have dropped several.
    for (i32 i = connections - 1; i >= 0; --i)
        if (i < connections) drop_connection(i);
    return 1;
}

bool CommServer::get_player_socket(i32 player_id, plat::SOCKET* socket) const {
    i32 c = player_connection(player_id);
    if (c < 0) return false;
    if (socket) *socket = sockets[c];
    return true;
}

void CommServer::get_statistics(i32* send_blocks, i32* send_bytes, i32* receive_blocks, i32* receive_bytes) const {
    if (send_blocks) *send_blocks = send_blocks_in_use;
    if (send_bytes) *send_bytes = send_block_bytes;
    if (receive_blocks) *receive_blocks = recv_blocks_in_use;
    if (receive_bytes) *receive_bytes = recv_block_bytes;
}

// The order matters: callbacks first, then the sockets, then a short alertable wait, and only then
// the memory the completions look at.
void CommServer::close() {
    if (!active && listening_socket == plat::INVALID_SOCKET && connections == 0 && !sockets && !player_table) return;
    // The last argument is 1 here and 0 in remove_connection, so a callback can tell a server
    // shutdown from a single disconnect.
    for (i32 i = connections - 1; i >= 0; --i)
        if (i < connections && disconnect_callback) disconnect_callback(this, player_ids[i], i, 1);
    for (i32 i = 0; i < connections; ++i) {
        plat::WSAEventSelect(sockets[i], nullptr, 0);
        plat::closesocket(sockets[i]);
        connection_records[i].out.release();
        connection_records[i].recv.release();
    }
    connections = 0;
    // Completions still queued to this thread run now and find no connection.
    plat::sleep_alertable(2);
    // Freed after the wait, because completions that run during it still look up their players.
    comm_free(player_table);
    player_table = nullptr;
    ids = player_capacity = 0;
    first_used = last_used = first_free = last_free = 0;
    if (event_set) event_set->resize_server_block(this, 0);
    comm_free(sockets);
    comm_free(player_ids);
    comm_free(connection_records);
    sockets = nullptr;
    player_ids = nullptr;
    connection_records = nullptr;
    connection_capacity = 0;
    if (listening_socket != plat::INVALID_SOCKET) {
        plat::WSAEventSelect(listening_socket, nullptr, 0);
        i32 slot = event_set ? event_set->find_server(this) : -1;
        if (slot >= 0) {
            // The old event is closed here because create_event merely overwrites the slot.
            plat::WSACloseEvent(event_set->get_handle(slot));
            event_set->create_event(slot);
        }
        plat::closesocket(listening_socket);
        listening_socket = plat::INVALID_SOCKET;
    }
    // Cleared after the steps above, which need it to find the server's slots.
    event_set = nullptr;
    // Completions that ran during the wait put their blocks on these lists, so they are emptied
    // last.
    free_block_lists();
    active = 0;
}

// Frees idle blocks only; those with an operation in flight are not on the lists.
void CommServer::free_block_lists() {
    while (free_send_blocks) {
        CommIoBlock* next = free_send_blocks->next_free;
        comm_free(free_send_blocks);
        free_send_blocks = next;
    }
    while (free_recv_blocks) {
        CommIoBlock* next = free_recv_blocks->next_free;
        comm_free(free_recv_blocks);
        free_recv_blocks = next;
    }
    free_send_count = 0;
    free_recv_count = 0;
}

// Queues a chunk without sending it; with null data the caller fills the returned bytes before the
// next flush. An unknown connection gives null.
u8* CommServer::reserve_out(i32 connection, const void* data, i32 length) {
    if (connection < 0 || connection >= connections) return nullptr;
    return connection_records[connection].out.append(data, length, kCommBlockBytes);
}

u8* CommServer::peek_out(i32 connection, i32* length) {
    if (connection < 0 || connection >= connections) {
        *length = 0;
        return nullptr;
    }
    return connection_records[connection].out.peek(length);
}

void CommServer::pop_out(i32 connection) {
    if (connection >= 0 && connection < connections) connection_records[connection].out.pop();
}

void CommServer::clear_out(i32 connection) {
    if (connection >= 0 && connection < connections) connection_records[connection].out.clear();
}

// Marks bytes as sent but leaves the chunk queued, even when nothing of it remains; pop_out
// removes it.
void CommServer::consume_out(i32 connection, i32 n) {
    if (connection >= 0 && connection < connections) connection_records[connection].out.consume(n);
}

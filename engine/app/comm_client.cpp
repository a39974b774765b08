/*
 * Runs one overlapped TCP connection: connect opens the socket and ties its events to this
 * client's slot in the event set, write queues framed messages, and flush gives the queue to the
 * send pump, which sends through client_send. Each send lives in a block that the completion
 * routine finds again from its OVERLAPPED and passes to on_send_complete, which releases it and
 * may flush again. on_network_event reads arrived bytes and puts them through the deframer to the
 * receive callback. While that callback runs, IN_CALLBACK makes connect refuse and puts off
 * disconnects, since the receive buffer is still in use further up.
 */
#include "engine/app/comm_client.h"

#include <cstdarg>
#include <cstddef>
#include <cstring>

#include "engine/app/comm_alloc.h"
#include "engine/app/comm_deframe.h"
#include "engine/app/comm_event_set.h"
#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"

i32 CommClient::instances = 0;

namespace {

// With these codes a nonblocking connect is still going on, so neither connect nor
// on_network_event counts them as failure.
bool connect_under_way(i32 e) {
    return e == plat::WSAEWOULDBLOCK || e == plat::WSAEINPROGRESS || e == plat::WSAEALREADY;
}

// The deframer asks for this again after each delivery; null tells it that the callback closed the
// connection, and it stops.
CommRecvBuffer* client_buffer(void* owner, i32) {
    auto* c = static_cast<CommClient*>(owner);
    return c->connections > 0 && c->receive_buffers ? &c->receive_buffers[0] : nullptr;
}

bool client_has_receiver(void* owner) { return static_cast<CommClient*>(owner)->receive_callback != nullptr; }

void client_deliver(void* owner, i32, u8* data, i32 length) {
    auto* c = static_cast<CommClient*>(owner);
    if (c->receive_callback) c->receive_callback(c, data, length);
}

// Send hook for the pump. The bytes are copied into a block, so the caller's data need not outlive
// the call while the send is pending.
i32 client_send(void* owner, const u8* data, i32 length, u32* sent, i32* error) {
    auto* c = static_cast<CommClient*>(owner);
    CommSendBlock* block = c->alloc_send_block(data, length);
    const i32 r = plat::WSASend(c->socket, &block->buffer, 1, sent, 0, &block->overlapped, comm_client_send_completion);
    *error = r == 0 ? 0 : plat::WSAGetLastError();
    // Completion routines run only in an alertable wait, so the block is still alive here even
    // when WSASend finished at once.
    if (block->intact()) block->status = *error;
    // After any error but WSA_IO_PENDING no completion will come, so the block is released here.
    // In the other cases, immediate success included, on_send_complete releases it.
    if (r != 0 && *error != plat::WSA_IO_PENDING) c->release_send_block(block);
    return r;
}

}  // namespace

// Winsock hands back just the OVERLAPPED pointer; stepping back by the member's offset gives the
// block around it.
CommSendBlock* CommSendBlock::from(plat::WSAOVERLAPPED* overlapped) {
    return reinterpret_cast<CommSendBlock*>(reinterpret_cast<u8*>(overlapped) - offsetof(CommSendBlock, overlapped));
}

void comm_client_send_completion(u32 error, u32 bytes, plat::WSAOVERLAPPED* overlapped, u32 flags) {
    if (!overlapped) return;
    CommSendBlock* block = CommSendBlock::from(overlapped);
    // A block whose magic is gone was released already: nothing of it is ours.
    if (!block->intact()) return;
    if (block->owner) {
        block->owner->on_send_complete(error, bytes, overlapped, flags, block);
        return;
    }
    // Without an owner there are no counters or free list to update, so the last reference frees
    // the block directly.
    if (--block->references <= 0) {
        block->front_magic = 0;
        block->back_magic = 0;
        comm_free(block);
    }
}

CommClient::CommClient() {
    scratch.init();
    free_send_blocks.init(i32(sizeof(CommSendBlock*)), 30, 0);
    // Winsock is started by the first client and cleaned up by the last one destroyed.
    if (instances++ == 0) {
        plat::WSADATA data;
        if (plat::WSAStartup(0x0002, &data) != 0) error.fatal("cannot load winsock");
    }
}

CommClient::~CommClient() {
    close();
    // close returns early when nothing is open, so the free list is emptied here again before its
    // array is released.
    free_block_list();
    free_send_blocks.release();
    if (--instances == 0) plat::WSACleanup();
}

void CommClient::log(i32 threshold, const char* format, ...) {
    va_list args;
    va_start(args, format);
    comm_vlog(log_callback, log_level, threshold, format, args);
    va_end(args);
}

// Null for an index out of range or a missing table; the queue functions below rely on this to do
// nothing once the connection is gone.
CommConnection* CommClient::record(i32 connection) {
    if (connection < 0 || connection >= connections || !connection_records) return nullptr;
    return &connection_records[connection];
}

i32 CommClient::slot() const { return event_set ? event_set->find_client(this) : -1; }

void CommClient::free_block_list() {
    // Elements of this array are numbered from 1 to count, and get returns the address of the
    // stored pointer.
    for (i32 i = free_send_blocks.count; i >= 1; --i) comm_free(*static_cast<CommSendBlock**>(free_send_blocks.get(i)));
    free_send_blocks.clear(true);
}

// The pointers must return to null: add_connection resizes from whatever they hold, and close
// tests them.
void CommClient::free_tables() {
    if (receive_buffers) MEM_DEL(receive_buffers);
    if (connection_records) MEM_DEL(connection_records);
    receive_buffers = nullptr;
    connection_records = nullptr;
}

i32 CommClient::connect(CommEventSet* set, const char* address, u16 port, ReceiveCallback callback, u32 value,
                        i32 framing_kind) {
    // The buffers of a receive callback running further up must stay put.
    if (connections > 0 && (connection_records[0].callback_flags & CommConnection::IN_CALLBACK)) return 0;
    // close clears event_set and active, so it has to run before the new values are stored.
    close();
    receive_callback = callback;
    callback_value = value;
    event_set = set;
    framing = framing_kind;
    sends_completed = 0;
    reads_done = 0;

    plat::SOCKET s = plat::WSASocketA(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, plat::WSA_FLAG_OVERLAPPED);
    if (s == plat::INVALID_SOCKET) {
        log(2, "socket error");
        return 0;
    }
    // Set before connecting, as TCP settles its window scaling then. With both factors at 1 this
    // asks for 4096 bytes to send and 32768 to receive.
    int send_bytes = send_factor * 4096;
    int receive_bytes = receive_factor * 32768;
    plat::setsockopt(s, SOL_SOCKET, SO_SNDBUF, &send_bytes, sizeof send_bytes);
    plat::setsockopt(s, SOL_SOCKET, SO_RCVBUF, &receive_bytes, sizeof receive_bytes);

    // inet_addr reads a dotted IPv4 address, not a host name, and its result is already in network
    // byte order.
    u32 address_value = plat::inet_addr(address);
    // Without a slot in the event set nothing would ever serve the socket.
    if (add_connection(s, address_value, port) < 0) {
        plat::closesocket(s);
        free_tables();
        return 0;
    }
    set_connection_state(0, NOT_INITIATED);

    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    peer.sin_addr.s_addr = address_value;
    i32 result;
    // WSAEventSelect in add_connection made the socket nonblocking, so the usual outcome here is
    // WSAEWOULDBLOCK, with the real result coming later as FD_CONNECT.
    if (plat::WSAConnect(s, reinterpret_cast<const sockaddr*>(&peer), sizeof peer, nullptr, nullptr, nullptr,
                         nullptr) != 0) {
        i32 e = plat::WSAGetLastError();
        if (!connect_under_way(e)) {
            log(3, "connect server error, errno=%d", e);
            // remove_connection still uses the socket to cancel its events, so it comes before
            // closesocket.
            remove_connection(0);
            plat::closesocket(s);
            if (connections == 0) free_tables();
            return 0;
        }
        log(302, "[connecting server...]");
        set_connection_state(0, CONNECTING);
        result = 1;
    } else {
        log(302, "[server connected immediately]");
        set_connection_state(0, CONNECTED);
        result = 2;
    }
    // On 3 the socket and its record stay until close, but active remains 0 and the event set
    // passes over this client.
    if (!comm_compressor_ready()) return 3;
    active = result;
    return result;
}

// Returns the new index, or -1 when this client is not in the event set. That test comes before
// any allocation, so a failure leaves tables and handles as they were; the socket remains the
// caller's to close.
i32 CommClient::add_connection(plat::SOCKET s, u32 address, u16 port) {
    i32 k = slot();
    if (k < 0) return -1;
    i32 n = connections + 1;
    // Only these two framings collect bytes into whole frames. For others receive_buffers stays
    // null and the bytes are handed on as they arrive.
    if (framing == kCommFramingPlain || framing == kCommFramingCompressed) {
        receive_buffers = static_cast<CommRecvBuffer*>(MEM_RESIZE(receive_buffers, i32(sizeof(CommRecvBuffer)) * n));
        receive_buffers[n - 1].init();
    }
    connection_records = static_cast<CommConnection*>(MEM_RESIZE(connection_records, i32(sizeof(CommConnection)) * n));
    plat::Event* event = plat::WSACreateEvent();
    plat::WSAEventSelect(s, event, plat::FD_READ | plat::FD_CONNECT | plat::FD_CLOSE);
    // The set closes the slot's former event and keeps this one in its place.
    event_set->replace_handle(k, event);
    socket = s;
    server_address = address;
    server_port = port;
    state = NOT_INITIATED;
    connection_records[n - 1].init(misc.get_time_ms());
    connections = n;
    return n - 1;
}

// Frees the queue and receive buffer but leaves the socket open for the caller to close. The
// tables themselves stay allocated until free_tables.
void CommClient::remove_connection(i32 connection) {
    CommConnection* c = record(connection);
    if (!c) return;
    state = DISCONNECTED;
    c->out.release();
    if (receive_buffers) receive_buffers[connection].release();
    // A zero mask ends the link between socket and event before that event is closed.
    plat::WSAEventSelect(socket, nullptr, 0);
    i32 k = slot();
    if (k >= 0) {
        // create_event overwrites the slot without closing what it held, so the old event is
        // closed first. The fresh one keeps the slot valid for the next wait.
        plat::WSACloseEvent(event_set->get_handle(k));
        event_set->create_event(k);
    }
    --connections;
}

void CommClient::set_connection_state(i32 connection, i32 new_state) {
    i32 old = state;
    state = new_state;
    // Messages queued while connecting start to go out here, on the change to CONNECTED.
    if (old != CONNECTED && new_state == CONNECTED) flush(connection, FLUSH_CONNECTED);
}

i32 CommClient::get_state() const { return connections > 0 ? state : FAILED; }

i32 CommClient::write(const void* message, u16 length) {
    if (connections == 0) {
        log(106, "[cannot write, invalid server]");
        return 0;
    }
    switch (state) {
    case NOT_INITIATED: log(201, "[cannot write, connection not initiated]"); return 0;
    case DISCONNECTED: log(201, "[cannot write, connection disconnected]"); return 0;
    case FAILED: log(201, "[cannot write, connection failed]"); return 0;
    case CONNECTING: log(201, "[socket not connected, queueing out whole message]"); break;
    case CONNECTED: break;
    default: return 0;
    }
    // A null message is accepted with length 0, which queues an empty message.
    if (!message && length) return 0;
    if (state == CONNECTED && connection_records[0].send_failed) return 0;
    comm_queue_message(&connection_records[0], framing, static_cast<const u8*>(message), length);
    if (state == CONNECTED) flush(0, FLUSH_WRITE);
    return 1;
}

void CommClient::flush(i32 connection, i32 reason) {
    CommConnection* c = record(connection);
    if (c) comm_pump_sends({this, c, &client_send, log_callback, log_level}, reason);
}

// Runs inside an alertable wait, possibly after the connection that sent the block has gone.
void CommClient::on_send_complete(u32 error, u32, plat::WSAOVERLAPPED*, u32, CommSendBlock* block) {
    // Copied out first, because release_send_block may free the block.
    const plat::SOCKET s = block->socket;
    const i32 status = block->status;
    const i32 length = i32(block->buffer.len);
    // A completion for a socket closed or replaced since then gets a null record, so it is not
    // booked against the current connection.
    CommConnection* c = connections > 0 && socket == s ? record(0) : nullptr;
    release_send_block(block);
    if (error == 0) ++sends_completed;
    if (comm_send_completed(c, error, status, length, log_callback, log_level)) flush(0, FLUSH_COMPLETION);
}

CommSendBlock* CommClient::alloc_send_block(const u8* data, i32 length) {
    if (length < 0) length = 0;
    CommSendBlock* block = nullptr;
    // Goes from the end of the list and takes the first block that is large enough, not the
    // closest fit.
    for (i32 i = free_send_blocks.count; i >= 1; --i) {
        CommSendBlock* candidate = *static_cast<CommSendBlock**>(free_send_blocks.get(i));
        if (candidate->capacity >= u32(length)) {
            block = candidate;
            free_send_blocks.remove(i);
            break;
        }
    }
    if (!block) {
        // Small sends still get kCommBlockBytes, so a recycled block fits any later send up to
        // that size.
        u32 capacity = length > kCommBlockBytes ? u32(length) : u32(kCommBlockBytes);
        // Header and data share one allocation; data() points just behind the header.
        block = static_cast<CommSendBlock*>(comm_malloc(sizeof(CommSendBlock) + capacity));
        block->capacity = capacity;
    }
    block->front_magic = CommSendBlock::kFrontMagic;
    // This one reference belongs to the pending send and is given up on completion or by
    // client_send on failure.
    block->references = 1;
    block->owner = this;
    block->status = plat::WSA_IO_PENDING;
    block->socket = socket;
    block->buffer.len = u32(length);
    block->buffer.buf = reinterpret_cast<char*>(block->data());
    std::memset(&block->overlapped, 0, sizeof block->overlapped);
    block->back_magic = CommSendBlock::kBackMagic;
    if (length) std::memcpy(block->data(), data, size_t(length));
    ++blocks_in_use;
    // Counts the header as well as the data. release_send_block subtracts the same sum, so the two
    // must change together.
    block_bytes_in_use += i32(block->capacity + sizeof(CommSendBlock));
    return block;
}

void CommClient::release_send_block(CommSendBlock* block) {
    if (!block || --block->references > 0) return;
    block->front_magic = 0;
    block->back_magic = 0;
    --blocks_in_use;
    block_bytes_in_use -= i32(block->capacity + sizeof(CommSendBlock));
    // With send_factor 1, up to 16 blocks are kept for reuse; a block released while 16 are
    // waiting is freed.
    if (free_send_blocks.count < send_factor * 16)
        free_send_blocks.append(&block);
    else
        comm_free(block);
}

// Called with IN_CALLBACK set, so a refused buffer only leaves a request, which on_network_event
// carries out afterwards.
void CommClient::hand_on(const u8* bytes, i32 count) {
    CommDeframer d{this, 0, framing, &scratch, &client_buffer, &client_has_receiver, &client_deliver};
    if (!comm_deframe(d, bytes, count)) {
        // More than a receive buffer may hold: drop this connection.
        if (CommConnection* c = record(0)) c->callback_flags |= CommConnection::DISCONNECT_ASKED;
    }
}

i32 CommClient::on_network_event() {
    if (connections == 0 || !event_set) return 0;
    const plat::SOCKET s = socket;
    plat::WSANETWORKEVENTS events;
    // This fetches and clears the recorded events and also resets the event object. WSACreateEvent
    // makes manual-reset events, so without it the next wait would return at once.
    if (plat::WSAEnumNetworkEvents(s, event_set->get_handle(slot()), &events) != 0) return 0;

    bool closing = false;
    i32 close_error = 0;
    // The first reason wins: after a read of zero bytes has noted WSAECONNRESET, an FD_CLOSE in
    // the same call does not replace it.
    auto note_close = [&](i32 e) {
        if (closing) return;
        closing = true;
        close_error = e;
    };

    // Handled before FD_READ, so the state is CONNECTED and queued messages have been flushed
    // before any received data reaches the callback.
    if ((events.lNetworkEvents & plat::FD_CONNECT) && state == CONNECTING) {
        i32 e = events.iErrorCode[plat::FD_CONNECT_BIT];
        if (e == 0) {
            log(302, "[server connected]");
            set_connection_state(0, CONNECTED);
        } else if (!connect_under_way(e)) {
            state = FAILED;
            log(102, "connect server error, errno=%d", e);
            note_close(plat::WSAECONNABORTED);
        }
    }

    if (events.lNetworkEvents & plat::FD_READ) {
        u8* buffer = get_scratch(kCommBlockBytes);
        i32 e = events.iErrorCode[plat::FD_READ_BIT];
        u32 got = 0;
        if (e == 0) {
            plat::WSABUF b{u32(kCommBlockBytes), reinterpret_cast<char*>(buffer)};
            u32 flags = 0;
            // One read for each event is enough: if bytes remain, Winsock records FD_READ again
            // after this call. With neither OVERLAPPED nor completion routine, got is filled in on
            // return.
            if (plat::WSARecv(s, &b, 1, &got, &flags, nullptr, nullptr) != 0) e = plat::WSAGetLastError();
        }
        if (e == 0 && got > 0) {
            ++reads_done;
            // A receive callback may wait on the event set and so re-enter this method. The inner
            // call finds the bit set and leaves it, so only the outermost one clears it.
            const u8 was_inside = connection_records[0].callback_flags & CommConnection::IN_CALLBACK;
            connection_records[0].callback_flags |= CommConnection::IN_CALLBACK;
            hand_on(buffer, i32(got));
            // The callback may have closed this client or connected it anew.
            if (connections == 0 || socket != s) {
                release_scratch(buffer);
                return -1;
            }
            if (!was_inside) connection_records[0].callback_flags &= u8(~CommConnection::IN_CALLBACK);
        } else if (e == 0) {
            // Zero bytes without an error mean that the peer has ended its side of the stream.
            note_close(plat::WSAECONNRESET);
        } else if (e == plat::WSAEWOULDBLOCK) {
        } else if (e == plat::WSAENOTCONN) {
            if (!closing) {
                log(203, "[read before connection established]");
                note_close(plat::WSAECONNABORTED);
            }
        } else if (e == plat::WSAECONNRESET) {
            log(103, "[read return errno is %d, disconnect now]", e);
            note_close(plat::WSAECONNRESET);
        } else {
            // Other read errors are only logged; by themselves they do not close the connection.
            log(103, "[read returns fail, errno is %d]", e);
        }
        release_scratch(buffer);
        // Carries out a disconnect asked for by the callback or by hand_on, unless an outer
        // callback is still running.
        const u8 flags = connection_records[0].callback_flags;
        if ((flags & CommConnection::DISCONNECT_ASKED) && !(flags & CommConnection::IN_CALLBACK)) {
            request_disconnect();
            return -1;
        }
    }

    // Looked at after the read, so bytes received in this call are delivered before the connection
    // goes.
    if (events.lNetworkEvents & plat::FD_CLOSE) note_close(events.iErrorCode[plat::FD_CLOSE_BIT]);
    if (state == CONNECTED && !closing) flush(0, FLUSH_EVENT);
    if (!closing) return 0;
    // Inside a receive callback further up: its buffer must outlive it, so
    // the disconnect waits until that callback has returned.
    if (connection_records[0].callback_flags & CommConnection::IN_CALLBACK) {
        connection_records[0].callback_flags |= CommConnection::DISCONNECT_ASKED;
        return 0;
    }
    log(302, "[server disconnect, %d]", close_error);
    remove_connection(0);
    plat::closesocket(s);
    return -1;
}

// Returns 1 both when the connection is closed now and when closing waits for the running
// callback, and 0 when there is none.
i32 CommClient::request_disconnect() {
    CommConnection* c = record(0);
    if (!c) return 0;
    if (c->callback_flags & CommConnection::IN_CALLBACK) {
        c->callback_flags |= CommConnection::DISCONNECT_ASKED;
        return 1;
    }
    log(302, "[disconnecting from server]");
    const plat::SOCKET s = socket;
    remove_connection(0);
    plat::closesocket(s);
    return 1;
}

void CommClient::close() {
    // After a disconnect connections is 0 but the tables are still allocated, so they are tested
    // too.
    if (!active && connections == 0 && !receive_buffers && !connection_records) return;
    for (i32 i = connections - 1; i >= 0; --i) {
        remove_connection(i);
        plat::closesocket(socket);
    }
    connections = 0;
    // Completions of sends still queued to this thread run now, while the
    // blocks and this client are alive.
    plat::sleep_alertable(2);
    // Has to follow the wait, since completions running there put their blocks on this list.
    free_block_list();
    free_tables();
    event_set = nullptr;
    active = 0;
}

// Each pointer may be null; the last two results are always 0.
void CommClient::get_statistics(i32* blocks, i32* block_bytes, i32* unused_a, i32* unused_b) const {
    if (blocks) *blocks = blocks_in_use;
    if (block_bytes) *block_bytes = block_bytes_in_use;
    if (unused_a) *unused_a = 0;
    if (unused_b) *unused_b = 0;
}

void CommClient::consume_out(i32 connection, i32 n) {
    if (CommConnection* c = record(connection)) c->out.consume(n);
}

u8* CommClient::reserve_out(i32 connection, const void* data, i32 length) {
    CommConnection* c = record(connection);
    return c ? c->out.append(data, length, kCommBlockBytes) : nullptr;
}

// Without a connection the length is set to 0, so a null result never leaves an old count behind.
u8* CommClient::peek_out(i32 connection, i32* length) {
    CommConnection* c = record(connection);
    if (!c) {
        *length = 0;
        return nullptr;
    }
    return c->out.peek(length);
}

void CommClient::pop_out(i32 connection) {
    if (CommConnection* c = record(connection)) c->out.pop();
}

void CommClient::clear_out(i32 connection) {
    if (CommConnection* c = record(connection)) c->out.clear();
}

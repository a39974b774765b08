/*
 * Runs a CommServer on a thread of its own, so that the caller's thread neither waits on the
 * network nor touches the server. Work crosses between the two as nodes on exchange-based stacks:
 * commands go down and wake the thread, connects, data and disconnects come back up and signal the
 * caller's event set. step() then plays the events on the caller's thread against a player table
 * kept there, and calls the callbacks. Used nodes go to a pool both threads share. start() must
 * find this object in the event set first, and stop() joins the thread before anything shared is
 * freed.
 */
#include "engine/app/comm_server_async.h"

#include <cstdarg>
#include <cstring>

#include "engine/app/comm_alloc.h"
#include "engine/app/comm_event_set.h"
#include "engine/base/misc.h"

namespace {

// Upper bound of one wait, so the thread looks at its stop flag regularly even when nothing wakes
// it.
constexpr u32 kThreadWaitMs = 10;
constexpr u32 kStopWaitMs = 5000;
// step() reads the clock once per this many nodes, so a step with more work waiting handles at
// least 32 even when no time remains.
constexpr i32 kNodesPerTimeCheck = 32;
// Ids come from the thread's own server, one after the other; anything
// beyond this is not one of them.
constexpr i32 kMaxPlayerId = 1 << 24;

// Takes a null chain too. The link is read before its node is freed.
void free_chain(CommNode* node) {
    while (node) {
        CommNode* next = node->next;
        comm_free(node);
        node = next;
    }
}

// A node's type, player and the first kDataBytes of the data.
void fill_node(CommNode* node, u8 type, i32 player_id, const void* data, i32 length) {
    node->type = type;
    node->player_id = player_id;
    // A negative length counts as 0, and with 0 the copy is skipped, so data may be null then.
    i32 n = length < 0 ? 0 : (length > CommNode::kDataBytes ? CommNode::kDataBytes : length);
    if (n) std::memcpy(node->data, data, size_t(n));
    node->length = u16(n);
}

}  // namespace

// The server thread's side.
struct CommAsyncThread {
    static CommAsyncServer* owner_of(CommServer* server) { return server->owner; }

    // The node is pushed before the event is set, so the thread woken by it finds the node.
    static void report(CommAsyncServer* a, CommNode* node) {
        a->push(a->events, node);
        a->signal_event->set();
    }

    static void on_connect(CommServer* server, i32 player_id, i32) {
        CommAsyncServer* a = owner_of(server);
        CommNode* node = a->take_node();
        sockaddr_in peer{};
        plat::SOCKET s;
        int length = sizeof peer;
        // If the peer is unknown the address is zeroed. Its family is then not AF_INET, and
        // add_player() stores no address or port from it.
        if (!server->get_player_socket(player_id, &s) ||
            plat::getpeername(s, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
            std::memset(&peer, 0, sizeof peer);
        static_assert(sizeof peer == 16, "the node carries a 16-byte IPv4 socket address");
        fill_node(node, CommNode::CONNECTED, player_id, &peer, i32(sizeof peer));
        report(a, node);
    }

    static void on_receive(CommServer* server, i32 player_id, u8* data, i32 length) {
        CommAsyncServer* a = owner_of(server);
        CommNode* node = a->take_node();
        fill_node(node, CommNode::RECEIVED, player_id, data, length);
        report(a, node);
    }

    // A disconnect with closing set makes no event: stop() empties the caller's player table
    // itself, without waiting for news from this thread.
    static void on_disconnect(CommServer* server, i32 player_id, i32, i32 closing) {
        if (closing) return;
        CommAsyncServer* a = owner_of(server);
        CommNode* node = a->take_node();
        fill_node(node, CommNode::DISCONNECTED, player_id, nullptr, 0);
        report(a, node);
    }

    // Takes the whole command stack at once and runs it oldest first. The nodes stay linked, so
    // the chain goes back to the pool in one piece afterwards.
    static void run_commands(CommAsyncServer* a, CommServer& server) {
        CommNode* first = a->take_all(a->commands);
        CommNode* last = nullptr;
        for (CommNode* node = first; node; node = node->next) {
            switch (node->type) {
            case CommNode::DISCONNECTED: server.disconnect_player(node->player_id); break;
            case CommNode::SEND: server.write(node->player_id, node->data, node->length); break;
            // The node carries no value. The current setting is read here, so two quick changes
            // can both apply the later one.
            case CommNode::SET_LOG_LEVEL: server.set_log_level(a->log_level.load()); break;
            case CommNode::SET_LOG_CALLBACK: server.set_log_callback(a->log_callback.load()); break;
            default: break;
            }
            last = node;
        }
        if (first) a->put_chain(first, last);
    }

    // The thread's body. The server and its event set live on this stack, and other threads reach
    // them only through the nodes and the shared fields of the context object.
    static std::uint32_t run(void* context) {
        auto* a = static_cast<CommAsyncServer*>(context);
        CommServer server(i32(sizeof(CommPlayerRecord)));
        CommServer* table[1] = {&server};
        CommEventSet local;
        local.init(0, nullptr, 1, table, 0, nullptr);
        // Settings are copied before start(), which already needs the backlog and the bind address
        // to listen.
        server.send_factor = a->send_factor;
        server.receive_factor = a->receive_factor;
        server.backlog = a->backlog;
        server.set_bind_address(a->bind_address);
        server.set_log_callback(a->log_callback.load());
        server.set_log_level(a->log_level.load());
        if (server.start(&local, a->port, &on_connect, &on_receive, &on_disconnect, a, a->framing) != 1) {
            server.close();
            local.release();
            // Written before the signal, because start() reads it as soon as its wait on
            // signal_event ends.
            a->start_failed = 1;
            a->signal_event->set();
            return 0;
        }
        a->start_failed = 0;
        a->signal_event->set();
        while (!a->stop_flag.load()) {
            // The wake event takes an extra place beside the set's own handles on each pass, hence
            // count + 1 in the wait. The wait is alertable so that the completion routines of
            // overlapped sends and receives can run on this thread.
            i32 wake_index = local.reserve_extra(1);
            local.handles[wake_index] = a->wake_event;
            u32 r = plat::wait_alertable(local.handles, u32(local.count + 1), false, kThreadWaitMs);
            if (r == plat::WAIT_OBJECT_0 + u32(wake_index)) run_commands(a, server);
            local.dispatch(r, kThreadWaitMs);
            // The server's counters are moved, not copied: without the reset below, 5 sends in one
            // pass and 3 in the next would add up to 13 instead of 8.
            a->sends_completed += server.sends_completed;
            a->receives_completed += server.receives_completed;
            server.sends_completed = 0;
            server.receives_completed = 0;
        }
        // The server closes while the event set it was started on still exists.
        server.close();
        local.release();
        return 0;
    }
};

// Small record sizes are raised to the minimum. The default bind address is loopback in network
// order, so other machines cannot connect until it is changed.
CommAsyncServer::CommAsyncServer(i32 size)
    : record_size(size < kMinRecordBytes ? kMinRecordBytes : size), bind_address(htonl(INADDR_LOOPBACK)) {}

// stop() returns at once when the server is not active, so whatever is still held is freed here as
// well.
CommAsyncServer::~CommAsyncServer() {
    stop();
    free_all_nodes();
    comm_free(player_table);
    comm_free(connection_ids);
}

// Messages of the caller's side go to own_log_callback. The callback given to set_log_callback()
// serves the thread's server instead, while both sides share log_level.
void CommAsyncServer::log(i32 threshold, const char* format, ...) {
    va_list args;
    va_start(args, format);
    comm_vlog(own_log_callback, log_level.load(), threshold, format, args);
    va_end(args);
}

// Returns 1 once the thread reports that it listens. It returns 0 if there is no slot, the thread
// does not start, or the server's start gives anything but 1, its compressor failure 3 included. A
// running server is stopped first.
i32 CommAsyncServer::start(CommEventSet* set, u16 port_number, ConnectCallback on_connect, ReceiveCallback on_receive,
                           DisconnectCallback on_disconnect, u32 value, i32 framing_kind) {
    stop();
    // Without a slot in the caller's event set no step would ever run.
    const i32 slot = set ? set->find_async(this) : -1;
    if (slot < 0) return 0;
    connect_callback = on_connect;
    receive_callback = on_receive;
    disconnect_callback = on_disconnect;
    user_value = value;
    framing = framing_kind;
    port = port_number;
    event_set = set;
    stop_flag = 0;
    start_failed = 0;
    sends_completed = 0;
    receives_completed = 0;
    free_all_nodes();

    wake_event = plat::create_event_handle(false, false);
    signal_event = plat::create_event_handle(false, false);
    if (!thread.start(&CommAsyncThread::run, this)) {
        plat::close_event_handle(wake_event);
        plat::close_event_handle(signal_event);
        wake_event = signal_event = nullptr;
        event_set = nullptr;
        return 0;
    }
    // From here the caller's event set waits on the event that the thread sets for each node it
    // reports.
    event_set->replace_handle(slot, signal_event);
    // The first signal is the thread's start result. Later ones announce events.
    signal_event->wait(plat::INFINITE);
    if (!start_failed) {
        active = 1;
        return 1;
    }
    stop_flag = 1;
    // The slot is taken off signal_event before that event is closed below.
    event_set->create_event(slot);
    // The failing thread still uses this object and signal_event, so both must outlive it.
    thread.wait(plat::INFINITE);
    thread.close();
    plat::close_event_handle(wake_event);
    plat::close_event_handle(signal_event);
    wake_event = signal_event = nullptr;
    event_set = nullptr;
    free_all_nodes();
    return 0;
}

void CommAsyncServer::stop() {
    if (!active) return;
    // Runs from the last index down while the server is still active, so callbacks may remove
    // further players. With 3 connections, if the callback for index 2 disconnects another player,
    // one is left: index 1 is skipped and index 0 removed.
    for (i32 i = connections - 1; i >= 0; --i)
        if (i < connections) remove_player(connection_ids[i], 1);
    // The thread reads the flag only at the top of its loop, so commands still queued may or may
    // not run. Those left over are freed below.
    stop_flag = 1;
    wake_event->set();
    // The thread still uses this object until it ends: wait it out.
    if (thread.wait(kStopWaitMs) != plat::WAIT_OBJECT_0) thread.wait(plat::INFINITE);
    thread.close();
    const i32 slot = event_set ? event_set->find_async(this) : -1;
    if (slot >= 0) event_set->create_event(slot);
    plat::close_event_handle(wake_event);
    plat::close_event_handle(signal_event);
    wake_event = signal_event = nullptr;
    free_all_nodes();
    comm_free(player_table);
    comm_free(connection_ids);
    player_table = nullptr;
    connection_ids = nullptr;
    player_capacity = connection_capacity = connections = 0;
    highest_id = first_used = last_used = 0;
    event_set = nullptr;
    // step() checks this after each node to learn that a callback stopped the server.
    active = 0;
}

// Called only while no server thread runs. The pending list belongs to the caller's side and needs
// no exchange.
void CommAsyncServer::free_all_nodes() {
    free_chain(commands.exchange(nullptr));
    free_chain(events.exchange(nullptr));
    free_chain(pool.exchange(nullptr));
    free_chain(pending_first);
    pending_first = pending_last = nullptr;
}

// Takes the whole pool, keeps its head and puts the rest back: from A, B, C it returns A and
// leaves B, C. Detaching everything avoids the races of popping one node from a shared list. If
// the pool is empty, or the other thread holds it just then, a node is allocated.
CommNode* CommAsyncServer::take_node() {
    CommNode* head = pool.exchange(nullptr);
    if (!head) {
        head = static_cast<CommNode*>(comm_malloc(sizeof(CommNode)));
        head->next = nullptr;
    } else if (CommNode* rest = head->next) {
        // Whatever the other thread put into the pool meanwhile is ours now;
        // the pool is only a cache, so it is freed.
        free_chain(pool.exchange(rest));
    }
    head->next = nullptr;
    head->zero = 0;
    return head;
}

// Puts a linked chain in front of what the pool holds: 3 nodes returned to a pool of 5 make 8. The
// link of the last node is overwritten.
void CommAsyncServer::put_chain(CommNode* first, CommNode* last) {
    CommNode* taken = pool.exchange(nullptr);
    last->next = taken;
    // Gets back a chain only if the other thread filled the pool since the exchange above. Those
    // nodes are spare, so they are freed.
    free_chain(pool.exchange(first));
}

// Between the two exchanges the consumer can find the stack empty. Callers set the event after the
// push, so it is woken to look again.
void CommAsyncServer::push(std::atomic<CommNode*>& stack, CommNode* node) {
    node->next = stack.exchange(nullptr);
    // One producer per stack, and the consumer only takes: nothing else can
    // have been put there between the two exchanges.
    CommNode* other = stack.exchange(node);
    while (other) {
        CommNode* next = other->next;
        push(stack, other);
        other = next;
    }
}

// Empties the stack and reverses it into the order of pushing: nodes pushed as 1, 2, 3 hang as 3,
// 2, 1 and come back as 1, 2, 3.
CommNode* CommAsyncServer::take_all(std::atomic<CommNode*>& stack) {
    CommNode* node = stack.exchange(nullptr);
    CommNode* ordered = nullptr;
    while (node) {
        CommNode* next = node->next;
        node->next = ordered;
        ordered = node;
        node = next;
    }
    return ordered;
}

void CommAsyncServer::send_command(u8 type, i32 player_id, const void* data, i32 length) {
    CommNode* node = take_node();
    fill_node(node, type, player_id, data, length);
    push(commands, node);
    wake_event->set();
}

// New events go behind those an earlier step had no time for, which keeps them in the order the
// thread reported them.
void CommAsyncServer::step(u32 remaining_ms) {
    CommNode* arrived = take_all(events);
    if (arrived) {
        if (pending_last)
            pending_last->next = arrived;
        else
            pending_first = arrived;
        pending_last = arrived;
        while (pending_last->next) pending_last = pending_last->next;
    }
    const u32 start = misc.get_time_ms();
    CommNode* used_first = nullptr;
    CommNode* used_last = nullptr;
    i32 taken = 0;
    while (pending_first) {
        // With 5 ms remaining, a step that is 3 ms old after 32 nodes goes on, and one that is 7
        // ms old after 64 stops. The rest stays pending.
        if (taken > 0 && taken % kNodesPerTimeCheck == 0 && misc.get_time_ms() - start > remaining_ms) break;
        CommNode* node = pending_first;
        pending_first = node->next;
        if (!pending_first) pending_last = nullptr;
        node->next = nullptr;
        ++taken;
        // The node is held on a separate list until the loop ends. Its data is handed to the
        // callback directly, and a write() made there takes nodes from the pool, so returning it
        // earlier could get it overwritten.
        if (used_last)
            used_last->next = node;
        else
            used_first = node;
        used_last = node;
        const i32 id = node->player_id;
        switch (node->type) {
        case CommNode::CONNECTED:
            log(302, "[accept connection success]");
            add_player(id, node->data);
            break;
        case CommNode::DISCONNECTED:
            log(302, "[client disconnect]");
            // A player removed by disconnect_player() is already gone here, so its disconnect
            // callback does not run twice.
            if (is_player(id)) remove_player(id, 0);
            break;
        case CommNode::RECEIVED:
            // Data still queued for a player who was removed meanwhile is dropped.
            if (is_player(id) && receive_callback) receive_callback(this, id, node->data, node->length);
            break;
        default: break;
        }
        // A callback stopped the server: the nodes taken here are no longer
        // on any list it frees.
        if (!active) {
            free_chain(used_first);
            return;
        }
    }
    if (used_first) put_chain(used_first, used_last);
}

bool CommAsyncServer::is_player(i32 player_id) const { return players().in_use(player_id, player_capacity); }

u8* CommAsyncServer::find_player(i32 player_id) { return is_player(player_id) ? players().at(player_id) : nullptr; }

// Gives 0 for an id not in use. Ids start at 1, so 0 cannot name a player.
i32 CommAsyncServer::next_player(i32 player_id) const {
    return is_player(player_id) ? players().read(player_id).next : 0;
}

i32 CommAsyncServer::player_connection(i32 player_id) const {
    return players().connection_of(player_id, player_capacity, connection_ids, connections);
}

// Address and port are copied as the socket address held them, in network order. Either pointer
// may be null.
bool CommAsyncServer::get_player_address(i32 player_id, u32* address, u16* port_out) const {
    if (!is_player(player_id)) return false;
    const u8* record = players().at(player_id);
    if (address) std::memcpy(address, record + kAddressOffset, sizeof *address);
    if (port_out) std::memcpy(port_out, record + kPortOffset, sizeof *port_out);
    return true;
}

void CommAsyncServer::add_player(i32 player_id, const u8* address) {
    // The id is an index into the player table, so this limit also bounds how far the table can
    // grow.
    if (player_id < 1 || player_id > kMaxPlayerId) return;
    // An id still in use means a new connection took it over: the old player leaves first, with
    // its disconnect callback.
    if (is_player(player_id)) remove_player(player_id, 0);
    if (connections == connection_capacity) {
        connection_capacity += 10;
        connection_ids = static_cast<i32*>(comm_realloc(connection_ids, sizeof(i32) * size_t(connection_capacity)));
    }
    // Room for 10 ids more is requested, so that not every new player grows the table: id 1 in an
    // empty table asks for 11.
    if (player_id > player_capacity) comm_grow_players(&player_table, record_size, &player_capacity, player_id + 10);
    if (player_id > highest_id) highest_id = player_id;
    const i32 c = connections++;
    connection_ids[c] = player_id;
    // Taken after the growth above, which can replace the table pointer.
    const CommPlayerTable t = players();
    t.claim(player_id, c, CommServer::time_source(), &first_used, &last_used);
    log(302, "[a connection start, player id : %d]", player_id);
    sockaddr_in peer;
    std::memcpy(&peer, address, sizeof peer);
    if (peer.sin_family == AF_INET) {
        u8* record = t.at(player_id);
        std::memcpy(record + kPortOffset, &peer.sin_port, sizeof peer.sin_port);
        std::memcpy(record + kAddressOffset, &peer.sin_addr.s_addr, sizeof peer.sin_addr.s_addr);
    }
    // Runs last, when the player is complete in the table, so the callback can already write to it
    // or disconnect it.
    if (connect_callback) connect_callback(this, player_id, c);
}

// The record is released and the table closed up before the callback runs,
// so that a callback asking for the same player again finds it gone.
void CommAsyncServer::remove_player(i32 player_id, i32 closing) {
    const i32 c = player_connection(player_id);
    if (c < 0) return;
    const CommPlayerTable t = players();
    t.unlink(player_id, &first_used, &last_used);
    // Read after the unlink, so writing the whole copy back does not undo changes made to the
    // links.
    CommPlayerRecord r = t.read(player_id);
    r.in_use = 0;
    r.time = CommServer::time_source();
    t.write(player_id, r);
    // The last connection fills the hole, which keeps the indices dense. Removing index 1 of 4
    // moves index 3 to 1 and leaves 3.
    const i32 last = connections - 1;
    if (c != last) {
        connection_ids[c] = connection_ids[last];
        t.set_connection(connection_ids[c], c);
    }
    --connections;
    // c is the index the player had. It may belong to another connection by now.
    if (disconnect_callback) disconnect_callback(this, player_id, c, closing);
}

// 1 means the message was copied and queued, not that it was sent. A null message is accepted only
// without a positive length.
i32 CommAsyncServer::write(i32 player_id, const void* message, i32 length) {
    if (!active || !is_player(player_id)) {
        log(106, "[cannot write, unknown player id %d]", player_id);
        return 0;
    }
    if (!message && length > 0) return 0;
    send_command(CommNode::SEND, player_id, message, length);
    return 1;
}

i32 CommAsyncServer::disconnect_player(i32 player_id) {
    if (!active || !is_player(player_id)) return 0;
    log(302, "[disconnecting player %d]", player_id);
    // The player leaves this side's table at once, and its callback runs inside this call. The
    // thread closes the connection later, after the writes queued before it.
    remove_player(player_id, 0);
    send_command(CommNode::DISCONNECTED, player_id, nullptr, 0);
    return 1;
}

// The value is stored before the command is queued, so the thread finds it when it runs the
// command. Without a running thread, the next start picks it up. The callback is called on the
// server's thread.
void CommAsyncServer::set_log_callback(LogCallback callback) {
    log_callback = callback;
    if (active) send_command(CommNode::SET_LOG_CALLBACK, 0, nullptr, 0);
}

void CommAsyncServer::set_log_level(i32 level) {
    log_level = level;
    if (active) send_command(CommNode::SET_LOG_LEVEL, 0, nullptr, 0);
}
